#pragma once
// The offscreen story run (`cafe --autoplay --screenshots DIR`): the runner's scripted player
// plays the whole story in the window, as `cafe-sim --autoplay` does with the same progress lines,
// and a picture of each level's start (its task text over the view) and complete screen is
// written to DIR.
#include <filesystem>
#include <iosfwd>

namespace cafe_app {

class Frontend;

// Returns the exit code: 0 when the story was played to the end, 1 with the reason printed when a
// step or a picture could not be done.
int play_story(Frontend& frontend, const std::filesystem::path& pictures, std::ostream& out,
               std::ostream& err);

}  // namespace cafe_app

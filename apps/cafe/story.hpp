#pragma once
// The offscreen story run: plays the game through the automation protocol with player actions
// only and writes a picture of each level's start and complete screen. It stands in for the
// runner's scripted player until that exists; both speak the same requests.
#include <filesystem>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <vector>

namespace cafe_app {

class Frontend;

// Plays from the consent screen into the first levels; returns the exit code (non-zero with
// the reason printed when a step cannot be done).
int play_story(Frontend& frontend, const std::filesystem::path& pictures, std::ostream& out);

}  // namespace cafe_app

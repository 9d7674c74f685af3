#pragma once
// What the window does differently on each platform, behind one small interface: the desktop's
// version is desktop_seams.cpp, the web page's apps/web/web_seams.cpp.
#include <filesystem>
#include <string>

namespace cafe_app {

// Hands an address to the platform's opener (the desktop's xdg-open, a new browser tab).
// Returns whether an opener took it: false where the desktop has none (no xdg-open on the path,
// no display to show a browser on).
bool open_link(const std::string& url);
// Collects openers that have finished (the desktop's child processes); nothing elsewhere.
void reap_openers();
// A replay was saved to `file` (docs/replays.md): the web page offers it as a download; the
// desktop leaves it in the data folder, where the window's notice says it is.
void offer_replay(const std::filesystem::path& file);

}  // namespace cafe_app

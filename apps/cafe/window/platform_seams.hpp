#pragma once
// What the window does differently on each platform, behind one small interface: the desktop's
// version is desktop_seams.cpp, the web page's apps/web/web_seams.cpp.
#include <string>

namespace cafe_app {

// Hands an address to the platform's opener (the desktop's xdg-open, a new browser tab).
void open_link(const std::string& url);
// Collects openers that have finished (the desktop's child processes); nothing elsewhere.
void reap_openers();

}  // namespace cafe_app

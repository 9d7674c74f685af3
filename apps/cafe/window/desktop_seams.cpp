#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <iostream>

#include "apps/cafe/window/platform_seams.hpp"

extern char** environ;

namespace cafe_app {

// The address reaches xdg-open as one argument: no shell ever sees it.
bool open_link(const std::string& url) {
  // Without a display there is no browser to show the page in, whatever is installed.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  pid_t pid = 0;
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    std::cerr << "cafe: xdg-open could not be started\n";
    return false;
  }
  return true;
}

void reap_openers() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

void offer_replay(const std::filesystem::path&) {}

}  // namespace cafe_app

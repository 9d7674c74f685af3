#pragma once
// How the window's frontend runs: the run's own options and the window's.
#include <filesystem>
#include <functional>
#include <string>

#include "apps/automation/session/runner.hpp"

namespace cafe_app {

struct FrontendOptions {
  runner::Options run;
  int width = 960, height = 540;
  // Open at the size the window had when it was last closed (kept in the data folder's
  // window.json), instead of width x height, and keep the size on closing.
  bool remember_window_size = false;
  // Hand web addresses the game opens to the system's opener (xdg-open); where it cannot, or
  // with this off (the tests), the address is copied to the clipboard and shown. Always printed.
  bool open_links = false;
  // Stands in for the system's opener (a test's): returns whether it took the address.
  std::function<bool(const std::string&)> link_opener;
  bool manual_ads = true;              // shown ads wait for the player (the window's overlay)
  bool sound = true;                   // play through the audio device
  std::filesystem::path record_audio;  // mix every step into this WAV file (with or without sound)
  bool vsync = true;
  // Watch the content folder and reload the scene when its files change (live_content.hpp).
  bool live_editing = false;
};

}  // namespace cafe_app

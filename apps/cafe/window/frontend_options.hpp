#pragma once
// How the window's frontend runs: the run's own options and the window's.
#include <filesystem>

#include "apps/automation/session/runner.hpp"

namespace cafe_app {

struct FrontendOptions {
  runner::Options run;
  int width = 960, height = 540;
  bool open_links = false;  // hand opened addresses to xdg-open (they are always printed)
  bool manual_ads = true;   // shown ads wait for the player (the window's overlay)
  bool sound = true;        // play through the audio device
  std::filesystem::path record_audio;  // mix every step into this WAV file (with or without sound)
  bool vsync = true;
  // Watch the content folder and reload the scene when its files change (live_content.hpp).
  bool live_editing = false;
};

}  // namespace cafe_app

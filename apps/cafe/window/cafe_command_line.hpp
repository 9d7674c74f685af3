#pragma once
// The command line of `cafe`: the run's options shared with cafe-sim (runner::parse_run_option)
// and the window's own.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "apps/cafe/window/frontend_options.hpp"

namespace cafe_app {

struct CafeCommandLine {
  FrontendOptions frontend;
  std::optional<int> automation_port;
  std::filesystem::path script;
  bool autoplay = false;
  std::filesystem::path screenshots;  // --screenshots DIR (autoplay pictures)
  double net_latency_seconds = 0.05;  // --net-latency MS, for scripts and the autoplay
  std::filesystem::path replay;       // --replay FILE: show a recorded run
  double replay_speed = 1.0;          // --replay-speed X: recorded seconds per wall second
  bool help = false;
};
// Throws std::invalid_argument with a message for the user.
CafeCommandLine parse_cafe_command_line(const std::vector<std::string>& args);
std::string cafe_usage();

}  // namespace cafe_app

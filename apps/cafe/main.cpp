// cafe: the game in a desktop window (or offscreen, with SDL_VIDEODRIVER=offscreen).
#include <SDL2/SDL.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/automation/replay/replay_player.hpp"
#include "apps/automation/session/shutdown_signals.hpp"
#include "apps/cafe/window/frontend.hpp"
#include "apps/cafe/window/story.hpp"

namespace {

// cafe --replay FILE: the recorded run in the window, on a scratch data folder, touching none of
// the player's files; a refused file changes nothing.
int show_replay(cafe_app::CafeCommandLine& cl) {
  try {
    const engine::replay::File file = runner::read_replay(cl.replay);
    runner::ReplayPlayer player(file);
    runner::ReplayStart start = runner::prepare_replay(file, cl.frontend.run, player);
    cafe_app::FrontendOptions options = cl.frontend;
    options.run = start.options;
    options.run.echo_log = false;
    // The recording holds the ad network's behaviour and outcomes; the overlay must not steer it.
    options.manual_ads = false;
    options.live_editing = false;
    cafe_app::Frontend frontend(options);
    return frontend.run_replay(player, cl.replay_speed, std::cout);
  } catch (const runner::ReplayRefused& e) {
    std::cerr << "cafe: " << e.what() << "\n";
    return 2;
  } catch (const cafe_app::WindowUnavailable& e) {
    std::cerr << "cafe: the window cannot open: " << e.what() << "\n";
    return 3;
  } catch (const runner::StartupError& e) {
    for (const auto& p : e.problems()) std::cerr << "cafe: " << p << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  cafe_app::CafeCommandLine cl;
  try {
    cl = cafe_app::parse_cafe_command_line(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "cafe: " << e.what() << "\n" << cafe_app::cafe_usage();
    return 2;
  }
  if (cl.help) {
    std::cout << cafe_app::cafe_usage();
    return 0;
  }
  if (cl.autoplay && cl.screenshots.empty()) {
    std::cerr << "cafe: --autoplay needs --screenshots DIR for its pictures\n";
    return 2;
  }
  // Scripted and automated runs resolve ads through the protocol, like cafe-sim.
  cl.frontend.manual_ads = !cl.autoplay && cl.script.empty();
  if (cl.autoplay || !cl.script.empty()) cl.frontend.vsync = false;
  // A person at the window may be editing the scenes; scripted runs play the files they started
  // with.
  cl.frontend.live_editing = cl.script.empty() && !cl.autoplay;
  // A person plays against real time; scripts and the autoplay get their transfers on the
  // frames' clock, so they see the same answers at the same frames every run.
  cl.frontend.run.net_latency_seconds.reset();
  if (cl.autoplay || !cl.script.empty())
    cl.frontend.run.net_latency_seconds = cl.net_latency_seconds;
  // The offscreen story prints the scripted player's lines alone, as cafe-sim does; nobody hears
  // it.
  if (cl.autoplay) {
    cl.frontend.sound = false;
    cl.frontend.run.echo_log = false;
  }
  runner::install_shutdown_signals();
  cl.frontend.run.recorded_by = "cafe";
  if (!cl.replay.empty()) return show_replay(cl);
  try {
    cafe_app::Frontend frontend(cl.frontend);
    if (cl.autoplay) return cafe_app::play_story(frontend, cl.screenshots, std::cout, std::cerr);
    if (!cl.script.empty()) {
      std::ifstream in(cl.script);
      if (!in) {
        std::cerr << "cafe: cannot read " << cl.script << "\n";
        return 2;
      }
      return frontend.run_script(in, std::cout);
    }
    const int status = frontend.run_window(cl.automation_port);
    // The run has ended as quit ends it; the status still tells that a signal asked for it.
    if (const int signal_number = runner::shutdown_signal()) return 128 + signal_number;
    return status;
  } catch (const cafe_app::WindowUnavailable& e) {
    // A distinct code, so a script can fall back to the headless runner.
    std::cerr << "cafe: the window cannot open: " << e.what() << "\n";
    return 3;
  } catch (const runner::StartupError& e) {
    for (const auto& p : e.problems()) std::cerr << "cafe: " << p << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "cafe: " << e.what() << "\n";
    return 1;
  }
}

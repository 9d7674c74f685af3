// cafe --replay FILE: a recorded run shown in the window at any speed. The run is the replay's
// alone: the person's keys, mouse and touches do not reach it, closing the window ends it.
#include <SDL2/SDL.h>

#include <algorithm>
#include <ostream>

#include "apps/automation/replay/replay_player.hpp"
#include "apps/automation/session/shutdown_signals.hpp"
#include "apps/cafe/window/frontend.hpp"
#include "apps/cafe/window/platform_seams.hpp"

namespace cafe_app {

int Frontend::run_replay(runner::ReplayPlayer& player, double speed, std::ostream& out) {
  player.begin(*session_);
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double owed = 0.0;  // recorded seconds due on screen and not yet played
  bool playing = true;
  while (playing && !quit_ && !runner::shutdown_signal()) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit_ = true;
    const Uint64 now = SDL_GetPerformanceCounter();
    owed += std::min((now - last) / freq, 0.1) * speed;
    last = now;
    // At least one frame per picture, so a slow machine still moves on.
    do {
      playing = player.step();
      if (session_->finished()) break;
      install_hooks();
      owed -= session_->engine().real_delta_time();
      clock_ += session_->engine().real_delta_time();
    } while (playing && owed > 0.0);
    if (session_->finished()) break;
    draw();
    present();
    const double spent = (SDL_GetPerformanceCounter() - now) / freq;
    if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
  }
  out << player.summary() << std::flush;
  return player.matched() ? 0 : 1;
}

void Frontend::replay_was_saved(const std::filesystem::path& file, const std::string& problem) {
  if (!problem.empty()) {
    notices_.say("The replay could not be saved: " + problem, screen(), clock_);
    return;
  }
  std::error_code ec;
  const auto in_data = std::filesystem::relative(file, session_->options().data, ec);
  notices_.say("Replay saved in the data folder: " + (ec ? file : in_data).string(), screen(),
               clock_);
  offer_replay(file);
}

}  // namespace cafe_app

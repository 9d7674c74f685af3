// The whole game as a player meets it, timed: the scripted player's full story (BM_AutoplayStory,
// reported as game seconds covered per wall second), one frame of "Cafe" during the fire level
// (BM_CafeFrame, with the run's replay recording and without), and the peak resident memory of
// the process after the story (peak_rss_mb).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/automation/autoplay/autoplay.hpp"
#include "apps/automation/session/runner.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/fpskit/first_person_player.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A fresh data folder per run, so every story starts from the consent screen.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("cafe-story-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

runner::Options quiet_options(const fs::path& data) {
  runner::Options options;
  options.data = data;
  options.echo_log = false;
  return options;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports kilobytes
}

// From a fresh folder to the quit from the lobby, with the store's start-up and its last save
// counted in the wall time: that is what a run of `cafe-sim --autoplay` costs.
void BM_AutoplayStory(benchmark::State& state) {
  double game_seconds = 0, wall_seconds = 0;
  std::size_t levels = 0;
  for (auto _ : state) {
    ScratchFolder data;
    const auto start = std::chrono::steady_clock::now();
    {
      runner::Session session(quiet_options(data.path()));
      runner::Autoplay player(session);
      runner::AutoplaySummary summary = player.run();
      game_seconds += summary.game_seconds;
      levels += summary.levels.size();
    }
    wall_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["speedup"] = game_seconds / wall_seconds;
  state.counters["game_seconds"] = game_seconds / runs;
  state.counters["levels"] = static_cast<double>(levels) / runs;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}
BENCHMARK(BM_AutoplayStory)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One frame step of "Cafe" at level index 9 with all five fires burning and the controls back,
// reached the way the player reaches it (the story played up to level 9, then Next), while the
// player holds the stick against the cafe's east wall: the character controller resolves that
// contact every frame.
void BM_CafeFrame(benchmark::State& state) {
  ScratchFolder data;
  runner::Session session(quiet_options(data.path()));
  runner::Autoplay::Options to_level_nine;
  to_level_nine.last_level = 8;
  to_level_nine.finish = false;
  runner::Autoplay player(session, to_level_nine);
  player.run();
  player.next_level();
  // The fire cutscene ends 6 s after the level starts; the fires burn on until put out.
  session.handle(
      {{"cmd", "until"}, {"object", "TouchControlPanel"}, {"active", true}, {"timeout", 20}});
  auto fires_burning = [&session] {
    int burning = 0;
    for (int i = 1; i <= 5; ++i)
      burning += session.handle({{"cmd", "get"}, {"object", "Fire" + std::to_string(i)}})
                     .value("active", false);
    return burning;
  };
  if (fires_burning() != 5) {
    state.SkipWithError("the fires of level index 9 are not all burning");
    return;
  }
  // The level puts the player at its start a few frames after the controls come back.
  for (int i = 0; i < 60; ++i) session.step(1.0 / 60.0);
  // Facing the east wall (its inner face at x = 5.9) from a step away, walking into it, between
  // the last PC desk along that wall (it ends at z = 2.2) and the back wall (z = 5.9).
  auto* walker = fpskit::FirstPersonPlayer::find();
  if (!walker) {
    state.SkipWithError("no player in level index 9");
    return;
  }
  walker->teleport({5.0f, 0.0f, 4.5f});
  walker->transform().set_euler_angles({0.0f, 90.0f, 0.0f});
  session.handle({{"cmd", "axis"}, {"name", "Vertical"}, {"value", 1.0}});
  for (int i = 0; i < 30; ++i) session.step(1.0 / 60.0);
  // recording:0 is the same frame with the run's replay switched off, to show what it costs.
  if (state.range(0) == 0) session.engine().set_replay_recorder(nullptr);
  for (auto _ : state) session.step(1.0 / 60.0);
  // How far the capsule stands from the wall's face: 0 while it presses against it.
  state.counters["wall_gap_m"] = 5.9 - walker->radius - walker->transform().position().x;
  state.counters["fires_burning"] = fires_burning();
  state.counters["live_objects"] = static_cast<double>(session.engine().live_objects());
}
BENCHMARK(BM_CafeFrame)->ArgName("recording")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

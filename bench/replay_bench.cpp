// Replays of the whole story (docs/replays.md): how fast `cafe-sim --replay` plays the scripted
// player's story back (BM_ReplayStory, game seconds per wall second, from reading the file to the
// end digest) and how much file a minute of play takes. What recording costs a frame is
// BM_CafeFrame's recording:1 against recording:0 (story_bench.cpp).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "apps/automation/autoplay/autoplay.hpp"
#include "apps/automation/replay/replay_player.hpp"
#include "apps/automation/session/runner.hpp"

namespace {

namespace fs = std::filesystem;

// The story's replay, recorded once per process from a fresh data folder.
struct StoryReplay {
  std::string bytes;
  double game_seconds = 0;
};

const StoryReplay& story_replay() {
  static const StoryReplay replay = [] {
    const fs::path data =
        fs::temp_directory_path() / ("cafe-replay-bench-" + std::to_string(::getpid()));
    fs::remove_all(data);
    StoryReplay out;
    {
      runner::Options options;
      options.data = data;
      options.echo_log = false;
      runner::Session session(options);
      runner::Autoplay player(session);
      out.game_seconds = player.run().game_seconds;
      const auto bytes = session.replay_bytes();
      out.bytes.assign(bytes.begin(), bytes.end());
    }
    fs::remove_all(data);
    return out;
  }();
  return replay;
}

void BM_ReplayStory(benchmark::State& state) {
  const StoryReplay& story = story_replay();
  bool matched = true;
  double wall_seconds = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    runner::Options base;
    base.echo_log = false;
    matched =
        runner::play_replay(runner::replay_from_bytes(story.bytes, "the story"), base).matched &&
        matched;
    wall_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  if (!matched) state.SkipWithError("the replay did not match its recording");
  const double kb = static_cast<double>(story.bytes.size()) / 1024.0;
  const double minutes = story.game_seconds / 60.0;
  state.counters["speedup"] =
      story.game_seconds * static_cast<double>(state.iterations()) / wall_seconds;
  state.counters["game_seconds"] = story.game_seconds;
  state.counters["file_kb"] = kb;
  state.counters["kb_per_minute"] = kb / minutes;
  state.counters["minutes_per_mb"] = minutes / (kb / 1024.0);
}
BENCHMARK(BM_ReplayStory)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

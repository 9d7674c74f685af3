// A long session in one process: level run after level run of every story level, each level
// failed once (restarted from the game-over screen) and then completed (left by Next, or after
// the last level through the menu back to the first), with the shipped scenes. Nothing may pile
// up: the live objects and running sequences at each level start are the same in the last rounds
// as in the early ones, and the heap does not grow.
//
// CAFE_SOAK_RUNS sets the number of level runs (default 1000).
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apps/automation/autoplay/autoplay.hpp"
#include "apps/automation/session/runner.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/replay_recorder.hpp"
#include "platform/engine/core/trace.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

int soak_runs() {
  const char* v = std::getenv("CAFE_SOAK_RUNS");
  return v && *v ? std::max(20, std::atoi(v)) : 1000;
}

std::size_t heap_in_use() {
  return mallinfo2().uordblks;
}

// Small enough that both event stores are full after one round of level runs.
constexpr std::size_t kEventsKept = 500;

struct Sample {
  std::size_t objects = 0;
  std::size_t sequences = 0;
};

class SoakSession : public ::testing::Test {
 protected:
  SoakSession() {
    static std::atomic<int> counter{0};
    data_ = fs::temp_directory_path() /
            ("cafe-soak-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(data_);
    runner::Options options;
    options.data = data_;
    options.echo_log = false;
    options.events_kept = kEventsKept;
    session_ = std::make_unique<runner::Session>(options);
    player_ = std::make_unique<runner::Autoplay>(*session_);
  }
  ~SoakSession() override {
    player_.reset();
    session_.reset();
    fs::remove_all(data_);
  }

  json send(const json& request) {
    json reply = session_->handle(request);
    if (!reply.value("ok", false)) throw std::runtime_error(request.dump() + " -> " + reply.dump());
    return reply;
  }
  int level_index() {
    return send(
        {{"cmd", "field"}, {"component", "GamePlay"}, {"name", "currentLevelIndex"}})["value"];
  }
  Sample sample() {
    engine::Engine& e = session_->engine();
    return {e.live_objects(), e.sequences().running()};
  }

  // A failure the way the game reaches one: the bullies of level index 8 beat the player who
  // stands still; elsewhere the failure entry point that the player's death and an exhausted
  // course call.
  void fail_level(int index) {
    if (index != 8) send({{"cmd", "call"}, {"component", "GamePlay"}, {"op", "LevelFailedAction"}});
    send({{"cmd", "until"}, {"object", "GameOver"}, {"active", true}, {"timeout", 60}});
  }

  fs::path data_;
  std::unique_ptr<runner::Session> session_;
  std::unique_ptr<runner::Autoplay> player_;
};

TEST_F(SoakSession, LevelRunsAfterLevelRunsLeaveNoObjectsSequencesOrMemoryBehind) {
  constexpr int kLevels = 10;
  constexpr int kRunsPerRound = 2 * kLevels;  // each level failed once, then completed
  const int rounds = (soak_runs() + kRunsPerRound - 1) / kRunsPerRound;
  ASSERT_GE(rounds, 4);
  player_->reach_lobby();
  player_->lobby_to_level(0);

  // Per level index and kind of run (0: to be failed, 1: to be completed), the state at each
  // level start; and at each round's start (level index 0 about to be failed), the heap and the
  // event positions. The round after the last is only started, to take its sample.
  std::map<std::pair<int, int>, std::vector<Sample>> at_start;
  std::vector<std::size_t> heap_at_round;
  int runs = 0, completions = 0, failures = 0;
  for (int round = 0; round <= rounds; ++round) {
    player_->await_controls();
    ASSERT_EQ(level_index(), 0);
    // The run's replay grows with the play by design (up to its bound): left out of the count.
    heap_at_round.push_back(heap_in_use() - session_->recorder().held_bytes());
    if (round == rounds) break;
    for (int index = 0; index < kLevels; ++index) {
      player_->await_controls();
      ASSERT_EQ(level_index(), index);
      at_start[{index, 0}].push_back(sample());
      fail_level(index);
      ++failures;
      ++runs;
      player_->restart_after_failure();

      player_->await_controls();
      at_start[{index, 1}].push_back(sample());
      runner::LevelRun level = player_->play_level();
      ASSERT_EQ(level.index, index);
      ++completions;
      failures += level.attempts - 1;
      runs += level.attempts;
      if (index + 1 < kLevels) {
        player_->next_level();
      } else {
        // After the last level: the menu, Play, the vehicle screen, the first level again.
        player_->last_level_to_menu();
        player_->lobby_to_level(0);
      }
    }
  }
  EXPECT_EQ(completions, rounds * kLevels);
  EXPECT_GE(failures, rounds * kLevels);

  // The first two rounds start things that last the whole session (the ad manager, the feed
  // loader, their retries); from the third round on every level starts from the same state.
  for (auto& [key, samples] : at_start) {
    const Sample& settled = samples[2];
    for (std::size_t round = 3; round < samples.size(); ++round) {
      EXPECT_LE(samples[round].objects, settled.objects)
          << "level index " << key.first << (key.second ? " (completed run)" : " (failed run)")
          << ", round " << round << ": live objects grew";
      EXPECT_LE(samples[round].sequences, settled.sequences)
          << "level index " << key.first << ", round " << round << ": running sequences grew";
    }
  }
  const Sample first_level_now = sample();
  EXPECT_LE(first_level_now.objects, at_start.at({0, 0})[2].objects);

  // The session and the engine's trace keep only their newest kEventsKept events, full after
  // the first round; from the third round on the heap may not grow.
  const double growth =
      static_cast<double>(heap_at_round.back()) - static_cast<double>(heap_at_round[2]);
  std::printf(
      "soak: %d level runs (%d completed, %d failed), %d rounds; at a round's start %zu live "
      "objects, %zu sequences; heap %+.0f KB from round 3 to the end\n",
      runs, completions, failures, rounds, first_level_now.objects, first_level_now.sequences,
      growth / 1024.0);
  // A leak of a few hundred bytes per level run would show over this margin.
  EXPECT_LT(growth, 128.0 * 1024.0) << "the heap grows from round to round";
}

}  // namespace

// Replays of the shipped game: the scripted player's whole story, recorded as every run records
// itself, plays back headless to the same event trace digest; a run that leaves its recording is
// stopped at the first checkpoint after, naming what differs; other content is refused by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "apps/automation/autoplay/autoplay.hpp"
#include "apps/automation/replay/content_build.hpp"
#include "apps/automation/replay/replay_player.hpp"
#include "platform/engine/core/replay_format.hpp"
#include "tests/support/session_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

runner::ReplayResult play(const std::string& bytes) {
  runner::Options base;
  base.echo_log = false;
  return runner::play_replay(runner::replay_from_bytes(bytes, "the replay"), base);
}

std::string bytes_of(runner::Session& session) {
  const auto bytes = session.replay_bytes();
  return std::string(bytes.begin(), bytes.end());
}

// The same records with the check made again, so only what the bytes say can refuse them.
std::string resealed(std::string bytes) {
  bytes.resize(bytes.size() - 8);
  std::uint64_t check = engine::replay::fnv1a(bytes);
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(check >> (8 * i)));
  return bytes;
}

TEST(Replays, TheStorysAutoplayPlaysBackToTheSameTraceDigest) {
  game_test::FreshSession run("replay-story");
  runner::Autoplay player(run.session());
  const runner::AutoplaySummary summary = player.run();
  ASSERT_EQ(summary.levels.size(), 15u);
  const std::string bytes = bytes_of(run.session());
  const engine::replay::File file = runner::replay_from_bytes(bytes, "the story");
  EXPECT_EQ(file.header["recorded_by"], "cafe-sim");
  EXPECT_GT(file.frames, 10000u);

  const runner::ReplayResult again = play(bytes);
  EXPECT_TRUE(again.matched) << again.divergence;
  EXPECT_EQ(again.frames, file.frames);
  EXPECT_EQ(again.divergence, "");
}

TEST(Replays, ARunThatLeavesItsRecordingStopsAtTheNextDigestNamingWhatDiffers) {
  // A tool's write to the store after frame 30; the replay is changed so the run it plays goes
  // elsewhere from there. The run is shorter than the checkpoints' spacing: the state saved with
  // the file's end catches it.
  game_test::FreshSession run("replay-diverge");
  run.send({{"cmd", "frames"}, {"n", 30}});
  run.send({{"cmd", "pref"}, {"key", "Coins"}, {"value", 12345}});
  run.send({{"cmd", "frames"}, {"n", 100}});
  const std::string bytes = bytes_of(run.session());
  ASSERT_TRUE(play(bytes).matched) << "the unchanged replay plays to the same end";

  const struct {
    const char* change;
    std::string from, to;
  } cases[] = {
      {"another value written", "12345", "54321"},
      // A request of the same length that changes nothing (a search with nothing to find).
      {"the write taken out", "\"cmd\":\"pref\"", "\"cmd\":\"find\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    std::string changed = bytes;
    const auto at = changed.find(c.from);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, c.from.size(), c.to);
    const runner::ReplayResult p = play(resealed(changed));
    EXPECT_FALSE(p.matched);
    EXPECT_EQ(p.divergence.rfind("frame 130 (scene \"MainMenu\"): the state differs from the "
                                 "recording in ",
                                 0),
              0u)
        << p.divergence;
    EXPECT_NE(p.divergence.find("preferences"), std::string::npos) << p.divergence;
    EXPECT_EQ(p.divergence.find("transforms"), std::string::npos) << p.divergence;
  }
}

TEST(Replays, SaveReplayWritesTheRunSoFarIntoTheDataFolderAndItPlaysBack) {
  game_test::FreshSession run("replay-save");
  std::vector<fs::path> saved;
  engine::ScopedConnection told =
      run.session().replay_saved.connect([&](const fs::path& file, const std::string& problem) {
        EXPECT_EQ(problem, "");
        saved.push_back(file);
      });
  run.send({{"cmd", "load"}, {"scene", "Cafe"}});
  run.send({{"cmd", "frames"}, {"n", 90}});
  // What the pause panel's "Save replay" button calls, twice: two files, neither over the other.
  for (int i = 0; i < 2; ++i)
    run.send(
        {{"cmd", "call"}, {"object", "PausePanel"}, {"component", "ReplaySaver"}, {"op", "Save"}});
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_NE(saved[0], saved[1]);
  for (const fs::path& file : saved) {
    EXPECT_EQ(file.parent_path().filename(), "replays");
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const runner::ReplayResult p = play(bytes);
    EXPECT_TRUE(p.matched) << p.divergence;
    EXPECT_EQ(p.frames, 90u);
  }
}

TEST(Replays, AReplayOfOtherContentIsRefusedNamingBothBuilds) {
  game_test::FreshSession run("replay-content");
  run.send({{"cmd", "frames"}, {"n", 10}});
  const engine::replay::File file = runner::replay_from_bytes(bytes_of(run.session()), "x");

  const fs::path other =
      fs::temp_directory_path() / ("cafe-replay-other-" + std::to_string(::getpid()));
  fs::remove_all(other);
  fs::copy(runner::default_content_folder(), other, fs::copy_options::recursive);
  std::ofstream(other / "scenes" / "Unused.json") << "{}";
  runner::ReplayPlayer player(file);
  runner::Options base;
  base.content = other;
  try {
    runner::prepare_replay(file, base, player);
    ADD_FAILURE() << "a replay of other content was accepted";
  } catch (const runner::ReplayRefused& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(file.header["content"].get<std::string>()), std::string::npos)
        << message;
    EXPECT_NE(message.find(runner::content_build(other)), std::string::npos) << message;
  }
  fs::remove_all(other);
}

}  // namespace

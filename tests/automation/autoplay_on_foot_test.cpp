// The scripted player finishes the story on foot: in one process, from a fresh folder, it plays
// all ten levels with the stick, the look axes and the buttons, and no request of the whole run
// places the player (neither `walk` nor `aim`); every level's goal is reached by walking.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "apps/automation/autoplay/autoplay.hpp"
#include "tests/support/session_fixture.hpp"
#include "tests/support/story_tasks.hpp"

namespace {

using nlohmann::json;

TEST(AutoplayOnFoot, FinishesTheStoryWithTheControlsAloneAndNeverPlacesThePlayer) {
  game_test::FreshSession run("on-foot");
  std::map<std::string, int> commands;
  std::map<std::string, int> axes;
  runner::Autoplay::Options play;
  play.on_request = [&](const json& r) {
    const std::string cmd = r.value("cmd", "");
    ++commands[cmd];
    if (cmd == "axis") ++axes[r.value("name", "")];
  };
  runner::Autoplay player(run.session(), play);
  const runner::AutoplaySummary summary = player.run();

  ASSERT_EQ(summary.levels.size(), 15u) << "the ten story levels and levels 11 to 15";
  EXPECT_TRUE(summary.quit);
  EXPECT_EQ(commands.count("walk"), 0u) << "the autoplay placed the player";
  EXPECT_EQ(commands.count("aim"), 0u) << "the autoplay turned and moved the player by aiming";
  for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Use", "Fire"})
    EXPECT_GT(axes[axis], 0) << "the " << axis << " control was never used";
  for (const auto& level : summary.levels)
    EXPECT_GT(level.metres_walked, 1.0) << "level " << level.index + 1 << " was not walked";
}

TEST(AutoplayOnFoot, HasOnePlayForEveryShippedLevel) {
  // A level added to the content without a row in the plays table would stop the run there.
  const auto& tasks = cafe_test::all_level_tasks();
  const auto plays = runner::Autoplay::level_plays();
  ASSERT_EQ(plays.size(), tasks.size()) << "levels the content ships vs rows of the plays table";
  for (std::size_t i = 0; i < plays.size(); ++i) {
    EXPECT_NE(plays[i].play, nullptr) << "level " << i + 1;
    EXPECT_STRNE(plays[i].goal, "") << "level " << i + 1 << " (" << tasks[i] << ")";
  }
  EXPECT_EQ(runner::Autoplay::Options{}.last_level + 1, static_cast<int>(plays.size()))
      << "the whole run ends on the last level of the table";
}

TEST(AutoplayOnFoot, RefusesToSendWhatNoPlayerCanDo) {
  // Placing requests are refused before they reach the game, whatever the run needs.
  for (const char* cmd : {"walk", "aim", "call", "load", "static", "restart_app"})
    EXPECT_FALSE(runner::Autoplay::is_player_request({{"cmd", cmd}, {"object", "allCar[0]"}}))
        << cmd;
  for (const char* cmd : {"axis", "click", "press", "player", "colliders", "get"})
    EXPECT_TRUE(runner::Autoplay::is_player_request({{"cmd", cmd}})) << cmd;
}

}  // namespace

namespace {

// Every timed level reports the time it left to spare, and the cleaning level leaves at least
// 20 s when played at a new player's pace: a second of looking before each goal and each press.
TEST(AutoplayOnFoot, TheCleaningLevelLeavesTwentySecondsAtANewPlayersPace) {
  struct Case {
    double think_seconds;
    double at_least_left;
  };
  for (const Case& c : {Case{0.0, 30.0}, Case{1.0, 20.0}}) {
    SCOPED_TRACE("thinking " + std::to_string(c.think_seconds) + " s before each action");
    game_test::FreshSession run("new-player-pace");
    runner::Session& session = run.session();
    for (const json& request :
         {json{{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 4}},
          json{{"cmd", "load"}, {"scene", "Cafe"}}, json{{"cmd", "frames"}, {"n", 2}}})
      ASSERT_TRUE(session.handle(request).value("ok", false)) << request;
    runner::Autoplay::Options play;
    play.think_seconds = c.think_seconds;
    runner::Autoplay player(session, play);
    const runner::LevelRun level = player.play_level();
    EXPECT_EQ(level.attempts, 1);
    ASSERT_TRUE(level.time_left.has_value()) << "the cleaning level is timed";
    EXPECT_GE(*level.time_left, c.at_least_left);
  }
}

}  // namespace

// The scripted player finishes the story on foot: in one process, from a fresh folder, it plays
// all ten levels with the stick, the look axes and the buttons, and no request of the whole run
// places the player (neither `walk` nor `aim`); every level's goal is reached by walking.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "apps/automation/autoplay/autoplay.hpp"
#include "tests/game/session_fixture.hpp"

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

TEST(AutoplayOnFoot, RefusesToSendWhatNoPlayerCanDo) {
  // Placing requests are refused before they reach the game, whatever the run needs.
  for (const char* cmd : {"walk", "aim", "call", "load", "static", "restart_app"})
    EXPECT_FALSE(runner::Autoplay::is_player_request({{"cmd", cmd}, {"object", "allCar[0]"}}))
        << cmd;
  for (const char* cmd : {"axis", "click", "press", "player", "colliders", "get"})
    EXPECT_TRUE(runner::Autoplay::is_player_request({{"cmd", cmd}})) << cmd;
}

}  // namespace

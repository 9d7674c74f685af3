// The ten story levels played to their end through cafe-sim by player actions only: walking
// into markers, aiming the reach ray, holding Use or Fire and clicking on-screen buttons. Also
// the bullies' level lost by a player who does not fight back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/scenarios/player_actions.hpp"

namespace {

using nlohmann::json;

using cafe_test::ok;

class LevelPlay : public cafe_test::PlayerActions {
 protected:
  void start_level(int index) {
    sim.frames(1);
    sim.load_level(index);
    sim.seconds(0.2);  // past the per-level set-up
  }
  // Waits until the controls are handed to the player after an opening.
  void until_controls(double timeout) {
    ASSERT_TRUE(ok(sim.until_active("TouchControlPanel", true, timeout)));
  }
  void expect_complete(double timeout) {
    json r = sim.until_active("LevelComplete", true, timeout);
    EXPECT_TRUE(ok(r)) << "the complete screen did not open: " << r.dump();
    EXPECT_FALSE(active("GameOver"));
    int completes = 0;
    for (auto& e : sim.events_of("analytics"))
      if (e.value("type", "") == "progression" && e.value("status", "") == "complete") ++completes;
    EXPECT_EQ(completes, 1) << "one completion per level run";
  }
};

TEST_F(LevelPlay, Level0SkipTheDreamAndLeaveTheApartment) {
  start_level(0);
  ASSERT_TRUE(ok(sim.until_active("SkipCutSceneButton1", true, 6)));
  click("SkipCutSceneButton1");
  until_controls(1);
  walk("Level1WayPoint1");
  expect_complete(4);
}

TEST_F(LevelPlay, Level1WalkToTheCafe) {
  start_level(1);
  until_controls(9);
  walk("Tutorial_Mines Marker");
  sim.frames(2);
  EXPECT_FALSE(active("Tutorial_Mines Marker")) << "the tutorial marker switches itself off";
  walk("Level2WayPoint1");
  expect_complete(4);
}

TEST_F(LevelPlay, Level2OpenTheCafeDoorAndSwitchOnTheLights) {
  start_level(2);
  aim("CafeDoor");
  hold("Use", 1);
  sim.seconds(1.2);
  EXPECT_TRUE(sim.field("DoorScript", "DoorStatus", "CafeDoor").value("value", false))
      << "the open clip reported";
  aim("SwitchBoard");
  hold("Use", 1);
  EXPECT_TRUE(active("All_Lights_CutScene"));
  sim.seconds(1.6);
  EXPECT_TRUE(active("All_Lights_Level3[0]"));
  expect_complete(3);
}

TEST_F(LevelPlay, Level3SetTheFourChairsInPlace) {
  start_level(3);
  for (int n : {2, 4, 1, 3}) {
    SCOPED_TRACE(n);
    std::string number = std::to_string(n);
    aim("Level4Chair" + number + "_Dummy");
    hold("Use", 1);
    EXPECT_TRUE(active("Level4Waypoint" + number));
    aim("Level4Waypoint" + number);
    hold("Use", 1);
    EXPECT_TRUE(active("Level4Chair" + number));
  }
  expect_complete(3);
}

TEST_F(LevelPlay, Level4CleanTheNineGarbagePieces) {
  start_level(4);
  for (int i = 0; i < 9; ++i) {
    std::string piece = "Garbage_Level5[" + std::to_string(i) + "]";
    aim(piece);
    hold("Fire", 30);
    sim.frames(1);
    EXPECT_FALSE(active(piece)) << piece;
  }
  expect_complete(3);
}

TEST_F(LevelPlay, Level5OrderThePcInTheMiniGame) {
  start_level(5);
  walk("Level6WayPoint1");
  ASSERT_TRUE(ok(sim.until_active("MiniGameStart", true, 4)));
  click("PurchaseButton");
  EXPECT_TRUE(active("HorseComingWithBoxes"));
  expect_complete(6);
}

TEST_F(LevelPlay, Level6StartThePcForTheCustomer) {
  start_level(6);
  aim("Start CPU");
  hold("Use", 1);
  EXPECT_TRUE(active("UserComingIn_CutScene"));
  expect_complete(6);
}

TEST_F(LevelPlay, Level7CatchTheFleeingCustomer) {
  start_level(7);
  sim.frames(2);  // the bat is drawn
  strike_until_gone("FleeingCustomer", 12);
  EXPECT_FALSE(active("Arrow_Level8"));
  expect_complete(3);
}

TEST_F(LevelPlay, Level7TheGuideArrowRunsWithTheCustomer) {
  start_level(7);
  sim.frames(2);
  auto place = [&](const char* object) {
    return sim.get(object).value("position", std::vector<double>{});
  };
  const std::vector<double> start = place("FleeingCustomer");
  ASSERT_EQ(start.size(), 3u);
  aim("FleeingCustomer");  // close enough to send the customer running
  sim.seconds(1.0);
  const std::vector<double> ran = place("FleeingCustomer");
  const std::vector<double> arrow = place("Arrow_Level8");
  ASSERT_EQ(ran.size(), 3u);
  ASSERT_EQ(arrow.size(), 3u);
  EXPECT_GT(std::hypot(ran[0] - start[0], ran[2] - start[2]), 0.5) << "the customer ran";
  // Within a frame's run of the customer (at most 3 m/s), straight above the head.
  EXPECT_NEAR(arrow[0], ran[0], 0.06);
  EXPECT_NEAR(arrow[2], ran[2], 0.06);
  EXPECT_NEAR(arrow[1], ran[1] + 2.3, 0.06);
}

TEST_F(LevelPlay, Level8BeatTheThreeBullies) {
  start_level(8);
  sim.frames(2);
  for (const char* bully : {"Bully1", "Bully2", "Bully3"}) strike_until_gone(bully, 8);
  EXPECT_EQ(sim.static_value("CharacterDamage.DeadCounter_Level9").value("value", 0), 3);
  EXPECT_GT(sim.field("FirstPersonPlayer", "hitPoints", "allCar[0]").value("value", 0.0), 0.0);
  expect_complete(3);
}

TEST_F(LevelPlay, Level8TheBulliesWinWhenThePlayerDoesNotFightAndTheReviveBringsThePlayerBack) {
  // Consent given, so the ad manager holds a rewarded video for the revive below.
  sim.seconds(2.1);
  ASSERT_TRUE(ok(sim.press("MainMenuGame.OnAccept")));
  sim.seconds(1.0);
  start_level(8);
  json r = sim.until_active("GameOver", true, 40);
  ASSERT_TRUE(ok(r)) << "the level did not fail: " << r.dump();
  EXPECT_LE(sim.field("FirstPersonPlayer", "hitPoints", "allCar[0]").value("value", 1.0), 0.0);
  EXPECT_FALSE(active("LevelComplete"));
  bool failed_line = false;
  for (auto& e : sim.events_of("log"))
    if (e.value("text", "") == "Level Failed") failed_line = true;
  EXPECT_TRUE(failed_line);
  int fails = 0;
  for (auto& e : sim.events_of("analytics"))
    if (e.value("type", "") == "progression" && e.value("status", "") == "fail") ++fails;
  EXPECT_EQ(fails, 1);

  // The revive video on the game-over screen brings the beaten player back to life with three
  // lives, and the level goes on.
  sim.seconds(1.0);
  ASSERT_TRUE(ok(sim.click("rewardButton")));
  r = sim.until_active("GameOver", false, 10);
  ASSERT_TRUE(ok(r)) << "the revive did not close the game-over screen: " << r.dump();
  // A fresh copy of the player stands at the last checkpoint and is the one in control.
  const std::string player = sim.field("GamePlay", "CurrentController").value("value", "");
  ASSERT_FALSE(player.empty());
  EXPECT_GT(sim.field("FirstPersonPlayer", "hitPoints", player).value("value", 0.0), 0.0);
  EXPECT_EQ(sim.field("GamePlay", "Lives").value("value", -1), 3);
  EXPECT_EQ(sim.send({{"cmd", "scene"}}).value("timescale", -1.0), 1.0);
  EXPECT_FALSE(active("LevelComplete"));
}

TEST_F(LevelPlay, Level9PutOutTheFiveFires) {
  start_level(9);
  until_controls(8);
  sim.frames(2);  // the extinguisher is drawn
  for (int i = 1; i <= 5; ++i) {
    std::string fire = "Fire" + std::to_string(i);
    aim(fire);
    hold("Fire", 30);
    sim.frames(1);
    EXPECT_FALSE(active(fire)) << fire;
  }
  expect_complete(3);
  // The last level's complete screen: "Well Done", and only the main menu and restart buttons.
  sim.frames(1);
  EXPECT_TRUE(active("WellDoneImage"));
  EXPECT_FALSE(active("LevelCompleteImage"));
  EXPECT_FALSE(active("nextButtonGO"));
  EXPECT_TRUE(active("LastLevelMainMenu"));
  EXPECT_TRUE(active("RestartLastlevel"));
}

}  // namespace

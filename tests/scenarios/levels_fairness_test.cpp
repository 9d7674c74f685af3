// What makes the story levels fair to a new player, through cafe-sim: every level starts with the
// player facing its first goal (again after a restart), and the bullies' level can be survived
// for a while, won by fighting and, once lost, won again after the revive video.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/scenarios/player_actions.hpp"

namespace {

using nlohmann::json;

using cafe_test::ok;

constexpr double kPi = 3.14159265358979323846;

class FairLevels : public cafe_test::PlayerActions {
 protected:
  void start_level(int index) {
    sim.frames(1);
    sim.load_level(index);
    sim.seconds(0.2);  // past the per-level set-up that places the player
  }
  // The player in control: a revive may have put a fresh copy of the rig in place of the first.
  std::string player() { return sim.field("GamePlay", "CurrentController").value("value", ""); }
  // Degrees between where the player's body faces and the flat direction to `object`.
  double angle_to(const std::string& object) {
    json me = sim.get(player());
    json goal = sim.get(object);
    EXPECT_TRUE(ok(goal)) << object << ": " << goal.dump();
    const double yaw = me["euler"][1].get<double>() * kPi / 180.0;
    const double fx = std::sin(yaw), fz = std::cos(yaw);
    const double dx = goal["position"][0].get<double>() - me["position"][0].get<double>();
    const double dz = goal["position"][2].get<double>() - me["position"][2].get<double>();
    const double length = std::hypot(dx, dz);
    if (length < 1e-6) return 0.0;
    const double cosine = std::clamp((fx * dx + fz * dz) / length, -1.0, 1.0);
    return std::acos(cosine) * 180.0 / kPi;
  }
  double hit_points() {
    return sim.field("FirstPersonPlayer", "hitPoints", player()).value("value", -1.0);
  }
  void give_consent() {
    sim.seconds(2.1);
    ASSERT_TRUE(ok(sim.press("MainMenuGame.OnAccept")));
    sim.seconds(1.0);
  }
};

// The first thing each level asks of the player, and so what its spawn must face.
struct FirstGoal {
  int level;
  const char* goal;
};
constexpr FirstGoal kFirstGoals[] = {
    {0, "Level1WayPoint1"},
    {1, "Tutorial_Mines Marker"},
    {2, "CafeDoor"},
    {3, "Level4Chair3_Dummy"},
    {4, "Garbage_Level5[1]"},
    {5, "Level6WayPoint1"},
    {6, "Start CPU"},
    {7, "FleeingCustomer"},
    {8, "Bully2"},
    {9, "Fire3"},
    {10, "MorgueDrawer"},
    {11, "Crowbar"},
    {12, "Checkpoint1"},
    {13, "First Right Marker"},
    {14, "Gate Guard 2"},
};

TEST_F(FairLevels, EverySpawnFacesItsLevelsFirstGoal) {
  for (const FirstGoal& c : kFirstGoals) {
    SCOPED_TRACE("level index " + std::to_string(c.level));
    start_level(c.level);
    EXPECT_LE(angle_to(c.goal), 45.0) << "the player starts looking away from " << c.goal;
  }
}

TEST_F(FairLevels, ARestartFacesTheFirstGoalAgainAfterThePlayerTurned) {
  start_level(8);
  ASSERT_LE(angle_to("Bully2"), 45.0);
  axis("Mouse X", 1);  // turn away, as a player looking around does
  sim.seconds(1.5);
  axis("Mouse X", 0);
  ASSERT_GT(angle_to("Bully2"), 90.0) << "the test did not turn the player";
  click("PauseButton");
  ASSERT_TRUE(ok(sim.press("GamePlay.RestartForPausedAndLevelFailed")));
  ASSERT_TRUE(ok(sim.send({{"cmd", "until"}, {"scene", "Cafe"}, {"timeout", 5}})));
  sim.seconds(0.3);
  EXPECT_LE(angle_to("Bully2"), 45.0) << "the restart kept the turned facing";
}

TEST_F(FairLevels, TheBulliesComeFromTheFrontAndAnIdlePlayerLastsTenSeconds) {
  start_level(8);
  sim.seconds(10.0);
  EXPECT_FALSE(active("GameOver"));
  EXPECT_GT(hit_points(), 0.0) << "dead within ten seconds of doing nothing";
  for (const char* bully : {"Bully1", "Bully2", "Bully3"}) {
    SCOPED_TRACE(bully);
    EXPECT_LE(angle_to(bully), 60.0) << "attacking from behind the player";
  }
  EXPECT_NEAR(sim.field("Image", "fillAmount", "playerHealthBar").value("value", -1.0),
              hit_points() / 100.0, 1e-4)
      << "the health bar shows the real hit points";
}

TEST_F(FairLevels, AFightingPlayerBeatsTheBulliesWithHitPointsToSpare) {
  start_level(8);
  sim.frames(2);  // the bat is drawn
  for (const char* bully : {"Bully2", "Bully1", "Bully3"}) strike_until_gone(bully, 8);
  EXPECT_GE(hit_points(), 50.0) << "the fight was won by a hair";
  EXPECT_TRUE(ok(sim.until_active("LevelComplete", true, 3)));
}

// Lost, revived by the video on the game-over screen, then won: the revived player is alive
// with full hit points and in control, and the bullies can be beaten.
TEST_F(FairLevels, AfterTheReviveThePlayerBeatsTheBulliesThatWon) {
  give_consent();
  start_level(8);
  json r = sim.until_active("GameOver", true, 60);
  ASSERT_TRUE(ok(r)) << "the idle player was never beaten: " << r.dump();
  const std::string beaten = player();
  EXPECT_LE(hit_points(), 0.0);

  sim.seconds(1.0);
  ASSERT_TRUE(ok(sim.click("rewardButton")));
  r = sim.until_active("GameOver", false, 10);
  ASSERT_TRUE(ok(r)) << "the revive did not close the game-over screen: " << r.dump();
  // Full hit points; the bullies waiting at the start may land one blow in the frames since.
  EXPECT_GE(hit_points(), 96.0);
  sim.frames(1);
  EXPECT_NE(player(), beaten) << "a fresh copy of the player stands in the beaten one's place";
  EXPECT_FALSE(active(beaten)) << "the beaten rig is put away";
  EXPECT_NEAR(sim.field("Image", "fillAmount", "playerHealthBar").value("value", -1.0),
              hit_points() / 100.0, 1e-4);
  EXPECT_TRUE(active("TouchControlPanel")) << "the controls are back";
  EXPECT_EQ(sim.send({{"cmd", "scene"}}).value("timescale", -1.0), 1.0);
  EXPECT_LE(angle_to("Bully2"), 60.0) << "revived at the level's start, facing the bullies";

  for (const char* bully : {"Bully2", "Bully1", "Bully3"}) strike_until_gone(bully, 10);
  EXPECT_GT(hit_points(), 0.0);
  EXPECT_TRUE(ok(sim.until_active("LevelComplete", true, 3))) << "the revived player could not win";
}

}  // namespace

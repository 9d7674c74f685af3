// What a player sees the world do, through cafe-sim: fires burn as flames and smoke (shapes or
// particles) that die down under the extinguisher's spray, a carried chair goes to its glowing
// place when the player looks at it or steps onto it, and the last story level's complete screen
// leads on to level 11.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenarios/player_actions.hpp"

namespace {

using nlohmann::json;

using cafe_test::ok;

class WorldActions : public cafe_test::PlayerActions {
 protected:
  void start_level(int index) {
    sim.frames(1);
    sim.load_level(index);
    sim.seconds(0.2);
  }
  // The drawn height of a fire's flames, as a share of a full fire's.
  double flame_size(const std::string& fire) {
    json r = sim.get(fire + " Burning/" + fire + " Flames");
    EXPECT_TRUE(ok(r)) << r.dump();
    return r.value("scale", json::array({0, 0, 0}))[2].get<double>();
  }
  bool drawn(const std::string& object) {
    json r = sim.get(object);
    if (!r.value("active", false)) return false;
    for (auto& c : r["components"])
      if (c == "MeshRenderer" || c == "ParticleSystem") return true;
    return false;
  }
};

TEST_F(WorldActions, FiresBurnVisiblyAndDieDownUnderTheSpray) {
  start_level(9);
  ASSERT_TRUE(ok(sim.until_active("Fire_Extinghser", true, 8)))
      << "the extinguisher is never handed over";
  sim.frames(2);
  for (int i = 1; i <= 5; ++i) {
    const std::string fire = "Fire" + std::to_string(i);
    SCOPED_TRACE(fire);
    EXPECT_TRUE(drawn(fire + " Flame")) << "no flames drawn at the start";
    EXPECT_TRUE(drawn(fire + " Smoke Puff")) << "no smoke drawn at the start";
    EXPECT_NEAR(flame_size(fire), 1.0, 0.01);
  }
  EXPECT_FALSE(active("Extinguisher Spray")) << "spraying before Fire is held";
  aim("Fire3");
  axis("Fire", 1);
  sim.frames(15);
  EXPECT_TRUE(drawn("Extinguisher Spray")) << "no spray while Fire is held";
  const double half_out = flame_size("Fire3");
  EXPECT_LT(half_out, 0.75) << "the fire does not shrink as it is put out";
  EXPECT_GT(half_out, 0.4);
  EXPECT_NEAR(flame_size("Fire1"), 1.0, 0.01) << "only the sprayed fire dies down";
  sim.frames(10);
  EXPECT_LT(flame_size("Fire3"), half_out);
  axis("Fire", 0);
  sim.frames(1);
  EXPECT_FALSE(active("Extinguisher Spray")) << "the spray stays after Use is let go";
}

TEST_F(WorldActions, ACarriedChairIsSetByLookingAtItsGlowingPlaceOrSteppingOntoIt) {
  start_level(3);
  struct Case {
    int chair;
    bool step_onto;
  };
  int placed = 0;
  for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, true}, Case{4, false}}) {
    const std::string n = std::to_string(c.chair);
    SCOPED_TRACE("chair " + n + (c.step_onto ? ", stepped onto" : ", looked at"));
    aim("Level4Chair" + n + "_Dummy");
    hold("Use", 1);
    sim.frames(2);
    ASSERT_TRUE(active("Level4Waypoint" + n));
    EXPECT_TRUE(drawn("Level4Waypoint" + n + " Glow")) << "the place does not glow";
    EXPECT_TRUE(drawn("Chairs_FPS")) << "the carried chair is not drawn";
    if (c.step_onto) {
      walk("Level4Waypoint" + n + " Spot");
      sim.frames(2);
    } else {
      aim("Level4Waypoint" + n);
      hold("Use", 1);
    }
    ++placed;
    EXPECT_TRUE(active("Level4Chair" + n));
    EXPECT_FALSE(active("Level4Waypoint" + n));
    EXPECT_EQ(sim.static_value("GamePlay.Counter").value("value", -1), placed);
  }
  EXPECT_TRUE(ok(sim.until_active("LevelComplete", true, 3)));
}

// The carried chair sits low in the corner: its drawn box stays clear of the view's middle.
TEST_F(WorldActions, TheCarriedChairStaysOutOfTheMiddleOfTheView) {
  start_level(3);
  aim("Level4Chair1_Dummy");
  hold("Use", 1);
  sim.frames(2);
  json chair = sim.get("Chairs_FPS");
  ASSERT_TRUE(chair.value("active", false));
  json local = sim.field("MeshRenderer", "size", "Chairs_FPS");
  const double x = chair["localPosition"][0].get<double>(),
               y = chair["localPosition"][1].get<double>();
  const double z = chair["localPosition"][2].get<double>();
  const double half = local["value"][0].get<double>() / 2;
  // Within a 60 degree view the middle third spans about +-0.19 z sideways; the chair starts
  // right of it and below it.
  EXPECT_GT(x - half, 0.19 * z) << "the chair reaches into the middle of the view";
  EXPECT_LT(y, -0.19 * z);
}

TEST_F(WorldActions, TheLastStoryLevelsCompleteScreenLeadsOnToLevelEleven) {
  start_level(9);
  ASSERT_TRUE(ok(sim.until_active("Fire_Extinghser", true, 8)))
      << "the extinguisher is never handed over";
  sim.frames(2);
  for (int i = 1; i <= 5; ++i) {
    aim("Fire" + std::to_string(i));
    hold("Fire", 31);
    sim.frames(1);
  }
  ASSERT_TRUE(ok(sim.until_active("LevelComplete", true, 3)));
  sim.frames(2);
  EXPECT_FALSE(active("nextButtonGO"));
  ASSERT_TRUE(active("MoreLevelsButton")) << "the menu is the only way on";
  click("MoreLevelsButton");
  ASSERT_TRUE(ok(sim.send({{"cmd", "until"}, {"scene", "Cafe"}, {"timeout", 5}})));
  sim.seconds(3);
  EXPECT_EQ(sim.field("GamePlay", "currentLevelIndex").value("value", -1), 10);
}

}  // namespace

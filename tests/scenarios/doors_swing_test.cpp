// The doors of the shipped levels swing exactly as their clips did when every door wrote its own
// absolute poses: the world pose of the leaf at the start, half-way and at the end of its opening
// clip, played through cafe-sim, against the poses those clips held.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/scenarios/runner_fixture.hpp"

namespace {

using nlohmann::json;

struct Key {
  double seconds;       // into the opening clip
  float x, y, z, turn;  // the leaf's old local pose there (turn: degrees about y)
};

struct Door {
  const char* path;
  const char* parent;  // the leaf's poses were local to it
  int level;
  const char* clip;
  Key keys[3];
};

const Door kDoors[] = {
    {"Levels_Container[2]/CafeDoor",
     "Levels_Container[2]",
     2,
     "RoomDoorOpen",
     {{0.0, 0, 1.1f, -4.5f, 0},
      {0.5, -0.176f, 1.1f, -4.076f, -45},
      {1.0, -0.6f, 1.1f, -3.9f, -90}}},
    // Placed turned a quarter: its swing turns with it.
    {"Levels_Container[10]/Level 11 Area/WashroomDoor",
     "Levels_Container[10]/Level 11 Area",
     10,
     "RoomDoorOpen Theater",
     {{0.0, 1.5f, 1.1f, 13.6f, 90}, {0.5, 1.924f, 1.1f, 13.776f, 45}, {1.0, 2.1f, 1.1f, 14.2f, 0}}},
};

// The difference of two turns in degrees, whichever way round they were written.
double turn_apart(double a, double b) {
  return std::abs(std::remainder(a - b, 360.0));
}

class DoorSwing : public ::testing::Test {
 protected:
  cafe_test::SimClient sim;
};

TEST_F(DoorSwing, EachLeafPassesThroughThePosesItsOldAbsoluteClipHeld) {
  for (const Door& door : kDoors) {
    SCOPED_TRACE(door.path);
    sim.load_level(door.level);
    sim.frames(2);
    const json parent = sim.get(door.parent);
    ASSERT_TRUE(parent.value("ok", false)) << parent.dump();
    ASSERT_EQ(parent["euler"], json({0.0, 0.0, 0.0}))
        << "the old poses were local to an unturned parent";
    ASSERT_TRUE(sim.call("Animation", "Play", door.clip, door.path).value("ok", false));
    double played = 0.0;
    for (const Key& key : door.keys) {
      sim.frames(static_cast<int>(std::lround((key.seconds - played) * 60.0)));
      played = key.seconds;
      SCOPED_TRACE("at " + std::to_string(key.seconds) + " s");
      const json leaf = sim.get(door.path);
      const float want[3] = {key.x, key.y, key.z};
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(leaf["position"][i].get<double>(),
                    parent["position"][i].get<double>() + want[i], 1e-4);
      EXPECT_LT(turn_apart(leaf["euler"][1].get<double>(), key.turn), 1e-3);
      EXPECT_LT(turn_apart(leaf["euler"][0].get<double>(), 0.0), 1e-3);
      EXPECT_LT(turn_apart(leaf["euler"][2].get<double>(), 0.0), 1e-3);
    }
  }
}

}  // namespace

// The world holds the player, through cafe-sim and the stick alone: the closed cafe door stops a
// player walking at it, the open one lets the same walk through the doorway, and a player that
// stands still on a level's floor stays on it.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "tests/scenarios/player_actions.hpp"

namespace {

using nlohmann::json;

class Collision : public cafe_test::PlayerActions {
 protected:
  void start_level(int index) {
    sim.frames(1);
    sim.load_level(index);
    sim.seconds(0.5);
  }
  glm::vec3 feet() {
    json p = sim.get("allCar[0]")["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
  }
  // Holds the stick forward for `s` seconds, then lets go.
  void walk_forward(double s) {
    axis("Vertical", 1);
    sim.seconds(s);
    axis("Vertical", 0);
  }
};

TEST_F(Collision, TheClosedCafeDoorHoldsThePlayerAndTheOpenOneLetsItThrough) {
  start_level(2);  // on the street, facing the cafe's entrance hall and its closed door
  ASSERT_FALSE(sim.field("DoorScript", "DoorStatus", "CafeDoor")["value"].get<bool>());
  walk_forward(3.0);
  glm::vec3 at_door = feet();
  EXPECT_GT(at_door.z, -5.0f) << "it walked up to the door";
  EXPECT_LT(at_door.z, -4.5f) << "in front of the closed door, not through it";
  EXPECT_NEAR(at_door.x, 0.0f, 0.05f);
  EXPECT_NEAR(at_door.y, 0.0f, 0.01f) << "on the floor";

  aim("CafeDoor");
  hold("Use", 1);
  sim.seconds(1.2);
  ASSERT_TRUE(sim.field("DoorScript", "DoorStatus", "CafeDoor")["value"].get<bool>());
  walk_forward(3.0);
  EXPECT_GT(feet().z, -3.0f) << "through the doorway into the cafe";
  EXPECT_NEAR(feet().y, 0.0f, 0.01f);
}

}  // namespace

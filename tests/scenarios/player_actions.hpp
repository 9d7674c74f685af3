#pragma once
// A fixture for tests that play a level through cafe-sim with the player's actions: hold an input
// axis, aim at an object, walk into it, click a button. Each action must be taken.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenarios/sim_client.hpp"

namespace cafe_test {

class PlayerActions : public ::testing::Test {
 protected:
  bool active(const std::string& object) { return sim.get(object).value("active", false); }
  void axis(const char* name, float value) {
    nlohmann::json r = sim.send({{"cmd", "axis"}, {"name", name}, {"value", value}});
    ASSERT_TRUE(ok(r)) << r.dump();
  }
  // Holds an axis at 1 for `frames` frames, then lets go.
  void hold(const char* name, int frames) {
    axis(name, 1);
    sim.frames(frames);
    axis(name, 0);
  }
  void aim(const std::string& object) { take({{"cmd", "aim"}, {"object", object}}); }
  void walk(const std::string& object) { take({{"cmd", "walk"}, {"object", object}}); }
  void click(const std::string& object) { take({{"cmd", "click"}, {"object", object}}); }
  // Strikes `object` with the held item until it is gone (each swing needs half a second).
  void strike_until_gone(const std::string& object, int max_swings) {
    for (int i = 0; i < max_swings && active(object); ++i) {
      aim(object);
      hold("Fire", 1);
      sim.seconds(0.5);
    }
    EXPECT_FALSE(active(object)) << object << " still stands after " << max_swings << " swings";
  }

  SimClient sim;

 private:
  void take(const nlohmann::json& request) {
    nlohmann::json r = sim.send(request);
    ASSERT_TRUE(ok(r)) << request.dump() << " -> " << r.dump();
  }
};

}  // namespace cafe_test

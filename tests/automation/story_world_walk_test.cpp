// Walking in the story's world: from each story level's start, holding the stick forward for a
// minute in each of eight directions keeps the player inside the story's rooms and on a floor.
// Walls, fences and house fronts stop it; nothing lets it out or drops it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "apps/automation/autoplay/navigation.hpp"
#include "apps/automation/protocol/protocol_util.hpp"
#include "tests/support/session_fixture.hpp"

namespace {

using nlohmann::json;

// The story world's outline: the apartment's back wall to the back room's, house front to house
// front; every room lies within it.
constexpr float kMinX = -6.0f, kMaxX = 6.0f, kMinZ = -34.0f, kMaxZ = 9.0f;
constexpr int kDirections = 8;
constexpr double kWalkSeconds = 60.0;
constexpr int kSampleFrames = 15;

class StoryWorldWalk : public ::testing::TestWithParam<int> {
 protected:
  json send(const json& request) { return run_.send(request); }

  // The level loaded as the menu hands it over, with its opening over.
  void start(int index) {
    send({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", index}});
    send({{"cmd", "load"}, {"scene", "Cafe"}});
    send({{"cmd", "until"}, {"object", "TouchControlPanel"}, {"active", true}, {"timeout", 40}});
  }

  // Turns the view by `degrees` with the look axis, one frame at a time.
  void turn(float degrees) {
    const float per_frame = send({{"cmd", "player"}})["look_speed"].get<float>() / 60.0f;
    while (std::abs(degrees) > 1e-3f) {
      const float step = std::clamp(degrees, -per_frame, per_frame);
      send({{"cmd", "axis"}, {"name", "Mouse X"}, {"value", step / per_frame}});
      send({{"cmd", "frames"}, {"n", 1}});
      degrees -= step;
    }
    send({{"cmd", "axis"}, {"name", "Mouse X"}, {"value", 0}});
  }

  bool on_a_floor(glm::vec3 feet) {
    const json reply = send({{"cmd", "colliders"}});
    for (const auto& c : reply["colliders"])
      if (nav::supports({runner::detail::vec3_of(c["min"]), runner::detail::vec3_of(c["max"])},
                        feet, nav::Body{}))
        return true;
    return false;
  }

  game_test::FreshSession run_{"walk"};
};

TEST_P(StoryWorldWalk, AMinuteInEachDirectionStaysInsideAndOnTheFloor) {
  const int index = GetParam();
  for (int d = 0; d < kDirections; ++d) {
    SCOPED_TRACE("level index " + std::to_string(index) + ", direction " + std::to_string(d * 45) +
                 " degrees from the start's facing");
    start(index);
    turn(45.0f * static_cast<float>(d));
    send({{"cmd", "axis"}, {"name", "Vertical"}, {"value", 1}});
    glm::vec3 feet{0.0f};
    for (int frame = 0; frame < static_cast<int>(kWalkSeconds * 60); frame += kSampleFrames) {
      send({{"cmd", "frames"}, {"n", kSampleFrames}});
      feet = runner::detail::vec3_of(send({{"cmd", "player"}})["position"]);
      ASSERT_TRUE(feet.x > kMinX && feet.x < kMaxX && feet.z > kMinZ && feet.z < kMaxZ)
          << "left the story's rooms at (" << feet.x << ", " << feet.z << ")";
      ASSERT_GT(feet.y, -0.1f) << "sank below the floor at (" << feet.x << ", " << feet.z << ")";
      if (frame % 600 == 0) {
        ASSERT_TRUE(on_a_floor(feet)) << "no floor under (" << feet.x << ", " << feet.z << ")";
      }
    }
    send({{"cmd", "axis"}, {"name", "Vertical"}, {"value", 0}});
    EXPECT_TRUE(on_a_floor(feet)) << "no floor under (" << feet.x << ", " << feet.z << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(StoryLevels, StoryWorldWalk, ::testing::Range(0, 10),
                         [](const auto& info) { return "Index" + std::to_string(info.param); });

}  // namespace

// Walking and looking from the touch axes, in scaled time.
#include <cmath>

#include "platform/engine/core/runtime.hpp"
#include "tests/fpskit/kit_fixture.hpp"

namespace fpskit_test {
namespace {

class WalkTest : public KitTest {};

struct WalkCase {
  const char* name;
  float horizontal, vertical;
  float yaw;  // degrees the rig faces
  float time_scale;
  glm::vec3 moved;  // after one second of real time at walkSpeed 4
};

TEST_F(WalkTest, MovesBySpeedTimesScaledTime) {
  const float d = 4.0f / std::sqrt(2.0f);
  const WalkCase cases[] = {
      {"forward", 0, 1, 0, 1, {0, 0, 4}},
      {"backward at half speed", 0, -0.5f, 0, 1, {0, 0, -2}},
      {"strafe right", 1, 0, 0, 1, {4, 0, 0}},
      {"forward while facing +x", 0, 1, 90, 1, {4, 0, 0}},
      {"diagonal is not faster", 1, 1, 0, 1, {d, 0, d}},
      {"slow motion", 0, 1, 0, 0.5f, {0, 0, 2}},
      {"frozen game", 0, 1, 0, 0, {0, 0, 0}},
      {"axis beyond full is full", 0, 3, 0, 1, {0, 0, 4}},
      {"a broken axis value is released", 0, NAN, 0, 1, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    auto& player = rig({1.0f, 0.0f, 1.0f});
    player.walkSpeed = 4.0f;
    player.transform().set_euler_angles({0.0f, c.yaw, 0.0f});
    frames(1);  // first frame, nothing held yet
    engine::Time::set_time_scale(c.time_scale);
    hold(input::axis::kHorizontal, c.horizontal);
    hold(input::axis::kVertical, c.vertical);
    frames(60);
    glm::vec3 moved = player.transform().position() - glm::vec3(1.0f, 0.0f, 1.0f);
    EXPECT_NEAR(moved.x, c.moved.x, 1e-3f);
    EXPECT_NEAR(moved.y, c.moved.y, 1e-3f);
    EXPECT_NEAR(moved.z, c.moved.z, 1e-3f);
    hold(input::axis::kHorizontal, 0.0f);
    hold(input::axis::kVertical, 0.0f);
  }
}

TEST_F(WalkTest, LookTurnsTheRigAndTiltsTheViewWithinLimits) {
  auto& player = rig();
  player.lookSpeed = 120.0f;
  player.maxPitch = 80.0f;
  frames(1);
  hold(input::axis::kLookX, 0.5f);
  frames(60);  // 60 degrees of yaw
  hold(input::axis::kLookX, 0.0f);
  EXPECT_NEAR(player.transform().euler_angles().y, 60.0f, 1e-2f);
  // The view is the rig's child: it turns with the rig and only tilts itself.
  glm::vec3 f = player.view_forward();
  EXPECT_NEAR(f.x, std::sin(glm::radians(60.0f)), 1e-3f);
  EXPECT_NEAR(f.y, 0.0f, 1e-3f);

  hold(input::axis::kLookY, 1.0f);  // up, for two seconds: stops at the limit
  frames(120);
  hold(input::axis::kLookY, 0.0f);
  EXPECT_NEAR(player.view_forward().y, std::sin(glm::radians(80.0f)), 1e-3f);
  EXPECT_NEAR(player.transform().euler_angles().x, 0.0f, 1e-3f);  // the rig stays upright

  // Walking follows the rig's heading, not the view's tilt.
  glm::vec3 before = player.transform().position();
  hold(input::axis::kVertical, 1.0f);
  frames(60);
  glm::vec3 moved = player.transform().position() - before;
  EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(moved), player.walkSpeed, 1e-3f);
}

}  // namespace
}  // namespace fpskit_test

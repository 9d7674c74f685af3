// Ray casts and trigger enters as the game relies on them.
#include "platform/engine/components/physics.hpp"

#include <gtest/gtest.h>

#include "tests/support/test_engine.hpp"

namespace {

using engine::BoxCollider;
using engine::SceneObject;

// One count for all EnterCounter components, so a pair in which both objects carry one adds two.
// The fixture's constructor zeroes it, and gtest builds a new fixture for each test.
int g_enters = 0;

class EnterCounter : public engine::Component {
 public:
  static constexpr const char* kTypeName = "EnterCounter";
  void on_trigger_enter(engine::Collider&) override { ++g_enters; }
  static void describe(engine::TypeBuilder<EnterCounter>&) {}
};

class PhysicsTest : public cafe_test::EngineTest {
 protected:
  PhysicsTest() {
    engine::Registry::instance().add<EnterCounter>();
    g_enters = 0;
  }
  // Leaves the collider at its default size. The tests rely on that being one unit a side: a box
  // at z = 5 is expected to be hit at 4.5.
  SceneObject& box(const std::string& name, glm::vec3 at, int layer = 0, bool trigger = false) {
    SceneObject& o = engine().create_object(name);
    o.transform().set_position(at);
    o.set_layer(layer);
    o.add_component<BoxCollider>()->isTrigger = trigger;
    return o;
  }
  engine::Physics& physics() { return engine().physics(); }
};

TEST_F(PhysicsTest, RayHitsTheNearestColliderWithinDistanceAndMask) {
  box("near", {0, 0, 5}, 3);
  box("far", {0, 0, 10}, 0);
  struct Case {
    float max_distance;
    std::uint32_t mask;
    const char* hit;  // nullptr: no hit
    float distance;
  };
  // "near" is on layer 3, "far" on layer 0. The mask ~(1u << 3) clears only bit 3, so the ray
  // passes the box at 5 and meets the face of the one at 10: 10 - 0.5 = 9.5.
  const Case cases[] = {
      {100, engine::kAllLayers, "near", 4.5f},  // the face of the nearer box
      {4.0f, engine::kAllLayers, nullptr, 0},   // not within reach
      {100, ~(1u << 3), "far", 9.5f},           // the nearer one's layer is masked out
      {100, 1u << 3, "near", 4.5f},
  };
  for (const Case& c : cases) {
    auto hit = physics().raycast({0, 0, 0}, {0, 0, 1}, c.max_distance, c.mask);
    if (!c.hit) {
      EXPECT_FALSE(hit.has_value()) << c.max_distance;
      continue;
    }
    ASSERT_TRUE(hit.has_value()) << c.hit;
    EXPECT_EQ(hit->object().name(), c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 1e-4);
  }
}

TEST_F(PhysicsTest, RayIgnoresInactiveObjectsAndSeesRotatedScaledBoxes) {
  SceneObject& hidden = box("hidden", {0, 0, 3});
  hidden.set_active(false);
  SceneObject& turned = box("turned", {0, 0, 8});
  turned.transform().set_euler_angles({0, 45, 0});
  turned.transform().set_local_scale({2, 2, 2});
  // The direction has length 2, yet the expected distance, 8 - 1.414 = 6.586, is in world units:
  // the result must not scale with the direction's length. If "hidden" counted, the ray would stop
  // at 2.5.
  auto hit = physics().raycast({0, 0, 0}, {0, 0, 2});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object().name(), "turned");
  EXPECT_NEAR(hit->distance, 8.0f - std::sqrt(2.0f), 1e-3);  // the diagonal of a 2x2 square, halved
}

TEST_F(PhysicsTest, OneTriggerEnterPerEntry) {
  SceneObject& marker = box("marker", {0, 0, 0}, 0, true);
  marker.add_component<EnterCounter>();
  SceneObject& player = box("player", {5, 0, 0});
  player.add_component<engine::Rigidbody>()->isKinematic = true;
  frames(3);
  EXPECT_EQ(g_enters, 0);
  player.transform().set_position({0.5f, 0, 0});
  frames(10);
  EXPECT_EQ(g_enters, 1) << "staying inside is not a new entry";
  // Frames have to run while the player is away. With both moves made between two frames, the pair
  // would be seen overlapping throughout and no second enter would be due.
  player.transform().set_position({5, 0, 0});
  frames(3);
  player.transform().set_position({0, 0, 0});
  frames(3);
  EXPECT_EQ(g_enters, 2) << "leaving and coming back is";
}

TEST_F(PhysicsTest, TriggersNeedARigidBodyOnOneSide) {
  SceneObject& marker = box("marker", {0, 0, 0}, 0, true);
  marker.add_component<EnterCounter>();
  // Overlaps the marker just as the player at 0.5 does in the test above; without a Rigidbody on
  // either side the count stays at zero.
  box("scenery", {0.5f, 0, 0});
  frames(5);
  EXPECT_EQ(g_enters, 0);
}

TEST_F(PhysicsTest, BothObjectsOfThePairAreTold) {
  SceneObject& marker = box("marker", {0, 0, 0}, 0, true);
  marker.add_component<EnterCounter>();
  SceneObject& player = box("player", {0, 0, 0});
  player.add_component<engine::Rigidbody>();
  player.add_component<EnterCounter>();
  frames(2);
  // One entry, two calls: the player hears of it although its own collider is not a trigger. The
  // second frame adds none.
  EXPECT_EQ(g_enters, 2);
}

}  // namespace

// Transforms: parent and child, world and local values, Euler angles in degrees 0-360, and copies.
#include <gtest/gtest.h>

#include "platform/engine/core/reflect.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using engine::SceneObject;

// Values are set on one side, world or local, and read back on the other, with expect_vec
// absorbing the rounding of the trigonometry. The last test copies a small tree to see where its
// references lead.
class TransformTest : public cafe_test::EngineTest {};

void expect_vec(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
  EXPECT_NEAR(a.z, b.z, 1e-3);
}

TEST_F(TransformTest, ChildFollowsParentPositionRotationAndScale) {
  SceneObject& parent = engine().create_object("parent");
  SceneObject& child = engine().create_object("child", &parent);
  parent.transform().set_position({10, 0, 0});
  parent.transform().set_euler_angles({0, 90, 0});
  parent.transform().set_local_scale({2, 2, 2});
  // Scale applies first, then the turn, then the move: (0, 0, 1) doubles to (0, 0, 2), turns to
  // (2, 0, 0) and lands at (12, 0, 0).
  child.transform().set_local_position({0, 0, 1});
  expect_vec(child.transform().position(), {12, 0, 0});  // forward of a 90-degree turn is +x
  // The same steps undone: the offset from the parent is (0, 0, -4), which turns back to (4, 0, 0)
  // and halves to (2, 0, 0).
  child.transform().set_position({10, 0, -4});
  expect_vec(child.transform().local_position(), {2, 0, 0});
  expect_vec(child.transform().euler_angles(), {0, 90, 0});
}

TEST_F(TransformTest, EulerAnglesRoundTripInZeroTo360) {
  SceneObject& o = engine().create_object("o");
  // In these cases x stays within 90 degrees of zero (300 is -60). Beyond that the same rotation
  // can be written with other angles, and a correct result could differ from the input.
  const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 0, 350}, {300, 45, 5}, {0, 270, 60}};
  for (glm::vec3 c : cases) {
    o.transform().set_euler_angles(c);
    expect_vec(o.transform().euler_angles(), c);
  }
  o.transform().set_euler_angles({0, 0, -10});
  expect_vec(o.transform().euler_angles(), {0, 0, 350});
}

TEST_F(TransformTest, RotateAboutOwnZSwingsTheZAngle) {
  SceneObject& o = engine().create_object("o");
  for (int i = 0; i < 6; ++i) o.transform().rotate({0, 0, 10}, engine::Space::Self);
  EXPECT_NEAR(o.transform().euler_angles().z, 60.0f, 1e-3);
}

class Pointer : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Pointer";
  engine::ObjectRef inside, outside;
  static void describe(engine::TypeBuilder<Pointer>& t) {
    t.field("inside", &Pointer::inside).field("outside", &Pointer::outside);
  }
};

TEST_F(TransformTest, CopiesRedirectReferencesIntoTheirOwnSubtree) {
  engine::Registry::instance().add<Pointer>();
  SceneObject& outside = engine().create_object("outside");
  SceneObject& rig = engine().create_object("rig");
  SceneObject& eye = engine().create_object("eye", &rig);
  auto* p = rig.add_component<Pointer>();
  // One reference points into the tree that is copied and one out of it, so the copy must treat
  // them differently: the first moves to its own child, the second stays shared.
  p->inside = engine::ObjectRef(&eye);
  p->outside = engine::ObjectRef(&outside);
  SceneObject& copy = engine().instantiate(rig, {3, 0, 0}, glm::quat(1, 0, 0, 0));
  auto* cp = copy.get_component<Pointer>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->inside.get(), copy.child(0));
  EXPECT_EQ(cp->outside.get(), &outside);
  expect_vec(copy.transform().position(), {3, 0, 0});
}

}  // namespace

// Kept world matrices and collider shapes: whatever changes a collider's place or size, above it
// or on it, its bounds, its shape for the character controller and its ray test follow at once.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/engine/components/collision.hpp"
#include "platform/engine/components/physics.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using engine::BoxCollider;
using engine::SceneObject;
using engine::SphereCollider;

// Kept shapes are compared with bounds worked out from nothing but local values, parents and
// collider fields. The from_scratch helpers never ask the engine for a world value, so a stale one
// cannot slip into both sides of a comparison. Edits go through transforms, collider fields and
// parent changes, and the bounds are read right after, with no frame stepped between.
class WorldShapeTest : public cafe_test::EngineTest {};

// Worked out afresh from the local values up the chain, by another route than the engine's.
glm::mat4 world_from_scratch(const SceneObject& o) {
  glm::mat4 m(1.0f);
  for (const SceneObject* p = &o; p; p = p->parent()) {
    const engine::Transform& t = p->transform();
    glm::mat4 local = glm::mat4_cast(t.local_rotation());
    // Scaling the rotation's columns equals multiplying by a scale matrix on the right, so with
    // the position in the last column the result is move * turn * scale.
    local[0] *= t.local_scale().x;
    local[1] *= t.local_scale().y;
    local[2] *= t.local_scale().z;
    local[3] = glm::vec4(t.local_position(), 1.0f);
    // The walk climbs from the object to its root, so each parent goes on the left of what has
    // been gathered so far.
    m = local * m;
  }
  return m;
}

engine::Bounds box_from_scratch(const BoxCollider& box) {
  const glm::mat4 m = world_from_scratch(box.object());
  // Starts inside out, so the first corner replaces both ends.
  engine::Bounds b{glm::vec3(1e30f), glm::vec3(-1e30f)};
  for (int corner = 0; corner < 8; ++corner) {
    // Bits 0, 1 and 2 of the corner number choose the side on x, y and z: corner 5 gives (0.5,
    // -0.5, 0.5). All eight are needed, since after a turn any of them may be the outermost.
    const glm::vec3 sign((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                         (corner & 4) ? 0.5f : -0.5f);
    const glm::vec3 p(m * glm::vec4(box.center + sign * box.size, 1.0f));
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

engine::Bounds sphere_from_scratch(const SphereCollider& sphere) {
  const glm::mat4 m = world_from_scratch(sphere.object());
  // Scales are multiplied axis by axis up the chain, without regard to the turns between. The
  // absolute value keeps a mirrored object from giving a negative radius.
  glm::vec3 scale(1.0f);
  for (const SceneObject* p = &sphere.object(); p; p = p->parent())
    scale *= glm::abs(p->transform().local_scale());
  // A sphere stays round under uneven scale by taking the largest axis: a room scaled (2, 1, 2)
  // over an unscaled shelf doubles the radius.
  const float r = sphere.radius * std::max({scale.x, scale.y, scale.z});
  const glm::vec3 c(m * glm::vec4(sphere.center, 1.0f));
  return {c - glm::vec3(r), c + glm::vec3(r)};
}

void expect_bounds(const engine::Bounds& got, const engine::Bounds& want,
                   const std::string& after) {
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(got.min[a], want.min[a], 1e-4) << "after " << after << ", axis " << a;
    EXPECT_NEAR(got.max[a], want.max[a], 1e-4) << "after " << after << ", axis " << a;
  }
}

TEST_F(WorldShapeTest, KeptShapesFollowEveryChangeAboveAndOnTheCollider) {
  // room -> shelf (a sphere) -> leaf (a box), and a second room to move the shelf into.
  SceneObject& room = engine().create_object("room");
  SceneObject& shelf = engine().create_object("shelf", &room);
  SceneObject& leaf = engine().create_object("leaf", &shelf);
  SceneObject& other_room = engine().create_object("other room");
  other_room.transform().set_position({-7, 0, 3});
  auto* sphere = shelf.add_component<SphereCollider>();
  auto* box = leaf.add_component<BoxCollider>();
  // Off the origin, so that turning or scaling the leaf also shifts the box's centre and not just
  // its extent.
  box->center = {0.2f, 0, 0};
  box->size = {1, 2, 0.5f};
  leaf.transform().set_local_position({1, 0, 0});

  // Each edit is followed by a look at only some of the colliders, so a parent is often brought
  // up to date while its children are not, and changed again before they are read.
  struct Step {
    const char* what;
    std::function<void()> edit;
    bool read_sphere, read_box;
  };
  // The steps build on each other and their order matters. The first edits nothing but reads both
  // shapes, so there is something kept that the later edits can make out of date.
  const std::vector<Step> steps = {
      {"nothing", [] {}, true, true},
      {"moving the room",
       [&] {
         room.transform().set_position({3, 0, 0});
       },
       true, false},
      {"moving it again",
       [&] {
         // The sphere was read after the previous move and the box was not, so here the leaf is
         // two moves behind while the shelf is only one.
         room.transform().set_position({4, 1, 0});
       },
       false, true},
      {"turning the room",
       [&] {
         room.transform().set_euler_angles({0, 90, 0});
       },
       true, false},
      {"turning the shelf in place",
       [&] {
         shelf.transform().rotate({0, 30, 0});
       },
       true, true},
      {"scaling the room",
       [&] {
         room.transform().set_local_scale({2, 1, 2});
       },
       false, true},
      {"tilting the shelf",
       [&] {
         shelf.transform().set_local_euler_angles({20, 0, 0});
       },
       true, true},
      {"turning the leaf in world space",
       [&] { leaf.transform().set_rotation(glm::quat(glm::vec3(0, 1, 0))); }, false, true},
      {"moving the leaf",
       [&] {
         leaf.transform().set_local_position({0, 2, 1});
       },
       false, true},
      {"scaling the leaf",
       [&] {
         leaf.transform().set_local_scale({1, 3, 1});
       },
       true, true},
      {"growing the box",
       [&] {
         // Assigned straight to the member, with no call on the collider to announce the change,
         // so the next read has to take it into account.
         box->size = {2, 2, 2};
       },
       false, true},
      {"moving the box's centre",
       [&] {
         box->center = {0, -1, 0};
       },
       false, true},
      {"growing the sphere", [&] { sphere->radius = 1.5f; }, true, false},
      {"moving the sphere's centre",
       [&] {
         sphere->center = {0, 0, 2};
       },
       true, false},
      {"moving the shelf to the other room, keeping its place",
       [&] { shelf.set_parent(&other_room, true); }, true, true},
      {"moving the other room",
       [&] {
         // After the change of parent, a move of the new room must reach both the shelf and the
         // leaf below it.
         other_room.transform().set_position({0, 5, 0});
       },
       true, true},
      {"moving the shelf back into the room, keeping its local values",
       [&] { shelf.set_parent(&room, false); }, true, true},
      {"moving the old room",
       [&] {
         // The shelf hangs from this room again, so the link must work once more after having been
         // cut.
         room.transform().set_position({-2, 0, -2});
       },
       true, true},
  };
  for (const Step& step : steps) {
    // The expected bounds are computed after the edit from the local values it left, so a step
    // need not state where the shapes should end up.
    step.edit();
    if (step.read_sphere)
      expect_bounds(sphere->world_bounds(), sphere_from_scratch(*sphere), step.what);
    if (step.read_box) expect_bounds(box->world_bounds(), box_from_scratch(*box), step.what);
  }
  // At the end every shape is read, whatever the last looks left out.
  expect_bounds(sphere->world_bounds(), sphere_from_scratch(*sphere), "all the steps");
  expect_bounds(box->world_bounds(), box_from_scratch(*box), "all the steps");
  // The controller's shape is a separate reading of the same box, and it is checked only here,
  // once all the edits have piled up.
  expect_bounds(box->obstacle_bounds(), box_from_scratch(*box), "all the steps (controller shape)");
  EXPECT_NEAR(glm::distance(box->obstacle().centre,
                            glm::vec3(world_from_scratch(leaf) * glm::vec4(box->center, 1.0f))),
              0.0f, 1e-4);
}

TEST_F(WorldShapeTest, ACopiedColliderHasTheShapeOfItsOwnObject) {
  SceneObject& crate = engine().create_object("crate");
  crate.transform().set_position({2, 0, 0});
  auto* box = crate.add_component<BoxCollider>();
  // Reading the bounds before copying gives the crate a kept shape, which the copy must not carry
  // over to its own position.
  expect_bounds(box->world_bounds(), box_from_scratch(*box), "placing the crate");
  SceneObject& copy = engine().instantiate(crate, {-5, 0, 4}, glm::quat(1, 0, 0, 0));
  auto* copied = copy.get_component<BoxCollider>();
  ASSERT_NE(copied, nullptr);
  expect_bounds(copied->world_bounds(), box_from_scratch(*copied), "copying the crate");
  // A fixed number beside the computed one: the default box is 1 wide, so its low side lies at -5
  // - 0.5.
  EXPECT_NEAR(copied->world_bounds().min.x, -5.5f, 1e-5);
}

TEST_F(WorldShapeTest, RaysMeetABoxWhereItNowStands) {
  SceneObject& door = engine().create_object("door");
  door.transform().set_position({0, 0, 5});
  door.add_component<BoxCollider>();
  auto hit = engine().physics().raycast({0, 0, 0}, {0, 0, 1}, 20.0f);
  ASSERT_TRUE(hit.has_value());
  // The door's centre is at z = 5 and its box reaches half a unit towards the ray, so the near
  // face is met at 4.5.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4);
  // Swung aside, the ray passes; set back further, it meets the door there.
  door.transform().set_position({3, 0, 5});
  // At x = 3 the box covers 2.5 to 3.5, clear of a ray that runs along x = 0.
  EXPECT_FALSE(engine().physics().raycast({0, 0, 0}, {0, 0, 1}, 20.0f).has_value());
  door.transform().set_position({0, 0, 9});
  hit = engine().physics().raycast({0, 0, 0}, {0, 0, 1}, 20.0f);
  ASSERT_TRUE(hit.has_value());
  // The near face is now at 9 - 0.5, still within the ray's reach of 20.
  EXPECT_NEAR(hit->distance, 8.5f, 1e-4);
}

}  // namespace

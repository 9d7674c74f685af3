// The capsule-against-obstacle test under the character controller: which way out is shortest,
// how deep the capsule sits, and which face holds it on a ledge's rim.
#include "platform/engine/components/collision.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/core/object.hpp"

namespace {

using engine::Capsule;
using engine::Obstacle;

// A box with its top face at y = 0 (2 m wide, 1 m deep), turned by `yaw` degrees about y.
Obstacle slab(float yaw = 0.0f) {
  Obstacle o;
  o.centre = {0.0f, -0.5f, 0.0f};
  o.axes = glm::mat3_cast(engine::quat_from_euler_degrees({0.0f, yaw, 0.0f}));
  o.half = {1.0f, 0.5f, 1.0f};
  return o;
}

TEST(CapsuleContactTest, NormalsDepthsAndRims) {
  struct Case {
    const char* name;
    Obstacle obstacle;
    glm::vec3 feet;
    bool touches;
    glm::vec3 normal;
    float depth;
    float face_up_y;  // of the face that holds the capsule
  };
  Obstacle ball;
  ball.kind = Obstacle::Kind::Sphere;
  ball.centre = {0.0f, 1.0f, 0.5f};
  ball.radius = 0.25f;
  const float diagonal = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {"sunk 5 cm into the top", slab(), {0.0f, -0.05f, 0.0f}, true, {0, 1, 0}, 0.05f, 1.0f},
      {"standing on the top", slab(), {0.0f, 0.0f, 0.0f}, false, {}, 0.0f, 0.0f},
      {"against the side", slab(), {1.2f, -0.5f, 0.0f}, true, {1, 0, 0}, 0.1f, 0.0f},
      {"the side of a turned box",
       slab(45.0f),
       {1.2f * diagonal, -0.5f, -1.2f * diagonal},
       true,
       {diagonal, 0, -diagonal},
       0.1f,
       0.0f},
      {"over the rim: pushed out over the edge, held by the top",
       slab(),
       {1.1f, -0.1f, 0.0f},
       true,
       {0.1f, 0.2f, 0.0f},
       0.3f - std::sqrt(0.05f),
       1.0f},
      {"axis inside: out through the nearest face",
       slab(),
       {0.9f, -0.9f, 0.0f},
       true,
       {1, 0, 0},
       0.4f,
       0.0f},
      {"a ball at the chest", ball, {0.0f, 0.0f, 0.0f}, true, {0, 0, -1}, 0.05f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Capsule capsule{c.feet, 0.3f, 1.8f};
    auto contact = engine::capsule_contact(capsule, c.obstacle);
    ASSERT_EQ(contact.has_value(), c.touches);
    if (!contact) continue;
    EXPECT_NEAR(contact->depth, c.depth, 1e-3f);
    EXPECT_NEAR(glm::distance(contact->normal, glm::normalize(c.normal)), 0.0f, 1e-3f);
    if (c.face_up_y > 0.0f) {
      EXPECT_NEAR(contact->face_up.y, c.face_up_y, 1e-3f);
    }
  }
}

}  // namespace

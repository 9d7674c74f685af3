#pragma once
// The shapes the character controller moves against. A solid collider is frozen into an
// `Obstacle` (an oriented box or a sphere in world space) once per move, and the upright capsule
// of a character is tested against it for overlap: the contact says which way out is shortest
// and how deep the capsule sits. Boxes and spheres are all the scenes use, so the closest-point
// tests below are the whole of the narrow phase.
#include <glm/glm.hpp>
#include <optional>

namespace engine {

class Collider;

struct Bounds;

// A character's body: upright, its lowest point at `feet`.
struct Capsule {
  glm::vec3 feet{0.0f};
  float radius = 0.3f;
  float height = 1.8f;

  // The axis segment whose points, grown by the radius, make the capsule.
  glm::vec3 bottom() const { return feet + glm::vec3(0.0f, radius, 0.0f); }
  glm::vec3 top() const;
  Bounds bounds() const;
};

struct Obstacle {
  enum class Kind { Box, Sphere };
  const Collider* collider = nullptr;
  Kind kind = Kind::Box;
  glm::vec3 centre{0.0f};
  glm::mat3 axes{1.0f};  // box: its three unit axes in world space
  glm::vec3 half{0.5f};  // box: half extents along those axes
  float radius = 0.5f;   // sphere
  bool moving = false;   // a leaf a clip animates (doors, cupboards, drawers)
};

struct Contact {
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // out of the obstacle, towards the capsule
  float depth = 0.0f;                  // how far the capsule must move along it to be clear
  glm::vec3 point{0.0f};               // the obstacle's point nearest the capsule's axis
  // The most upward of the obstacle's faces at `point`: on a ledge's rim this is its top even
  // though the normal leans out over the edge.
  glm::vec3 face_up{0.0f, 1.0f, 0.0f};
};

// The world-space box that holds the obstacle.
Bounds obstacle_bounds(const Obstacle& o);

// The overlap of the capsule with the obstacle, or none when they are apart (or only touch).
std::optional<Contact> capsule_contact(const Capsule& capsule, const Obstacle& obstacle);

}  // namespace engine

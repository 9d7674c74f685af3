#pragma once
// Moves an upright capsule (a character's feet at its object's position) through the solid
// colliders of the running scene: it slides along walls, climbs ledges up to the step height and
// slopes up to the slope limit, and, with gravity on, falls until it stands on something. The
// player's walker, the opponents and the fleeing customer all move through one of these.
//
// Each move is resolved by small sub-steps: move, then push the capsule out of whatever it
// overlaps. A contact whose surface is walkable (no steeper than the slope limit) pushes the
// capsule up only, so it walks over the surface; any other contact pushes it sideways only, so
// it slides along the wall. A blocked sub-step is tried again lifted by the step height and set
// down on what it passed over.
#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/components/collision.hpp"
#include "platform/engine/core/object.hpp"

namespace fpskit {

constexpr float kGravity = 9.81f;  // metres per second per second

struct CharacterShape {
  float radius = 0.3f;
  float height = 1.8f;
  float stepOffset = 0.3f;   // the highest ledge it steps onto
  float slopeLimit = 45.0f;  // degrees; steeper surfaces are walls
};

class CharacterMotor {
 public:
  struct Result {
    bool grounded = false;  // stands on a walkable surface after the move
    bool blocked = false;   // a wall (or steep slope) held part of the walk back
  };

  // Walks `body` by the horizontal `walk` (its vertical part is ignored) and, when `gravity`
  // is above 0, lets it fall by the speed gathered over `dt`.
  Result move(engine::SceneObject& body, const CharacterShape& shape, glm::vec3 walk, float dt,
              float gravity);

  float vertical_speed() const { return vertical_speed_; }
  bool grounded() const { return grounded_; }
  // Forget the fall and the leaves it passes through (after the character is placed anew).
  void reset();

 private:
  struct Resolved {
    glm::vec3 feet;
    bool ground = false, wall = false, ceiling = false;
    float lowest_wall_top = 0.0f;  // the top of the lowest wall met (meaningful with `wall`)
  };
  Resolved resolve(glm::vec3 feet, const CharacterShape& shape) const;
  Resolved walk_step(glm::vec3 feet, glm::vec3 step, const CharacterShape& shape) const;
  Resolved vertical_step(glm::vec3 feet, float dy, const CharacterShape& shape) const;
  Resolved settle(glm::vec3 feet, float depth, const CharacterShape& shape) const;
  bool overlaps(glm::vec3 feet, const CharacterShape& shape, const engine::Obstacle& o) const;
  bool passing(const engine::Collider* c) const;
  void let_closing_leaves_pass(glm::vec3 feet, const CharacterShape& shape);

  std::vector<engine::Obstacle> near_;            // this move's obstacles
  std::vector<const engine::Collider*> passing_;  // leaves that closed on the character
  float vertical_speed_ = 0.0f;
  bool grounded_ = false;
};

}  // namespace fpskit

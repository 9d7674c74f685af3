#include "platform/fpskit/character_controller.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/engine.hpp"

namespace fpskit {
namespace {

// Overlaps shallower than this are resting contacts: they count as touching the surface but
// are not pushed out, so a character standing on a floor stays grounded from frame to frame.
constexpr float kSkin = 0.005f;
// Rounds of pushing out per sub-step; a corner needs two, a crowded spot a few more.
constexpr int kRounds = 4;
// A sub-step is at most this share of the radius, so no step carries the capsule's axis past
// the middle of a wall it meets.
constexpr float kSubStepShare = 0.5f;
// Below this horizontal share a contact normal points up or down: a sideways push would blow up.
constexpr float kSidewaysShare = 0.2f;

engine::Capsule capsule_at(glm::vec3 feet, const CharacterShape& s) {
  return {feet, s.radius, s.height};
}

float walkable_cosine(const CharacterShape& s) {
  return std::cos(glm::radians(std::clamp(s.slopeLimit, 0.0f, 89.0f)));
}

int sub_steps(float distance, const CharacterShape& s) {
  float longest = std::max(s.radius * kSubStepShare, 0.01f);
  return std::max(1, static_cast<int>(std::ceil(distance / longest)));
}

float flat_distance(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(b.x - a.x, b.z - a.z));
}

}  // namespace

bool CharacterMotor::passing(const engine::Collider* c) const {
  return std::find(passing_.begin(), passing_.end(), c) != passing_.end();
}

bool CharacterMotor::overlaps(glm::vec3 feet, const CharacterShape& shape,
                              const engine::Obstacle& o) const {
  auto contact = engine::capsule_contact(capsule_at(feet, shape), o);
  return contact && contact->depth > kSkin;
}

CharacterMotor::Resolved CharacterMotor::resolve(glm::vec3 feet,
                                                 const CharacterShape& shape) const {
  Resolved r{feet};
  const float walkable = walkable_cosine(shape);
  for (int round = 0; round < kRounds; ++round) {
    bool pushed = false;
    for (const engine::Obstacle& o : near_) {
      if (passing(o.collider)) continue;
      auto contact = engine::capsule_contact(capsule_at(r.feet, shape), o);
      if (!contact) continue;
      const glm::vec3 n = contact->normal;
      const float depth = contact->depth;
      if (n.y >= walkable) {
        // Floor or gentle slope: straight up, so walking over it keeps its pace.
        r.ground = true;
        if (depth <= kSkin) continue;
        r.feet.y += depth / n.y;
      } else if (n.y > 1e-3f && contact->face_up.y >= walkable &&
                 contact->point.y - r.feet.y <= shape.stepOffset + 2.0f * kSkin) {
        // The rim of a low ledge under the rounded bottom: up until the bottom clears the rim,
        // so the character rides onto the ledge.
        r.ground = true;
        if (depth <= kSkin) continue;
        const glm::vec3 rim = contact->point;
        const glm::vec3 axis = rim + n * (shape.radius - depth);
        const float across = glm::length(glm::vec2(axis.x - rim.x, axis.z - rim.z));
        r.feet.y += rim.y - axis.y +
                    std::sqrt(std::max(shape.radius * shape.radius - across * across, 0.0f));
      } else if (float sideways = glm::length(glm::vec2(n.x, n.z)); sideways >= kSidewaysShare) {
        // Wall or steep slope: straight out sideways, so the walk slides along it.
        if (depth <= kSkin) continue;
        const float top = engine::obstacle_bounds(o).max.y;
        r.lowest_wall_top = r.wall ? std::min(r.lowest_wall_top, top) : top;
        r.wall = true;
        r.feet += glm::vec3(n.x, 0.0f, n.z) / sideways * (depth / sideways);
      } else {
        if (depth <= kSkin) continue;
        r.ceiling = true;
        r.feet += n * depth;
      }
      pushed = true;
    }
    if (!pushed) break;
  }
  return r;
}

CharacterMotor::Resolved CharacterMotor::walk_step(glm::vec3 feet, glm::vec3 step,
                                                   const CharacterShape& shape) const {
  return resolve(feet + step, shape);
}

CharacterMotor::Resolved CharacterMotor::vertical_step(glm::vec3 feet, float dy,
                                                       const CharacterShape& shape) const {
  return resolve(feet + glm::vec3(0.0f, dy, 0.0f), shape);
}

CharacterMotor::Resolved CharacterMotor::settle(glm::vec3 feet, float depth,
                                                const CharacterShape& shape) const {
  // Down in short steps, stopping on the first thing that holds it: one long step would carry
  // the rounded bottom past a ledge's rim and read the rim as a wall.
  const int n = sub_steps(depth, shape);
  Resolved r{feet};
  for (int i = 0; i < n; ++i) {
    r = vertical_step(r.feet, -depth / static_cast<float>(n), shape);
    if (r.ground) break;
  }
  return r;
}

void CharacterMotor::let_closing_leaves_pass(glm::vec3 feet, const CharacterShape& shape) {
  // A capsule that overlaps something still once everything had its push is squeezed between
  // a leaf and something else: let the leaves in it through, rather than trap the character or
  // push it into a wall.
  Resolved out = resolve(feet, shape);
  const bool squeezed = std::any_of(near_.begin(), near_.end(), [&](const engine::Obstacle& o) {
    return !passing(o.collider) && overlaps(out.feet, shape, o);
  });
  if (!squeezed) return;
  for (const engine::Obstacle& o : near_)
    if (o.moving && !passing(o.collider) && overlaps(feet, shape, o))
      passing_.push_back(o.collider);
}

void CharacterMotor::reset() {
  passing_.clear();
  vertical_speed_ = 0.0f;
  grounded_ = false;
}

CharacterMotor::Result CharacterMotor::move(engine::SceneObject& body, const CharacterShape& shape,
                                            glm::vec3 walk, float dt, float gravity) {
  walk.y = 0.0f;
  glm::vec3 feet = body.transform().position();
  const bool falls = gravity > 0.0f;
  if (falls) vertical_speed_ -= gravity * dt;
  const float fall = falls ? vertical_speed_ * dt : 0.0f;
  const bool was_grounded = grounded_ || !falls;

  // One look at the world per move: everything the capsule can reach on its way.
  const float reach = glm::length(walk) + shape.stepOffset + std::abs(fall) + 0.05f;
  engine::Bounds near = capsule_at(feet, shape).bounds();
  near.min -= glm::vec3(reach);
  near.max += glm::vec3(reach);
  body.engine().physics().solids_near(near, &body, near_);
  std::erase_if(passing_, [&](const engine::Collider* c) {
    return std::none_of(near_.begin(), near_.end(), [&](const engine::Obstacle& o) {
      return o.collider == c && overlaps(feet, shape, o);
    });
  });

  // Out of whatever moved into the capsule since the last move (a closing door).
  let_closing_leaves_pass(feet, shape);
  Resolved start = resolve(feet, shape);
  feet = start.feet;

  Result result;
  bool ground = start.ground;
  const int steps = sub_steps(glm::length(walk), shape);
  const glm::vec3 step = walk / static_cast<float>(steps);
  for (int i = 0; i < steps && glm::length(walk) > 0.0f; ++i) {
    Resolved plain = walk_step(feet, step, shape);
    Resolved chosen = plain;
    const float lift = shape.stepOffset + 2.0f * kSkin;
    // Only a wall whose top is within a step is worth stepping onto.
    if (plain.wall && was_grounded && shape.stepOffset > 0.0f &&
        plain.lowest_wall_top <= feet.y + lift) {
      // Up by the step height, across, and down onto whatever it passed over.
      Resolved up = vertical_step(feet, lift, shape);
      Resolved across = walk_step(up.feet, step, shape);
      Resolved down = settle(across.feet, across.feet.y - feet.y, shape);
      const bool landed = down.ground && down.feet.y - feet.y <= lift;
      if (landed && flat_distance(feet, down.feet) > flat_distance(feet, plain.feet) + 1e-4f)
        chosen = down;
    }
    result.blocked = result.blocked || chosen.wall;
    ground = ground || chosen.ground;
    feet = chosen.feet;
  }

  if (falls) {
    ground = false;
    // Held to the ground down steps and slopes while walking, instead of leaving it at each one.
    if (was_grounded && vertical_speed_ <= 0.0f) {
      Resolved snap = settle(feet, shape.stepOffset + 2.0f * kSkin, shape);
      if (snap.ground) {
        feet = snap.feet;
        ground = true;
      }
    }
    if (!ground) {
      const int n = sub_steps(std::abs(fall), shape);
      for (int i = 0; i < n; ++i) {
        Resolved r = vertical_step(feet, fall / static_cast<float>(n), shape);
        feet = r.feet;
        if (r.ceiling && vertical_speed_ > 0.0f) vertical_speed_ = 0.0f;
        if (r.ground) {
          ground = true;
          break;
        }
      }
    }
    if (ground) vertical_speed_ = 0.0f;
  }
  grounded_ = ground;
  result.grounded = ground;
  // Rounding in the pushes would otherwise creep a standing character by a hair each frame.
  if (glm::distance(feet, body.transform().position()) > 1e-5f) body.transform().set_position(feet);
  return result;
}

}  // namespace fpskit

/*
 * Turns a character's position, health and heading into one world-space matrix that moves its
 * whole model. PoseMemory::pose compares each frame with the last to add up ground covered and to
 * time the latest loss of hit points, then passes both to pose_matrix, which keeps no state.
 * forget_unseen drops entries by the time pose last stamped on them, so both need the same clock.
 */
#include "apps/presentation/view/character_pose.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/fpskit/damage.hpp"

namespace cafe_app {
namespace {

constexpr float kStride = 0.7f;       // metres per step
constexpr float kBob = 0.05f;         // metres up at mid-step
constexpr float kHitLean = 0.35f;     // radians back at the moment of the hit
constexpr float kHitRecovery = 0.6f;  // seconds to stand straight again

}  // namespace

glm::mat4 pose_matrix(glm::vec3 position, glm::vec3 forward, float walked, float since_hit) {
  // Half a sine wave per step: at 0.35 m walked the phase is pi/2 and the bob peaks at 0.05 m. The
  // bob takes the absolute value and so repeats every 0.7 m, while the sway keeps the sign and
  // leans to the other side on the next step.
  const float phase = walked / kStride * 3.14159265f;
  glm::mat4 m =
      glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, kBob * std::abs(std::sin(phase)), 0.0f));
  glm::vec3 flat(forward.x, 0.0f, forward.z);
  // A forward that points straight up or down leaves nothing to normalize, so +Z stands in and
  // keeps NaNs out of the matrix.
  if (glm::length(flat) < 1e-4f) flat = glm::vec3(0, 0, 1);
  const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), glm::normalize(flat)));
  float lean = walked > 0.0f ? 0.04f * std::sin(phase) : 0.0f;  // a sway with the steps
  glm::vec3 lean_axis = glm::normalize(flat);
  glm::mat4 sway = glm::rotate(glm::mat4(1.0f), lean, lean_axis);
  glm::mat4 hit(1.0f);
  if (since_hit >= 0.0f && since_hit < kHitRecovery) {
    const float t = since_hit / kHitRecovery;
    // The squared falloff recovers quickly at first: 0.35 rad at the hit, 0.0875 rad after 0.3 s,
    // nothing at 0.6 s. The negative angle about the right axis tips the head backwards.
    hit = glm::rotate(glm::mat4(1.0f), -kHitLean * (1.0f - t) * (1.0f - t), right);
  }
  const glm::mat4 to_origin = glm::translate(glm::mat4(1.0f), -position);
  const glm::mat4 back = glm::translate(glm::mat4(1.0f), position);
  // Read right to left: the rotations happen with `position` at the origin, so the body pivots
  // there, and the bob comes last, straight up in the world.
  return m * back * hit * sway * to_origin;
}

glm::mat4 PoseMemory::pose(const engine::SceneObject& object, double now) {
  const auto* damage = object.get_component<fpskit::CharacterDamage>();
  if (!damage) return glm::mat4(1.0f);
  const engine::ObjectId id = engine::id_of(object);
  const glm::vec3 position = object.transform().position();
  auto [it, fresh] = tracked_.try_emplace((std::uint64_t{id.generation} << 32) | id.index);
  Tracked& t = it->second;
  // Starting from the current values keeps the first frame from counting the distance from the
  // world origin as a step.
  if (fresh) {
    t.last_position = position;
    t.last_hit_points = damage->hitPoints;
  }
  const float step =
      glm::length(glm::vec2(position.x - t.last_position.x, position.z - t.last_position.z));
  if (step < 2.0f) t.walked += step;  // a jump (a respawn) is not a walk
  t.last_position = position;
  // Only a drop starts the rocking; healing just raises the value that the next drop is measured
  // from.
  if (damage->hitPoints < t.last_hit_points) t.hit_at = now;
  t.last_hit_points = damage->hitPoints;
  t.seen_at = now;
  return pose_matrix(position, object.transform().forward(), t.walked,
                     t.hit_at < 0 ? -1.0f : static_cast<float>(now - t.hit_at));
}

void PoseMemory::forget_unseen(double now) {
  std::erase_if(tracked_, [now](const auto& entry) { return now - entry.second.seen_at > 2.0; });
}

}  // namespace cafe_app

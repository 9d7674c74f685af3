/*
 * Adds up the ground distance its object moves each frame and plays one step sound whenever the
 * total reaches a stride.
 */
#include "platform/fpskit/footsteps.hpp"

#include <cmath>

#include "platform/fpskit/first_person_player.hpp"
#include "platform/fpskit/kit_sound.hpp"

namespace fpskit {

void FootstepSounds::describe(engine::TypeBuilder<FootstepSounds>& t) {
  t.field("stride", &FootstepSounds::stride)
      .field("teleportDistance", &FootstepSounds::teleportDistance);
}

void FootstepSounds::on_frame() {
  const glm::vec3 now = object().transform().position();
  if (!last_) {
    last_ = now;
    return;
  }
  // Only the ground distance counts: the view bobbing or a lift carrying the player is no step.
  const glm::vec2 moved(now.x - last_->x, now.z - last_->z);
  // Updated before the teleport check, so the next frame measures from the landing spot.
  last_ = now;
  const float d = glm::length(moved);
  if (d > teleportDistance) {
    walked_ = 0.0f;
    return;
  }
  walked_ += d;
  if (stride <= 0.0f || walked_ < stride) return;
  // Keeps the overshoot: with stride 0.75, 0.70 + 0.20 leaves 0.15. A frame spanning two strides
  // still gives one step.
  walked_ = std::fmod(walked_, stride);
  for (engine::SceneObject* o = &object(); o; o = o->parent())
    if (auto* p = o->get_component<FirstPersonPlayer>(); p && p->dead()) return;
  ++steps_;
  play_own_sound(object());
}

}  // namespace fpskit

#pragma once
// Footsteps: a step's sound each time the rig has walked a stride, so the pace follows the
// distance walked rather than the frame rate. Sits on an object that moves with the player (a
// child of the rig) beside the AudioSource it plays.
#include <glm/glm.hpp>
#include <optional>

#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

namespace fpskit {

class FootstepSounds : public engine::Component {
 public:
  static constexpr const char* kTypeName = "FootstepSounds";

  float stride = 0.75f;  // metres walked between two steps
  // A move longer than this in one frame is a teleport (a spawn, a cutscene), not walking.
  float teleportDistance = 1.5f;

  FootstepSounds() = default;
  // A copy starts with no distance walked.
  FootstepSounds(const FootstepSounds& other)
      : Component(other), stride(other.stride), teleportDistance(other.teleportDistance) {}
  static void describe(engine::TypeBuilder<FootstepSounds>& t);

  int steps() const { return steps_; }
  void on_frame() override;
  void on_disable() override { last_.reset(); }

 private:
  std::optional<glm::vec3> last_;
  float walked_ = 0.0f;
  int steps_ = 0;
};

}  // namespace fpskit

#pragma once
// The people of the scenes are static models moved whole: this gives them life in the window.
// A character that moves bobs up and down with its steps and sways a little; one that was just
// hit rocks back and recovers. A character is an object with a CharacterDamage; its motion is
// followed from frame to frame (the game's rules never see it).
#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>

#include "platform/engine/core/object.hpp"

namespace cafe_app {

// What the poses remember of each character from one frame to the next: how far it has walked
// and when it was last hit. The frontend keeps one in the run's state (Engine::run_state), so a
// new run starts with none, and hands it to build_scene_view. Times are the engine's scaled
// seconds (Engine::time): a paused game holds every pose still.
class PoseMemory {
 public:
  // The world-space adjustment for `object` at engine time `now` (identity for
  // non-characters). Call once per object per frame.
  glm::mat4 pose(const engine::SceneObject& object, double now);
  // Forgets the characters not posed for two seconds (destroyed, unloaded, switched off); a
  // new object in a destroyed one's place is a character of its own. Once per frame.
  void forget_unseen(double now);
  std::size_t remembered() const { return tracked_.size(); }

 private:
  struct Tracked {
    glm::vec3 last_position{0.0f};
    float walked = 0.0f;
    float last_hit_points = 0.0f;
    double hit_at = -1.0;
    double seen_at = 0.0;
  };
  std::unordered_map<std::uint64_t, Tracked> tracked_;  // by object id, generation included
};

// The pose for a character that has walked `walked` metres and was hit `since_hit` seconds ago
// (negative: never), standing at `position` facing `forward`.
glm::mat4 pose_matrix(glm::vec3 position, glm::vec3 forward, float walked, float since_hit);

}  // namespace cafe_app

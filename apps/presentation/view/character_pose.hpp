#pragma once
// The people of the scenes are static models moved whole: this gives them life in the window.
// A character that moves bobs up and down with its steps and sways a little; one that was just
// hit rocks back and recovers. A character is an object with a CharacterDamage; its motion is
// followed from frame to frame (the game's rules never see it).
#include <glm/glm.hpp>

#include "platform/engine/core/object.hpp"

namespace cafe_app {

// The world-space adjustment for `object` this frame (identity for non-characters).
// `now` in seconds on any steady clock; call once per object per frame.
glm::mat4 character_pose(const engine::SceneObject& object, double now);
// The same, with the steady clock.
glm::mat4 character_pose(const engine::SceneObject& object);

// The pose for a character that has walked `walked` metres and was hit `since_hit` seconds ago
// (negative: never), standing at `position` facing `forward`.
glm::mat4 pose_matrix(glm::vec3 position, glm::vec3 forward, float walked, float since_hit);

}  // namespace cafe_app

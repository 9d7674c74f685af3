#pragma once
// The kit's parts sound through an AudioSource on their own object, when the scene gives them
// one: a swing's punch, an opponent's blow, a footstep. Without one they stay silent.
#include "platform/engine/components/audio.hpp"
#include "platform/engine/core/object.hpp"

namespace fpskit {

inline void play_own_sound(engine::SceneObject& object) {
  if (auto* sound = object.get_component<engine::AudioSource>()) sound->Play();
}

}  // namespace fpskit

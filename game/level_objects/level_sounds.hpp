#pragma once
// The level objects play the gameplay controller's sounds, and only while "Sound" reads 0.
#include "game/gameplay/GamePlay.hpp"
#include "game/saved_state/keys.hpp"
#include "game/saved_state/settings.hpp"
#include "platform/engine/core/runtime.hpp"

namespace level_objects {

inline bool sound_on() {
  return saved_state::setting_on(saved_state::key::kSound);
}
inline bool vibrate_on() {
  return saved_state::setting_on(saved_state::key::kVibrate);
}

// The controller of the loaded gameplay scene, or null (a level object tested on its own).
inline GamePlay* gameplay() {
  return GamePlay::Instance.get().get();
}

// One of the controller's audio sources; null when the controller or the source is missing.
inline engine::AudioSource* gameplay_sound(GamePlay::AudioRef GamePlay::Audio::*which) {
  GamePlay* gp = gameplay();
  return gp ? (gp->audio.*which).get() : nullptr;
}

// Plays whatever "Sound" reads.
inline void play(engine::AudioSource* source) {
  if (source) source->Play();
}

// Plays only while sound effects are on.
inline void play_if_sound_on(GamePlay::AudioRef GamePlay::Audio::*which) {
  if (sound_on()) play(gameplay_sound(which));
}

// The same, heard from `where`: a shared sound (one door sound for every door) moves to the
// object that makes it, so a source the scene places in the world comes from that door.
inline void play_if_sound_on_at(GamePlay::AudioRef GamePlay::Audio::*which, glm::vec3 where) {
  if (!sound_on()) return;
  if (engine::AudioSource* source = gameplay_sound(which)) {
    source->transform().set_position(where);
    source->Play();
  }
}

}  // namespace level_objects

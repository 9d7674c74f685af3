#pragma once
// The one toggle request shared by doors, cupboards and the morgue drawer: play the clip that
// matches the recorded state and its sound. The state itself changes only when the clip reports
// back, so the request never touches it.
#include "game/level_objects/level_sounds.hpp"
#include "platform/engine/components/animation.hpp"

namespace level_objects {

struct ToggleClips {
  const char* close_clip;
  const char* open_clip;
  bool log_lines;  // "Door Closed Successfully" / "Door Opened Successfully"
  GamePlay::AudioRef GamePlay::Audio::*close_sound;  // null: the object's own AudioSource, if any
  GamePlay::AudioRef GamePlay::Audio::*open_sound;
  bool sound_only_if_clip_started;  // doors: yes; the drawer sounds in any case
};

inline void toggle_request(engine::SceneObject& object, bool is_open, const ToggleClips& row) {
  if (row.log_lines)
    engine::Log::info(is_open ? "Door Closed Successfully" : "Door Opened Successfully");
  auto* animation = object.get_component<engine::Animation>();
  bool started = animation && animation->Play(is_open ? row.close_clip : row.open_clip);
  auto sound = is_open ? row.close_sound : row.open_sound;
  if (row.sound_only_if_clip_started && !started) return;
  if (sound)
    play_if_sound_on_at(sound, object.transform().position());
  else if (auto* own = object.get_component<engine::AudioSource>(); own && sound_on())
    own->Play();  // a cupboard has no controller sound; its scene may give it its own creak
}

}  // namespace level_objects

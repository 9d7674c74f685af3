#pragma once
// Small null-tolerant accessors the gameplay components use on their scene references: a
// reference the scene left unset changes nothing instead of stopping the whole step.
#include "platform/engine/components/audio.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/runtime.hpp"

namespace gameplay {

template <class T>
T* component_of(const engine::ObjectRef& ref) {
  engine::SceneObject* o = ref.get();
  return o ? o->get_component<T>() : nullptr;
}

inline void play(const engine::Handle<engine::AudioSource>& source) {
  if (auto* s = source.get()) s->Play();
}
inline void stop(const engine::Handle<engine::AudioSource>& source) {
  if (auto* s = source.get()) s->Stop();
}

// Settings keys store 0 for on; any other value counts as off before an effect.
inline bool setting_on(const char* key) {
  return engine::Prefs::get_int(key) == 0;
}

}  // namespace gameplay

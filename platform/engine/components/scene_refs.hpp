#pragma once
// The one failure idiom for scene references in game code: a reference the scene left unset (or
// whose target was destroyed) changes nothing and reads as absent, instead of stopping the whole
// step that uses it. Game code trusts its scene; the loader and the audit report unset references,
// so these helpers only keep a half-built scene (a test fixture, a panel missing one element)
// running the rest of a step.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/components/audio.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"

namespace engine {

inline void set_active(const ObjectRef& o, bool active) {
  if (SceneObject* obj = o.get()) obj->set_active(active);
}
inline bool is_active(const ObjectRef& o) {
  SceneObject* obj = o.get();
  return obj && obj->active_in_hierarchy();
}

// The object's component of type T, or null.
template <class T>
T* component_of(const ObjectRef& o) {
  SceneObject* obj = o.get();
  return obj ? obj->get_component<T>() : nullptr;
}

inline void play(const Handle<AudioSource>& s) {
  if (auto* source = s.get()) source->Play();
}
inline void stop(const Handle<AudioSource>& s) {
  if (auto* source = s.get()) source->Stop();
}
inline void set_mute(const Handle<AudioSource>& s, bool mute) {
  if (auto* source = s.get()) source->mute = mute;
}
// Lets an effect source stay audible while the listener is paused or silent (music off, sound on).
inline void ignore_listener(const Handle<AudioSource>& s) {
  if (auto* source = s.get()) {
    source->ignoreListenerPause = true;
    source->ignoreListenerVolume = true;
  }
}

inline void enable_image(const Handle<Image>& image, bool enabled) {
  if (auto* i = image.get()) i->set_enabled(enabled);
}
inline void enable_image(const ObjectRef& o, bool enabled) {
  if (auto* i = component_of<Image>(o)) i->set_enabled(enabled);
}

inline void set_interactable(const Handle<Button>& b, bool interactable) {
  if (auto* button = b.get()) button->interactable = interactable;
}
inline void set_interactable(const ObjectRef& o, bool interactable) {
  if (auto* button = component_of<Button>(o)) button->interactable = interactable;
}

inline void set_text(const Handle<Text>& t, const std::string& text) {
  if (auto* target = t.get()) target->text = text;
}

// The element at `index`, or an empty reference when the list has no such element: stored counts
// and shown indexes have no upper bound, and an index beyond a list is skipped.
template <class T>
T element(const std::vector<T>& list, long index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return T{};
  return list[static_cast<std::size_t>(index)];
}

}  // namespace engine

#pragma once
// Small helpers the menu screens share. Scene references are tested before use so that a
// screen missing one element (a test fixture, a half-built panel) still runs the rest of a step.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/ads/MobAdsNetwork.hpp"
#include "game/saved_state/keys.hpp"
#include "platform/engine/components/audio.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/components/ui.hpp"

namespace menus {

inline void show(const engine::ObjectRef& o, bool active) {
  engine::set_active(o, active);
}

inline void enable_image(const engine::Handle<engine::Image>& image, bool enabled) {
  if (auto* i = image.get()) i->set_enabled(enabled);
}

inline void enable_image(const engine::ObjectRef& o, bool enabled) {
  if (auto* obj = o.get())
    if (auto* i = obj->get_component<engine::Image>()) i->set_enabled(enabled);
}

inline engine::Button* button_of(const engine::ObjectRef& o) {
  auto* obj = o.get();
  return obj ? obj->get_component<engine::Button>() : nullptr;
}

inline void set_interactable(const engine::Handle<engine::Button>& b, bool interactable) {
  if (auto* button = b.get()) button->interactable = interactable;
}

inline void set_interactable(const engine::ObjectRef& o, bool interactable) {
  if (auto* button = button_of(o)) button->interactable = interactable;
}

inline void set_mute(const engine::Handle<engine::AudioSource>& s, bool mute) {
  if (auto* source = s.get()) source->mute = mute;
}

inline void play(const engine::Handle<engine::AudioSource>& s) {
  if (auto* source = s.get()) source->Play();
}

// Lets an effect source stay audible while the listener is paused or silent (music off, sound on).
inline void ignore_listener(const engine::Handle<engine::AudioSource>& s) {
  if (auto* source = s.get()) {
    source->ignoreListenerPause = true;
    source->ignoreListenerVolume = true;
  }
}

// The start-up appliers of the two screens with settings switches: each stored value 0 or 1 calls
// the screen's own switch operation; any other value leaves the switch as the scene built it.
template <class Screen>
void apply_stored_settings(Screen& screen) {
  namespace key = saved_state::key;
  const int sound = engine::Prefs::get_int(key::kSound);
  if (sound == 0)
    screen.SoundOn();
  else if (sound == 1)
    screen.SoundOff();
  const int vibrate = engine::Prefs::get_int(key::kVibrate);
  if (vibrate == 0)
    screen.VibrationOff();
  else if (vibrate == 1)
    screen.VibrationOn();
  const int music = engine::Prefs::get_int(key::kMusic);
  if (music == 0)
    screen.MusicOn();
  else if (music == 1)
    screen.MusicOff();
}

// The loading screen before a scene change, with the ad picture when an interstitial can be
// fetched. Returns whether the network is reachable.
inline bool show_loading_screen(const engine::ObjectRef& panel, const engine::ObjectRef& plain,
                                const engine::ObjectRef& with_ad) {
  const bool online = engine::Application::online();
  show(plain, !online);
  show(with_ad, online);
  show(panel, true);
  return online;
}

// The music switch of the menu screens. On: the listener unpaused at full volume and the track
// playing, and playing again on the next wake.
inline void start_music(const engine::Handle<engine::AudioSource>& music) {
  engine::Listener::set_paused(false);
  engine::Listener::set_volume(1.0f);
  if (auto* track = music.get()) {
    track->playOnAwake = true;
    track->set_enabled(true);
    track->Play();
  }
}

inline void stop_music(const engine::Handle<engine::AudioSource>& music) {
  if (auto* track = music.get()) {
    track->playOnAwake = false;
    track->set_enabled(false);
    track->Stop();
  }
}

// After the music is switched off, the screen's clicks stay heard with sound on and go silent
// with sound off; any other stored value leaves them.
inline void clicks_after_music_off(
    std::initializer_list<const engine::Handle<engine::AudioSource>*> clicks) {
  const int sound = engine::Prefs::get_int(saved_state::key::kSound);
  for (const auto* click : clicks) {
    if (sound == 0)
      ignore_listener(*click);
    else if (sound == 1)
      set_mute(*click, true);
  }
}

inline void set_text(const engine::Handle<engine::Text>& t, const std::string& text) {
  if (auto* target = t.get()) target->text = text;
}

// The element at `index`, or an empty reference when the list has no such element: stored counts
// and shown indexes have no upper bound, and an index beyond a list is skipped.
template <class T>
T element(const std::vector<T>& list, long index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return T{};
  return list[static_cast<std::size_t>(index)];
}

inline MobAdsNetwork* ads() {
  return MobAdsNetwork::instance.get().get();
}

// Asks the shared ad manager for a rewarded video. The callbacks reach `owner` only while it
// still exists (the video may end after its scene was left); with no manager at all there is no
// video, so `fail` runs at once.
template <class Owner>
void request_rewarded(Owner& owner, void (Owner::*success)(), void (Owner::*fail)()) {
  engine::Handle<Owner> self(&owner);
  MobAdsNetwork* manager = ads();
  if (!manager) {
    (owner.*fail)();
    return;
  }
  manager->ShowRewardedAd(
      [self, success] {
        if (Owner* o = self.get()) (o->*success)();
      },
      [self, fail] {
        if (Owner* o = self.get()) (o->*fail)();
      });
}

inline bool setting_is(const char* key, int value) {
  return engine::Prefs::get_int(key) == value;
}

}  // namespace menus

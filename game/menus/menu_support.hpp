#pragma once
// Steps the menu screens share: the stored settings at start-up, the loading screen, the music
// switch. Scene references go through the engine's null-tolerant helpers (scene_refs.hpp), ads
// through game/ads/ad_requests.hpp.
#include <initializer_list>

#include "game/ads/ad_requests.hpp"
#include "game/saved_state/keys.hpp"
#include "platform/engine/components/audio.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/runtime.hpp"

namespace menus {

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
  engine::set_active(plain, !online);
  engine::set_active(with_ad, online);
  engine::set_active(panel, true);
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
      engine::ignore_listener(*click);
    else if (sound == 1)
      engine::set_mute(*click, true);
  }
}

}  // namespace menus

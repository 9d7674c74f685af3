#pragma once
// Audio as the game sees it: sources that play, stop, mute and ignore the global listener, and
// the listener's pause and volume. No samples are mixed here; a frontend turns audible sources
// into sound. Every play and stop is traced with whether the source is audible at that moment.
#include <string>

#include "platform/engine/object.hpp"
#include "platform/engine/reflect.hpp"

namespace engine {

class AudioListener {
 public:
  bool pause = false;
  float volume = 1.0f;
};

class AudioSource : public Component {
 public:
  static constexpr const char* kTypeName = "AudioSource";
  AudioSource() : Component(Steps::None) {}
  // A copy keeps the settings and starts silent.
  AudioSource(const AudioSource& o)
      : Component(o), clip(o.clip), loop(o.loop), length(o.length), volume(o.volume), mute(o.mute),
        playOnAwake(o.playOnAwake), ignoreListenerPause(o.ignoreListenerPause),
        ignoreListenerVolume(o.ignoreListenerVolume) {}

  std::string clip;        // a name the frontend maps to a sound
  bool loop = false;
  float length = 1.0f;     // seconds a non-looping play lasts
  float volume = 1.0f;
  bool mute = false;
  bool playOnAwake = false;
  bool ignoreListenerPause = false;
  bool ignoreListenerVolume = false;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Heard right now: playing, on an active object, enabled, not muted, and not silenced by the
  // listener's pause or volume unless told to ignore them.
  bool audible() const;
  float position() const { return position_; }

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override { on_disable(); }
  // Advances playback by the frame's real time; paused sources do not advance.
  void tick(float real_dt);
  static void tick_all(float real_dt);
  static void describe(TypeBuilder<AudioSource>& t);

 private:
  bool playing_ = false;
  float position_ = 0.0f;
};

}  // namespace engine

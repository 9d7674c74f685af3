#pragma once
// Audio as the game sees it: sources that play, stop, mute and ignore the global listener, and
// the listener's pause and volume. No samples are mixed here; a frontend turns audible sources
// into sound (apps/presentation/sound/mixer.hpp). Every play and stop is traced with the clip's
// name and whether the source is audible at that moment. A source asked to play twice in one frame
// plays once.
#include <cstdint>
#include <string>

#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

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
      : Component(o),
        clip(o.clip),
        loop(o.loop),
        length(o.length),
        volume(o.volume),
        mute(o.mute),
        playOnAwake(o.playOnAwake),
        ignoreListenerPause(o.ignoreListenerPause),
        ignoreListenerVolume(o.ignoreListenerVolume),
        spatialBlend(o.spatialBlend),
        minDistance(o.minDistance),
        maxDistance(o.maxDistance) {}
  // Freed without a disable step (never created, on an object never active): still leaves the
  // list of playing sources.
  ~AudioSource() override;

  std::string clip;  // a name the frontend maps to a sound
  bool loop = false;
  float length = 1.0f;  // seconds a non-looping play lasts
  float volume = 1.0f;
  bool mute = false;
  bool playOnAwake = false;
  bool ignoreListenerPause = false;
  bool ignoreListenerVolume = false;
  // 0: heard the same everywhere (interface, music); 1: placed in the world, quieter with
  // distance from the listener and panned toward its side.
  float spatialBlend = 0.0f;
  float minDistance = 1.0f;   // full volume up to here
  float maxDistance = 25.0f;  // silent from here on

  // How the last play ended, so a mixer can let a clip ring out after the source's length ran out
  // but cut it when the game stopped it.
  enum class End { None, RanOut, Stopped };

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Heard right now: playing, on an active object, enabled, not muted, and not silenced by the
  // listener's pause or volume unless told to ignore them.
  bool audible() const;
  // Would be heard if it were playing: the same rules as audible() without the playing part.
  bool heard_when_playing() const;
  float position() const { return position_; }
  // Counts the plays that started; a new number is a new start from the beginning.
  std::uint32_t plays() const { return plays_; }
  End last_end() const { return last_end_; }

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
  std::uint32_t plays_ = 0;
  std::uint64_t started_frame_ = ~std::uint64_t{0};
  End last_end_ = End::None;
};

}  // namespace engine

/*
 * Keeps the current run's list of playing sources and moves each source between silent and
 * playing. A source joins the list in Play and leaves it in Stop, on_disable, its destructor or
 * the tick that reaches its length, so playing_ and membership of the list must change together.
 * tick_all drives the list with real time, while audible is worked out on demand from the settings
 * of the source and the listener.
 */
#include "platform/engine/components/audio.hpp"

#include <algorithm>
#include <vector>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/trace.hpp"

namespace engine {
namespace {
// The sources of the running engine that are playing; the engine ticks them every frame.
struct PlayingSounds {
  std::vector<AudioSource*> list;
};
std::vector<AudioSource*>& playing_sources() {
  return Engine::current().run_state<PlayingSounds>().list;
}

void trace_audio(const AudioSource& s, const char* op) {
  Engine::current().trace().emit(
      "audio",
      {{"source", s.object().path()}, {"clip", s.clip}, {"op", op}, {"audible", s.audible()}});
}
}  // namespace

AudioSource::~AudioSource() {
  // The list lives in the engine's run state, so it is touched only while there is an engine.
  if (playing_ && Engine::current_or_null()) std::erase(playing_sources(), this);
}

void AudioSource::Play() {
  // Two requests in one frame (a result screen and its sound setting both asking, a door's
  // handler reached twice) are one sound, not two starts on top of each other.
  const std::uint64_t frame = object().engine().frame();
  // A Stop in between clears playing_, so Play, Stop, Play within one frame does start again.
  if (playing_ && started_frame_ == frame) return;
  // A restart in a later frame finds the source already listed; a second entry would advance it
  // twice per tick.
  if (!playing_) playing_sources().push_back(this);
  playing_ = true;
  position_ = 0.0f;
  started_frame_ = frame;
  ++plays_;
  last_end_ = End::None;
  // Traced after playing_ is set because audible() reads it; a stop is traced after it is cleared
  // and so reports false.
  trace_audio(*this, "play");
}

void AudioSource::Stop() {
  bool was = playing_;
  if (playing_) std::erase(playing_sources(), this);
  playing_ = false;
  position_ = 0.0f;
  // Stopping a silent source leaves last_end_ alone, so an earlier RanOut is not turned into
  // Stopped.
  if (was) {
    last_end_ = End::Stopped;
    trace_audio(*this, "stop");
  }
}

bool AudioSource::audible() const {
  return playing_ && heard_when_playing();
}

bool AudioSource::heard_when_playing() const {
  if (!is_active_and_enabled() || mute || volume <= 0.0f) return false;
  const AudioListener& l = object().engine().listener();
  if (l.pause && !ignoreListenerPause) return false;
  if (l.volume <= 0.0f && !ignoreListenerVolume) return false;
  return true;
}

void AudioSource::on_enable() {
  if (playOnAwake) Play();
}

void AudioSource::on_disable() {
  if (playing_) {
    std::erase(playing_sources(), this);
    playing_ = false;
    last_end_ = End::Stopped;
  }
}

void AudioSource::tick(float real_dt) {
  const AudioListener& l = object().engine().listener();
  if (l.pause && !ignoreListenerPause) return;
  position_ += real_dt;
  // With length 1.0 and steps of 0.4 the third tick reaches 1.2 and ends the play. A looping
  // source skips this, and its position_ grows past length without wrapping.
  if (!loop && position_ >= length) {
    playing_ = false;
    position_ = 0.0f;
    last_end_ = End::RanOut;
    std::erase(playing_sources(), this);
  }
}

void AudioSource::tick_all(float real_dt) {
  // A copy, because tick erases a source that ran out from the real list during this loop.
  auto list = playing_sources();
  for (auto* s : list) s->tick(real_dt);
}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("length", &AudioSource::length)
      .field("volume", &AudioSource::volume)
      .field("mute", &AudioSource::mute)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
      .field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance);
  t.op("Play", &AudioSource::Play).op("Stop", &AudioSource::Stop);
}

}  // namespace engine

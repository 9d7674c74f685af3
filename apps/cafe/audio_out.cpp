/*
 * Turns the engine's playing audio sources into synthesized mono tones on the default SDL device.
 * Each update gathers the audible sources as voices, gives each a start number that changes when
 * its source begins again, and hands the list to the synth under a mutex. SDL's audio thread pulls
 * samples through the callback, and render sums the voices while carrying their elapsed time from
 * buffer to buffer. The voice key ties a source, its start number and its elapsed time together
 * across these steps.
 */
#include "apps/cafe/audio_out.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/audio.hpp"

namespace cafe_app {
namespace {

constexpr double kTau = 6.283185307179586;

}  // namespace

// The component's slot keeps two sources on one object apart: index 3, generation 2, slot 1 gives
// (3 << 40) ^ (2 << 8) ^ 1. The slot has the low 8 bits to itself, enough for 256 components.
std::uint64_t voice_key(const engine::AudioSource& source) {
  const engine::ObjectId id = engine::id_of(source.object());
  std::uint64_t slot = 0;
  const auto& comps = source.object().components();
  for (std::size_t i = 0; i < comps.size(); ++i)
    if (comps[i].get() == &source) slot = i;
  return (static_cast<std::uint64_t>(id.index) << 40) ^
         (static_cast<std::uint64_t>(id.generation) << 8) ^ slot;
}

namespace {

// A pitch per clip name, on a pentatonic scale so overlapping sounds stay pleasant.
float pitch_of(const std::string& clip) {
  static const float scale[] = {261.6f, 293.7f, 329.6f, 392.0f, 440.0f,
                                523.3f, 587.3f, 659.3f, 784.0f};
  const std::size_t h = std::hash<std::string>{}(clip);
  return scale[h % (sizeof(scale) / sizeof(scale[0]))];
}

}  // namespace

std::vector<Voice> audible_voices(const engine::Engine& engine) {
  std::vector<Voice> out;
  const engine::AudioListener& listener = const_cast<engine::Engine&>(engine).listener();
  engine.for_each_object([&](engine::SceneObject& o) {
    if (!o.active_in_hierarchy()) return;
    for (const auto& c : o.components()) {
      const auto* s = dynamic_cast<const engine::AudioSource*>(c.get());
      if (!s || !s->audible()) continue;
      Voice v;
      v.key = voice_key(*s);
      v.frequency = pitch_of(s->clip.empty() ? o.name() : s->clip);
      v.gain = std::clamp(s->volume, 0.0f, 1.0f) *
               (s->ignoreListenerVolume ? 1.0f : std::clamp(listener.volume, 0.0f, 1.0f));
      // The lower bound also keeps the length above zero, which render divides by.
      v.length = std::clamp(s->length, 0.05f, 0.6f);
      v.music = s->loop;
      if (v.gain > 0.0f) out.push_back(v);
    }
  });
  return out;
}

void Synth::set_voices(std::vector<Voice> voices) {
  std::lock_guard lock(mutex_);
  voices_ = std::move(voices);
}

void Synth::render(float* out, int samples) {
  std::lock_guard lock(mutex_);
  std::fill(out, out + samples, 0.0f);
  const double dt = 1.0 / rate_;
  std::map<std::uint64_t, State> next;
  for (const Voice& v : voices_) {
    State s = states_.count(v.key) ? states_[v.key] : State{};
    // A changed start number rewinds the voice to time zero; an unchanged one continues where the
    // last buffer ended.
    if (s.start != v.start) s = State{v.start, 0.0};
    for (int i = 0; i < samples; ++i) {
      const double t = s.t + i * dt;
      double sample = 0.0;
      if (v.music) {
        // Four notes a bar, each a soft sine swell: a quiet loop under the game.
        static const double steps[] = {1.0, 1.25, 1.5, 1.25};
        // At t = 1.3 the beat is 2.6: note 2, six tenths of the way through its swell.
        const double beat = std::fmod(t, 2.0) / 0.5;
        const int note = static_cast<int>(beat) % 4;
        const double within = beat - std::floor(beat);
        const double env = std::sin(within * 3.14159265) * 0.9 + 0.1;
        sample = 0.06 * env * std::sin(kTau * v.frequency * 0.5 * steps[note] * t);
      } else if (t < v.length) {
        // The 5 ms ramp avoids a click at the onset, and the decay has fallen to e^-5, under 1%,
        // when the tone is cut off.
        const double env = std::min(1.0, t / 0.005) * std::exp(-5.0 * t / v.length);
        sample = 0.18 * env *
                 (std::sin(kTau * v.frequency * t) + 0.3 * std::sin(kTau * v.frequency * 2.0 * t));
      }
      out[i] += static_cast<float>(sample * v.gain);
    }
    s.t += samples * dt;
    next[v.key] = s;
  }
  // Voices that left the list lose their state here, so the map does not grow.
  states_ = std::move(next);
  for (int i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

AudioOut::AudioOut() {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &AudioOut::callback;
  want.userdata = this;
  // With no changes allowed, SDL converts for the hardware itself, so the callback can count on
  // mono floats at 44100 Hz.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

AudioOut::~AudioOut() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void AudioOut::callback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<AudioOut*>(self)->synth_.render(reinterpret_cast<float*>(stream),
                                              bytes / static_cast<int>(sizeof(float)));
}

void AudioOut::update(const engine::Engine& engine) {
  std::vector<Voice> voices = audible_voices(engine);
  // Built afresh each time, so a source that stopped is forgotten and gets a new number when it
  // plays again. Muted sources that still play keep theirs.
  std::map<std::uint64_t, Seen> seen;
  engine.for_each_object([&](engine::SceneObject& o) {
    for (const auto& c : o.components())
      if (const auto* s = dynamic_cast<const engine::AudioSource*>(c.get()); s && s->isPlaying()) {
        const std::uint64_t key = voice_key(*s);
        auto it = seen_.find(key);
        Seen now{s->position(), 0};
        // A play position that went back means the source was started again.
        now.start = (it == seen_.end() || s->position() < it->second.position) ? next_start_++
                                                                               : it->second.start;
        seen[key] = now;
      }
  });
  seen_ = std::move(seen);
  for (Voice& v : voices) v.start = seen_.count(v.key) ? seen_[v.key].start : 0;
  synth_.set_voices(std::move(voices));
}

}  // namespace cafe_app

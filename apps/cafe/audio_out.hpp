#pragma once
// Sound through SDL audio: every audible audio source plays a short synthesized tone, music
// tracks (looping sources) a soft loop. What is heard follows engine::AudioSource::audible(), so
// mute, enabled, the listener's pause and volume and the ignore-listener flags all count.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/audio.hpp"
#include "platform/engine/engine.hpp"

namespace cafe_app {

struct Voice {
  std::uint64_t key = 0;     // which source
  std::uint32_t start = 0;   // changes when the source starts again from the beginning
  float frequency = 440.0f;  // base pitch, from the clip's name
  float gain = 0.0f;         // 0..1: source volume times listener volume unless ignored
  float length = 0.6f;       // seconds a tone lasts
  bool music = false;        // a looping track
};

// Which source a voice belongs to.
std::uint64_t voice_key(const engine::AudioSource& source);

// The voices the running scene asks for now: one per audible source.
std::vector<Voice> audible_voices(const engine::Engine& engine);

// Mixes voices into mono samples (the audio callback's work, kept apart so it can be tested).
class Synth {
 public:
  explicit Synth(int sample_rate) : rate_(sample_rate) {}
  void set_voices(std::vector<Voice> voices);
  void render(float* out, int samples);

 private:
  struct State {
    std::uint32_t start = 0;
    double t = 0.0;
  };
  int rate_;
  std::mutex mutex_;
  std::vector<Voice> voices_;
  std::map<std::uint64_t, State> states_;
};

class AudioOut {
 public:
  AudioOut();  // opens the default device; stays silent when there is none
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;
  void update(const engine::Engine& engine);
  bool open() const { return device_ != 0; }

 private:
  static void callback(void* self, std::uint8_t* stream, int bytes);
  std::uint32_t device_ = 0;
  Synth synth_{44100};
  // Which sources were playing and where, so a new Play() restarts the tone.
  struct Seen {
    float position = 0.0f;
    std::uint32_t start = 0;
  };
  std::map<std::uint64_t, Seen> seen_;
  std::uint32_t next_start_ = 1;
};

}  // namespace cafe_app

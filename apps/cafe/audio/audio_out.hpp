#pragma once
// Sound for the window: the engine's audio sources become the mixer's requests every frame,
// and the mixer feeds the SDL audio device or a WAV recording. What is heard follows
// engine::AudioSource's rules (mute, enabled, the listener's pause and volume, the
// ignore-listener flags); world sources are placed against the camera the player looks through.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "apps/presentation/sound/mixer.hpp"
#include "apps/presentation/sound/sound_bank.hpp"
#include "platform/engine/components/audio.hpp"
#include "platform/engine/core/engine.hpp"

namespace cafe_app {

// Which source a voice belongs to.
std::uint64_t voice_key(const engine::AudioSource& source);

// The ears: the first-person player's eye, unless a camera with a higher depth is on (a
// cutscene); without a player, the enabled camera with the highest depth.
ListenerPose listener_pose(const engine::Engine& engine);

struct HeardScene {
  std::vector<SoundRequest> sounds;
  std::vector<MusicRequest> music;
};

// What the running scenes ask to hear now. Sources whose clip the bank lacks are left out.
HeardScene heard_scene(const engine::Engine& engine, const SoundBank& bank,
                       const ListenerPose& listener);

// Writes 16-bit stereo PCM; the header's sizes are filled in when it closes.
class WavRecorder {
 public:
  WavRecorder(const std::filesystem::path& file, int rate);
  ~WavRecorder();
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;
  bool open() const { return file_ != nullptr; }
  void write(const float* stereo, int frames);

 private:
  std::FILE* file_ = nullptr;
  std::uint32_t frames_ = 0;
  int rate_ = 0;
};

class AudioOut {
 public:
  static constexpr int kRate = 44100;
  struct Options {
    bool device = true;            // play through the default audio device
    std::filesystem::path record;  // also: mix each engine step into this WAV file
  };
  // Loads the clips of `content` (its sounds.json). Stays silent without a device.
  AudioOut(const std::filesystem::path& content, Options options);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // After each engine step of `real_dt` seconds: hands the mixer what is heard now, and records
  // that step's samples.
  void update(const engine::Engine& engine, double real_dt);
  bool open() const { return device_ != 0; }
  bool recording() const { return recorder_ && recorder_->open(); }
  const SoundBank& bank() const { return bank_; }
  const Mixer& mixer() const { return mixer_; }

 private:
  static void callback(void* self, std::uint8_t* stream, int bytes);
  SoundBank bank_{kRate};
  Mixer mixer_{kRate};
  std::uint32_t device_ = 0;
  std::unique_ptr<WavRecorder> recorder_;
  double record_carry_ = 0.0;  // a step's fraction of a sample, kept for the next
  std::vector<float> record_buffer_;
};

}  // namespace cafe_app

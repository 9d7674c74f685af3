#pragma once
// Mixes many effect voices and cross-faded music into stereo samples. It knows nothing of the
// engine: each frame the game's side hands it what should be heard now (SoundRequest,
// MusicRequest), and the audio callback, or a recording, pulls samples. Gains glide over one
// block so starts, stops and moving sources do not click.
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "apps/presentation/sound/sound_bank.hpp"

namespace cafe_app {

class VorbisStream;

// Left and right gains. A source straight ahead gets the same as an interface sound.
struct Placement {
  float left = 0.70710678f;
  float right = 0.70710678f;
};

// Where the ears are: the camera the player looks through.
struct ListenerPose {
  glm::vec3 position{0.0f};
  glm::vec3 right{1.0f, 0.0f, 0.0f};
};

// A source at `source` as heard from `listener`: full volume within `min_distance`, falling as
// min/d beyond it and gone at `max_distance`; panned by its side with equal power.
// `spatial_blend` 0 ignores the position (interface, music), 1 places it fully.
Placement place(glm::vec3 source, const ListenerPose& listener, float spatial_blend,
                float min_distance, float max_distance);

struct SoundRequest {
  enum class State {
    Playing,  // heard now
    RanOut,   // the source's play time is over: a started clip may ring out to its end
    Cut,      // stopped, muted, paused or disabled: silent at once
  };
  std::uint64_t key = 0;   // which source
  std::uint32_t play = 0;  // which of its plays; a new number starts the clip again
  const Clip* clip = nullptr;
  float gain = 1.0f;  // the source's volume and the listener's, not yet the placement
  Placement placement;
  bool loop = false;
  State state = State::Playing;
};

struct MusicRequest {
  const Clip* clip = nullptr;
  float gain = 1.0f;
};

class Mixer {
 public:
  static constexpr float kMusicFadeSeconds = 1.5f;
  explicit Mixer(int rate);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // What should be heard from now on. A request whose key is missing belongs to a source that is
  // gone: a one-shot rings out, a loop fades. Music not requested fades out while the requested
  // track fades in.
  void set(const std::vector<SoundRequest>& sounds, const std::vector<MusicRequest>& music);
  // Adds nothing but mixes: writes `frames` interleaved stereo frames.
  void render(float* stereo, int frames);

  int rate() const { return rate_; }
  std::size_t voices() const;
  // The music tracks being heard or fading, by clip name, with their current fade (0..1).
  std::map<std::string, float> music_fades() const;

 private:
  struct Voice {
    std::uint32_t play = 0;
    const Clip* clip = nullptr;
    std::size_t cursor = 0;
    Placement now, target;
    bool loop = false;
    bool ending = false;  // fades to silence and goes
  };
  struct Track;
  void render_voices(float* stereo, int frames);
  void render_music(float* stereo, int frames);

  int rate_;
  mutable std::mutex mutex_;
  std::map<std::uint64_t, Voice> voices_;
  std::map<std::uint64_t, std::uint32_t> finished_;  // the play each source's clip last ended
  std::map<std::string, std::unique_ptr<Track>> music_;
};

}  // namespace cafe_app

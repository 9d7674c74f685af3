/*
 * Turns the latest list of wanted sounds and music into clamped stereo blocks. set() records
 * target gains and end marks in voices_ and music_; render() moves the actual gains towards them
 * while adding samples, then drops what has ended. Both hold mutex_, so they can be called from
 * different threads. Voices keep raw Clip pointers, so a clip must outlive the voices that play
 * it. finished_ carries word from render() back to set() that a one-shot has played out.
 */
#include "apps/presentation/sound/mixer.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "apps/presentation/sound/vorbis.hpp"

namespace cafe_app {

Placement place(glm::vec3 source, const ListenerPose& listener, float spatial_blend,
                float min_distance, float max_distance) {
  const float blend = std::clamp(spatial_blend, 0.0f, 1.0f);
  const glm::vec3 to = source - listener.position;
  const float d = glm::length(to);
  const float near = std::max(min_distance, 0.01f);
  const float far = std::max(max_distance, near);
  float attenuation = 1.0f;
  // With near 1 and far 10, a source at 5 gets 1/5 = 0.2, while one at 9 gets 1/9 * (1 / 2.5),
  // about 0.044.
  if (d >= far)
    attenuation = 0.0f;
  else if (d > near)
    // Inverse distance, eased to nothing over the last quarter before the far limit.
    attenuation = (near / d) * std::clamp((far - d) / (0.25f * far), 0.0f, 1.0f);
  float side = 0.0f;
  // A source on top of the listener, or a zero right vector, has no direction to normalise and
  // stays centred.
  if (d > 1e-4f && glm::length(listener.right) > 1e-4f)
    side = std::clamp(glm::dot(to / d, glm::normalize(listener.right)), -1.0f, 1.0f);
  const float pan = blend * side;
  const float gain = (1.0f - blend) + blend * attenuation;
  // Squared cosine and sine add up to 1, so panning keeps the power constant; pan 0 gives 0.707 on
  // both sides, the default Placement.
  const float angle = (pan + 1.0f) * 0.78539816f;  // 0 (left) .. pi/2 (right)
  return {gain * std::cos(angle), gain * std::sin(angle)};
}

// A music track being streamed: its decoder, where it is between two decoded frames (the track's
// rate need not be the mixer's), and its fade.
struct Mixer::Track {
  explicit Track(const Clip& c) : clip(&c), stream(c.stream) {}
  const Clip* clip;
  VorbisStream stream;
  float fade = 0.0f;
  float target = 0.0f;
  std::vector<float> chunk;
  std::size_t next = 0;  // next unread frame in chunk
  float a[2] = {0, 0}, b[2] = {0, 0};
  double frac = 1.0;  // 1: a new frame is needed before the first output
  bool primed = false;

  // Shifts the frame pair by one, so a and b are neighbours in the track, and decodes another 2048
  // frames when the chunk is used up. A stream that yields nothing leaves silence in b.
  void advance() {
    a[0] = b[0];
    a[1] = b[1];
    if (next * 2 >= chunk.size()) {
      chunk.assign(2 * 2048, 0.0f);
      chunk.resize(2 * static_cast<std::size_t>(stream.read_looped(chunk.data(), 2048)));
      next = 0;
      if (chunk.empty()) {
        b[0] = b[1] = 0.0f;
        return;
      }
    }
    b[0] = chunk[2 * next];
    b[1] = chunk[2 * next + 1];
    ++next;
  }
};

Mixer::Mixer(int rate) : rate_(rate) {}
// Defined here, where Track is complete, because the header only declares it and the map's
// unique_ptr must delete it.
Mixer::~Mixer() = default;

void Mixer::set(const std::vector<SoundRequest>& sounds, const std::vector<MusicRequest>& music) {
  std::lock_guard lock(mutex_);
  std::set<std::uint64_t> seen;
  for (const SoundRequest& r : sounds) {
    if (!r.clip || r.clip->samples.empty()) continue;
    seen.insert(r.key);
    auto it = voices_.find(r.key);
    const float g = std::max(r.gain, 0.0f) * r.clip->volume;
    const Placement target{g * r.placement.left, g * r.placement.right};
    switch (r.state) {
      case SoundRequest::State::Playing:
        if (it == voices_.end()) {
          // A clip shorter than the source's play time has ended: it plays once per start.
          auto f = finished_.find(r.key);
          if (f != finished_.end() && f->second == r.play) break;
        }
        // Replacing the whole voice puts the cursor back to 0, so a new play number restarts a
        // clip that is still sounding.
        if (it == voices_.end() || it->second.play != r.play || it->second.clip != r.clip) {
          Voice v;
          v.play = r.play;
          v.clip = r.clip;
          // A fresh start comes in at its level at once; a steady one only glides.
          v.now = target;
          voices_[r.key] = v;
          it = voices_.find(r.key);
        }
        it->second.target = target;
        it->second.loop = r.loop;
        // Revives a voice marked by an earlier call if no block has been rendered since.
        it->second.ending = false;
        break;
      case SoundRequest::State::RanOut:
        // A one-shot of the same play is left alone to reach its end; a loop would never get
        // there, and a voice from an older play is obsolete.
        if (it != voices_.end() && (it->second.loop || it->second.play != r.play))
          it->second.ending = true;
        break;
      case SoundRequest::State::Cut:
        if (it != voices_.end()) it->second.ending = true;
        break;
    }
  }
  for (auto& [key, v] : voices_)
    if (!seen.count(key) && v.loop) v.ending = true;
  // Keeps the record from growing with sources that are gone; a key that comes back may then play
  // any number again.
  std::erase_if(finished_, [&](const auto& f) { return !seen.count(f.first); });

  // Every track is first sent to silence, then the requested ones are raised again, so the rest
  // fade out.
  for (auto& [name, track] : music_) track->target = 0.0f;
  for (const MusicRequest& m : music) {
    if (!m.clip || !m.clip->stream) continue;
    auto& track = music_[m.clip->name];
    if (!track) track = std::make_unique<Track>(*m.clip);
    // Requests for the same clip name share one track and the loudest wins: 0.4 and 0.7 give 0.7,
    // not 1.1.
    track->target = std::max(track->target, std::max(m.gain, 0.0f) * m.clip->volume);
  }
}

void Mixer::render(float* stereo, int frames) {
  std::fill(stereo, stereo + 2 * frames, 0.0f);
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  render_voices(stereo, frames);
  render_music(stereo, frames);
  for (int i = 0; i < 2 * frames; ++i) stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
}

// Expects mutex_ to be held by render(), as does render_music().
void Mixer::render_voices(float* stereo, int frames) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    const Placement to = v.ending ? Placement{0.0f, 0.0f} : v.target;
    const std::vector<float>& s = v.clip->samples;
    bool done = false;
    for (int i = 0; i < frames; ++i) {
      // Checked before reading, so a one-shot that ends exactly with a block is removed in the
      // next one.
      if (v.cursor >= s.size()) {
        if (!v.loop) {
          done = true;
          break;
        }
        v.cursor = 0;
      }
      // Runs from 1/frames to 1, so the last sample sits exactly at the new gain and the next
      // block continues from there without a step.
      const float t = static_cast<float>(i + 1) / static_cast<float>(frames);
      const float l = v.now.left + (to.left - v.now.left) * t;
      const float r = v.now.right + (to.right - v.now.right) * t;
      const float x = s[v.cursor++];
      stereo[2 * i] += x * l;
      stereo[2 * i + 1] += x * r;
    }
    v.now = to;
    if (done) finished_[it->first] = v.play;
    // An ending voice has reached zero gain by the end of this block, so removing it makes no
    // click.
    if (done || v.ending)
      it = voices_.erase(it);
    else
      ++it;
  }
}

void Mixer::render_music(float* stereo, int frames) {
  // The change per output frame for a full 0 to 1 fade; a target of 0.5 is reached in half of
  // kMusicFadeSeconds.
  const float step = 1.0f / (kMusicFadeSeconds * static_cast<float>(rate_));
  for (auto it = music_.begin(); it != music_.end();) {
    Track& t = *it->second;
    if (!t.stream.valid()) {
      it = music_.erase(it);
      continue;
    }
    // Track frames per output frame: 44100 into 48000 gives 0.91875.
    const double ratio = static_cast<double>(t.stream.rate()) / rate_;
    for (int i = 0; i < frames; ++i) {
      if (t.fade < t.target)
        t.fade = std::min(t.target, t.fade + step);
      else if (t.fade > t.target)
        t.fade = std::max(t.target, t.fade - step);
      // The first call brings the opening frame into b, the second moves it to a and loads its
      // successor, so playback starts on the first frame.
      if (!t.primed) {
        t.advance();
        t.advance();
        t.frac = 0.0;
        t.primed = true;
      }
      const float f = static_cast<float>(t.frac);
      stereo[2 * i] += t.fade * (t.a[0] + (t.b[0] - t.a[0]) * f);
      stereo[2 * i + 1] += t.fade * (t.a[1] + (t.b[1] - t.a[1]) * f);
      t.frac += ratio;
      // A loop, since a track at twice the mixer's rate has to move on two frames per output
      // frame.
      while (t.frac >= 1.0) {
        t.advance();
        t.frac -= 1.0;
      }
    }
    // A track faded out starts from its beginning when it is asked for again.
    if (t.fade <= 0.0f && t.target <= 0.0f)
      it = music_.erase(it);
    else
      ++it;
  }
}

std::size_t Mixer::voices() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

std::map<std::string, float> Mixer::music_fades() const {
  std::lock_guard lock(mutex_);
  std::map<std::string, float> out;
  for (const auto& [name, t] : music_) out[name] = t->fade;
  return out;
}

}  // namespace cafe_app

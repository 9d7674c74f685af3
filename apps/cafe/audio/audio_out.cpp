/*
 * Turns the engine's audio sources into sound, sent to an SDL device or a WAV file. On each update
 * the scene is read afresh: the listener's pose is chosen, each source that has played becomes a
 * request or a music entry, and the mixer receives the whole set. The mixer is then pulled by
 * SDL's callback, or by update itself when recording. The device and the recorder never pull it in
 * the same run.
 */
#include "apps/cafe/audio/audio_out.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/engine/components/rendering.hpp"
#include "platform/fpskit/first_person_player.hpp"

namespace cafe_app {

// Names one source from one update to the next. The slot starts at bit 0, the generation at bit 8
// and the index at bit 40: index 1, generation 2, slot 3 gives 2^40 + 512 + 3. Adding or removing
// a component ahead of the source changes its slot, and so its key.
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

bool within(const engine::SceneObject& o, const engine::SceneObject* root) {
  for (const engine::SceneObject* p = &o; p; p = p->parent())
    if (p == root) return true;
  return false;
}

ListenerPose pose_of(const engine::SceneObject& o) {
  return {o.transform().position(), o.transform().right()};
}

}  // namespace

// Picks whose ears are used: the active player's view, unless an enabled camera outside the player
// has a strictly greater depth. With the eye at depth 0, another camera at 0 loses and one at 1
// wins. Cameras under the player are skipped, since the eye already stands for them. With neither
// eye nor camera, the pose is the default one.
ListenerPose listener_pose(const engine::Engine& engine) {
  const engine::SceneObject* player_root = nullptr;
  const engine::SceneObject* eye = nullptr;
  int eye_depth = 0;
  if (auto* player = fpskit::FirstPersonPlayer::find();
      player && player->object().active_in_hierarchy()) {
    player_root = &player->object();
    eye = player->view.get() ? player->view.get() : player_root;
    if (auto* cam = eye->get_component<engine::Camera>()) eye_depth = cam->depth;
  }
  const engine::Camera* best = nullptr;
  engine.for_each_object([&](engine::SceneObject& o) {
    if (!o.active_in_hierarchy() || (player_root && within(o, player_root))) return;
    if (auto* cam = o.get_component<engine::Camera>(); cam && cam->enabled())
      if (!best || cam->depth > best->depth) best = cam;
  });
  if (eye && (!best || best->depth <= eye_depth)) return pose_of(*eye);
  if (best) return pose_of(best->object());
  return {};
}

HeardScene heard_scene(const engine::Engine& engine, const SoundBank& bank,
                       const ListenerPose& listener) {
  HeardScene out;
  const engine::AudioListener& ears = const_cast<engine::Engine&>(engine).listener();
  using State = SoundRequest::State;
  engine.for_each_object([&](engine::SceneObject& o) {
    for (const auto& c : o.components()) {
      const auto* s = dynamic_cast<const engine::AudioSource*>(c.get());
      if (!s || s->plays() == 0) continue;
      const Clip* clip = bank.find(s->clip);
      if (!clip) continue;
      const float gain = std::clamp(s->volume, 0.0f, 1.0f) *
                         (s->ignoreListenerVolume ? 1.0f : std::clamp(ears.volume, 0.0f, 1.0f));
      if (clip->music) {
        // Music that is silent or not audible is left out, while other sounds below are listed
        // even at zero gain or after they stop, with a state saying why.
        if (s->audible() && gain > 0.0f) out.music.push_back({clip, gain});
        continue;
      }
      SoundRequest r;
      r.key = voice_key(*s);
      r.play = s->plays();
      r.clip = clip;
      r.gain = gain;
      r.loop = s->loop;
      r.placement = place(o.transform().position(), listener, s->spatialBlend, s->minDistance,
                          s->maxDistance);
      // A stopped source counts as RanOut only if its clip reached the end and it was heard while
      // playing; a stop by any other way, or a playing source that is not audible, is Cut.
      if (s->isPlaying())
        r.state = s->audible() ? State::Playing : State::Cut;
      else
        r.state = s->last_end() == engine::AudioSource::End::RanOut && s->heard_when_playing()
                      ? State::RanOut
                      : State::Cut;
      out.sounds.push_back(r);
    }
  });
  return out;
}

namespace {

// Bytes are written lowest first, as WAV requires, whatever the machine's own order.
void put_u32(std::FILE* f, std::uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

void put_u16(std::FILE* f, std::uint16_t v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

void write_header(std::FILE* f, int rate, std::uint32_t frames) {
  // A frame is two 16-bit samples, 4 bytes. The RIFF size leaves out its own first 8 bytes of the
  // 44-byte header: 1000 frames give 4000 bytes of data and a RIFF size of 4036.
  const std::uint32_t data = frames * 4;
  std::fwrite("RIFF", 1, 4, f);
  put_u32(f, 36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put_u32(f, 16);
  put_u16(f, 1);  // PCM
  put_u16(f, 2);
  put_u32(f, static_cast<std::uint32_t>(rate));
  put_u32(f, static_cast<std::uint32_t>(rate) * 4);
  put_u16(f, 4);
  put_u16(f, 16);
  std::fwrite("data", 1, 4, f);
  put_u32(f, data);
}

}  // namespace

WavRecorder::WavRecorder(const std::filesystem::path& file, int rate) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  file_ = std::fopen(file.string().c_str(), "wb");
  // The length is not known yet, so this header holds zero frames and reserves the space; the
  // destructor writes the real one over it.
  if (file_) write_header(file_, rate, 0);
  rate_ = rate;
}

WavRecorder::~WavRecorder() {
  if (!file_) return;
  std::fseek(file_, 0, SEEK_SET);
  write_header(file_, rate_, frames_);
  std::fclose(file_);
}

void WavRecorder::write(const float* stereo, int frames) {
  if (!file_ || frames <= 0) return;
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames) * 2);
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(stereo[i], -1.0f, 1.0f) * 32767.0f));
  // The file is little-endian, as are the machines the game runs on.
  std::fwrite(pcm.data(), sizeof(std::int16_t), pcm.size(), file_);
  frames_ += static_cast<std::uint32_t>(frames);
}

AudioOut::AudioOut(const std::filesystem::path& content, Options options) {
  bank_.load_folder(content);
  for (const auto& problem : bank_.problems()) std::cerr << "cafe: sound " << problem << "\n";
  if (!options.record.empty()) {
    recorder_ = std::make_unique<WavRecorder>(options.record, kRate);
    if (!recorder_->open()) std::cerr << "cafe: cannot record to " << options.record << "\n";
  }
  // A recording is mixed step by step in game time; the device would pull the same mixer
  // at its own pace, so a recording run leaves it closed.
  if (!options.device || recording()) return;
  // If the audio system or the device cannot be opened, device_ stays 0 and the game runs on
  // without sound.
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioOut::callback;
  want.userdata = this;
  // With no allowed changes, SDL converts to the hardware's format itself, so the callback can
  // count on stereo floats. Devices open paused, hence the unpause.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

AudioOut::~AudioOut() {
  // Closing stops the callback, which uses mixer_ through this object, before the members are
  // destroyed.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void AudioOut::callback(void* self, std::uint8_t* stream, int bytes) {
  // SDL calls this on its own audio thread and counts in bytes; a stereo float frame takes 8, so
  // 8192 bytes are 1024 frames.
  static_cast<AudioOut*>(self)->mixer_.render(reinterpret_cast<float*>(stream),
                                              bytes / static_cast<int>(2 * sizeof(float)));
}

void AudioOut::update(const engine::Engine& engine, double real_dt) {
  HeardScene heard = heard_scene(engine, bank_, listener_pose(engine));
  mixer_.set(heard.sounds, heard.music);
  if (!recording()) return;
  // The fraction of a frame is carried over so the recording does not drift: 735.6 frames due
  // writes 735 and leaves 0.6 for the next update. A negative step counts as zero.
  record_carry_ += std::max(real_dt, 0.0) * kRate;
  const int frames = static_cast<int>(record_carry_);
  record_carry_ -= frames;
  record_buffer_.resize(static_cast<std::size_t>(frames) * 2);
  mixer_.render(record_buffer_.data(), frames);
  recorder_->write(record_buffer_.data(), frames);
}

}  // namespace cafe_app

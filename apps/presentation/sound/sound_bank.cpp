/*
 * Fills a name-to-Clip map from a JSON catalogue. load_folder() finds and parses the catalogue and
 * hands it to load(), which synthesises or decodes effects into mono samples at the bank's rate
 * and keeps music as shared compressed bytes. A clip that fails adds a line to problems_ and is
 * skipped, so one bad entry does not stop the others. find() hands out pointers into the map,
 * which are good only while the bank lives.
 */
#include "apps/presentation/sound/sound_bank.hpp"

#include <cmath>
#include <fstream>
#include <iterator>

#include "apps/presentation/sound/synth_clips.hpp"
#include "apps/presentation/sound/vorbis.hpp"
#include "platform/engine/core/regular_files.hpp"
#include "platform/engine/data/json_limits.hpp"

namespace cafe_app {

using nlohmann::json;

// Averages the channels of each frame, then interpolates between neighbouring mono frames. Samples
// left over after the last whole frame are ignored, and a non-positive channel count or rate gives
// an empty result.
std::vector<float> mono_at_rate(const std::vector<float>& interleaved, int channels, int from,
                                int to) {
  if (channels <= 0 || from <= 0 || to <= 0) return {};
  const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  std::vector<float> mono(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) sum += interleaved[f * channels + c];
    mono[f] = sum / static_cast<float>(channels);
  }
  // A single frame has no neighbour to interpolate towards, so it is returned as it is.
  if (from == to || frames < 2) return mono;
  const double step = static_cast<double>(from) / to;
  // Counts the output positions that fall on or before the last input frame: 5 frames from rate 2
  // to rate 4 have step 0.5 and give floor(4 / 0.5) + 1 = 9.
  std::vector<float> out(static_cast<std::size_t>(std::floor((frames - 1) / step)) + 1);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double at = i * step;
    const std::size_t k = static_cast<std::size_t>(at);
    const double frac = at - k;
    // The last frame stands in for its missing successor, which keeps the read inside the buffer.
    const float next = k + 1 < frames ? mono[k + 1] : mono[k];
    out[i] = static_cast<float>(mono[k] * (1.0 - frac) + next * frac);
  }
  return out;
}

namespace {

// Sound files are opened without blocking and read only when they are regular files: a FIFO in
// a sound's place is refused with a problem instead of hanging the window.
constexpr std::size_t kMaxSoundFileBytes = std::size_t{64} << 20;

std::optional<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& file,
                                                    std::string& problem) {
  auto bytes = engine::read_regular_file(file, kMaxSoundFileBytes, problem);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace

// Adds to what is already loaded; a name seen before is overwritten. A value of the wrong JSON
// type throws, and the clips stored up to then stay.
void SoundBank::load(const json& catalogue, const std::filesystem::path& base) {
  const std::filesystem::path folder = base / catalogue.value("folder", std::string("."));
  const json clips = catalogue.value("clips", json::object());
  for (const auto& [name, entry] : clips.items()) {
    Clip clip;
    clip.name = name;
    clip.music = entry.value("music", false);
    clip.volume = entry.value("volume", 1.0f);
    // A recipe takes precedence: "file" is not looked at when "synth" is present.
    if (entry.contains("synth")) {
      auto samples = synthesise_clip(entry.value("synth", std::string()), rate_);
      if (!samples) {
        problems_.push_back(name + ": no sound recipe '" + entry.value("synth", std::string()) +
                            "'");
        continue;
      }
      clip.samples = std::move(*samples);
      clip.seconds = static_cast<double>(clip.samples.size()) / rate_;
    } else {
      const std::filesystem::path file = folder / entry.value("file", std::string());
      std::string problem;
      auto bytes = read_bytes(file, problem);
      if (!bytes) {
        problems_.push_back(name + ": " + file.string() + " " + problem);
        continue;
      }
      if (clip.music) {
        // Music is only opened here, to know it decodes; it is decoded while it plays.
        auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
        VorbisStream probe(shared);
        if (!probe.valid()) {
          problems_.push_back(name + ": " + file.string() + " is no Vorbis sound");
          continue;
        }
        clip.seconds = probe.seconds();
        clip.stream = std::move(shared);
      } else {
        auto decoded = decode_vorbis(*bytes);
        if (!decoded || decoded->samples.empty()) {
          problems_.push_back(name + ": " + file.string() + " is no Vorbis sound");
          continue;
        }
        // Resampling here lets the mixer step through an effect one sample per output frame, and
        // makes the length simply samples over rate_.
        clip.samples = mono_at_rate(decoded->samples, decoded->channels, decoded->rate, rate_);
        clip.seconds = static_cast<double>(clip.samples.size()) / rate_;
      }
    }
    // Reached only by clips that passed every check above, so find() never returns a half-filled
    // one.
    clips_[name] = std::move(clip);
  }
}

void SoundBank::load_folder(const std::filesystem::path& content) {
  const std::filesystem::path file = content / "sounds.json";
  std::string problem;
  // The test below compares the exact wording of the reader's message; if that text changes, a
  // folder without a catalogue starts to be reported as a problem.
  const auto text = engine::read_content_file(file, problem);
  if (!text) {
    // No catalogue is no problem (the window plays silent); an odd file in its place is.
    if (problem != "cannot be read: no such file")
      problems_.push_back(file.string() + ": " + problem);
    return;
  }
  const auto catalogue = engine::parse_bounded_json(*text, problem);
  if (!catalogue) {
    problems_.push_back(file.string() + ": " + problem);
    return;
  }
  // Well-formed JSON can still hold wrong types, such as a string for "volume"; that becomes a
  // problem line instead of leaving this method.
  try {
    load(*catalogue, content);
  } catch (const json::exception& e) {
    problems_.push_back(file.string() + ": " + e.what());
  }
}

const Clip* SoundBank::find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

}  // namespace cafe_app

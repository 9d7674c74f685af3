#pragma once
// OGG Vorbis through stb_vorbis, kept behind this file so nothing else sees its macros: whole
// clips decoded at once for effects, and a stream that decodes a few milliseconds at a time for
// music (a track is never held decoded in memory).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct stb_vorbis;

namespace cafe_app {

struct DecodedClip {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
};

// The whole file, or nothing when the bytes are not a Vorbis stream.
std::optional<DecodedClip> decode_vorbis(const std::vector<std::uint8_t>& bytes);

class VorbisStream {
 public:
  // Reads from `bytes`, which the stream shares; invalid() when they do not decode.
  explicit VorbisStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;
  bool valid() const { return decoder_ != nullptr; }
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  double seconds() const;
  // Fills `out` with up to `frames` stereo frames (mono is copied to both sides), starting over
  // at the end of the file. Returns the frames written (fewer only when the file has none).
  int read_looped(float* out, int frames);

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  stb_vorbis* decoder_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
};

}  // namespace cafe_app

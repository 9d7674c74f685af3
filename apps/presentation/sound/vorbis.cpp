/*
 * Wraps stb_vorbis in two ways: decode_vorbis() unpacks a whole file into floats, and VorbisStream
 * keeps a decoder open over shared bytes and loops through them on demand.
 */
#include "apps/presentation/sound/vorbis.hpp"

#include <stb_vorbis.h>

#include <cstdlib>

namespace cafe_app {

std::optional<DecodedClip> decode_vorbis(const std::vector<std::uint8_t>& bytes) {
  int channels = 0, rate = 0;
  short* pcm = nullptr;
  // The count is per channel; the library allocates pcm with malloc, so it is freed here on both
  // paths.
  const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()),
                                              &channels, &rate, &pcm);
  if (frames < 0 || !pcm || channels <= 0) {
    std::free(pcm);
    return std::nullopt;
  }
  DecodedClip clip;
  clip.rate = rate;
  clip.channels = channels;
  clip.samples.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  // Maps 16-bit values to -1 up to just under 1: 16384 becomes 0.5.
  for (std::size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = pcm[i] / 32768.0f;
  std::free(pcm);
  return clip;
}

VorbisStream::VorbisStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
    : bytes_(std::move(bytes)) {
  // Without a decoder, valid() is false and rate_ stays 0. bytes_ must live as long as the
  // decoder, which reads from that memory without copying it.
  if (!bytes_ || bytes_->empty()) return;
  int error = 0;
  decoder_ =
      stb_vorbis_open_memory(bytes_->data(), static_cast<int>(bytes_->size()), &error, nullptr);
  if (!decoder_) return;
  const stb_vorbis_info info = stb_vorbis_get_info(decoder_);
  rate_ = static_cast<int>(info.sample_rate);
  channels_ = info.channels;
}

VorbisStream::~VorbisStream() {
  if (decoder_) stb_vorbis_close(decoder_);
}

double VorbisStream::seconds() const {
  return decoder_ ? stb_vorbis_stream_length_in_seconds(decoder_) : 0.0;
}

int VorbisStream::read_looped(float* out, int frames) {
  if (!decoder_) return 0;
  int written = 0;
  bool restarted = false;
  while (written < frames) {
    const int got = stb_vorbis_get_samples_float_interleaved(decoder_, 2, out + 2 * written,
                                                             2 * (frames - written));
    if (got == 0) {
      // The end of the track: go round once; a second empty read means the file holds nothing.
      if (restarted) break;
      stb_vorbis_seek_start(decoder_);
      restarted = true;
      continue;
    }
    // Any progress allows another restart, so a 500-frame file can go round several times within
    // one 2048-frame request.
    restarted = false;
    // The library fills the absent second channel with zeros, so mono would otherwise sound on the
    // left only.
    if (channels_ == 1)
      for (int i = written; i < written + got; ++i) out[2 * i + 1] = out[2 * i];
    written += got;
  }
  return written;
}

}  // namespace cafe_app

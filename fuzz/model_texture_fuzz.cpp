// Feeds arbitrary bytes to the model pack's texture decoder, the one the window uses for every
// texture beside a mesh: it either refuses them with a reason or returns a texture within the
// pack's side limit whose pixel buffer matches its size. Run with -malloc_limit_mb=64: a picture
// whose data inflates past its header (a decompression bomb) must be refused before its
// decoder's buffers grow past a few times the header's pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "fuzz/picture_check.hpp"
#include "platform/engine/models/model_file.hpp"

int cafe_fuzz::model_texture(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  auto texture = engine::decode_model_texture(bytes, &why);
  cafe_fuzz::check_picture(texture, why, engine::kMaxModelTextureSide,
                           "a texture is refused with a reason or decoded within the limits");
  return 0;
}

CAFE_FUZZ_ENTRY(cafe_fuzz::model_texture)

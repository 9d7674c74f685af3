// Feeds arbitrary bytes to the picture decoder: it either refuses them with a reason or returns a
// texture within the limits whose pixel buffer matches its size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "fuzz/picture_check.hpp"
#include "platform/engine/net/network.hpp"

int cafe_fuzz::picture_bytes(const std::uint8_t* data, std::size_t size) {
  constexpr int kMax = 256;  // small limits keep each run fast; the checks are the same
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  auto texture = engine::decode_picture(bytes, kMax, kMax, &why);
  cafe_fuzz::check_picture(texture, why, kMax,
                           "a picture is refused with a reason or decoded within the limits");
  return 0;
}

CAFE_FUZZ_ENTRY(cafe_fuzz::picture_bytes)

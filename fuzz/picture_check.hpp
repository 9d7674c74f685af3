#pragma once
// The check both picture targets make: a decoded picture is within `most` pixels a side and its
// pixel buffer matches its size; a refused one says why.
#include <cstddef>
#include <memory>
#include <string>

#include "fuzz/fuzz_target.hpp"
#include "platform/engine/components/rendering.hpp"

namespace cafe_fuzz {

inline void check_picture(const std::shared_ptr<engine::Texture>& texture, const std::string& why,
                          int most, const char* what) {
  const bool ok = texture ? texture->width > 0 && texture->height > 0 && texture->width <= most &&
                                texture->height <= most &&
                                texture->pixels.size() ==
                                    static_cast<std::size_t>(texture->width) * texture->height * 4
                          : !why.empty();
  check(ok, what);
}

}  // namespace cafe_fuzz

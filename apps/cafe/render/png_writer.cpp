#include "apps/cafe/render/png_writer.hpp"

// Static linkage keeps these helpers private to this file, so another layer that also bundles
// the writer cannot clash with it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
// The third-party header is not written for -Wextra.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace cafe_app {

bool write_png(const std::filesystem::path& file, const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  return stbi_write_png(file.string().c_str(), picture.width, picture.height, 4,
                        picture.rgba.data(), picture.width * 4) != 0;
}

}  // namespace cafe_app

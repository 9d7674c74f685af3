#include "tests/support/pictures.hpp"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace cafe_test {
namespace {

std::string encode(const std::vector<unsigned char>& rgba, int width, int height, bool jpeg) {
  std::string out;
  auto sink = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                           static_cast<std::size_t>(size));
  };
  if (jpeg)
    stbi_write_jpg_to_func(sink, &out, width, height, 4, rgba.data(), 95);
  else
    stbi_write_png_to_func(sink, &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

}  // namespace

std::string solid_png(int width, int height, unsigned char shade) {
  return encode(std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4, shade),
                width, height, false);
}

std::string gradient_picture(int width, int height, bool jpeg) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = static_cast<unsigned char>(x);
      p[1] = static_cast<unsigned char>(y);
      p[2] = static_cast<unsigned char>(x + y);
      p[3] = 255;
    }
  return encode(rgba, width, height, jpeg);
}

}  // namespace cafe_test

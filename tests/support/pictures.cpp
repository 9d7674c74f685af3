#include "tests/support/pictures.hpp"

#include <cstdint>
#include <string_view>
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

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  png += body;
  put32(png, crc32(body));
}

// Bits into bytes, first bit lowest, as deflate packs them; Huffman codes go in from their top.
struct BitWriter {
  std::string out;
  std::uint32_t pending = 0;
  int count = 0;
  void code(std::uint32_t bits, int length) {
    for (int i = length - 1; i >= 0; --i) {
      pending |= ((bits >> i) & 1u) << count;
      if (++count == 8) {
        out += static_cast<char>(pending);
        pending = 0;
        count = 0;
      }
    }
  }
  void value(std::uint32_t bits, int length) {  // extra bits and headers: lowest bit first
    for (int i = 0; i < length; ++i) code((bits >> i) & 1u, 1);
  }
  std::string finish() {
    if (count) out += static_cast<char>(pending);
    return out;
  }
};

}  // namespace

std::string bomb_png(int width, int height, std::size_t inflated_bytes) {
  // One final block with the fixed codes: a literal zero, then copies of 258 bytes from one byte
  // back (13 bits each), then literal zeros for the rest.
  BitWriter bits;
  bits.value(1, 1);  // final block
  bits.value(1, 2);  // fixed codes
  std::size_t left = inflated_bytes;
  auto literal_zero = [&] {
    bits.code(0x30, 8);
    --left;
  };
  if (left) literal_zero();
  for (; left >= 258; left -= 258) {
    bits.code(0xC5, 8);  // length 258
    bits.code(0, 5);     // distance 1
  }
  while (left) literal_zero();
  bits.code(0, 7);  // end of block
  std::string zlib = "\x78\x01" + bits.finish();
  // Adler-32 of n zeros: the low sum stays 1, the high one counts the bytes.
  put32(zlib, static_cast<std::uint32_t>((inflated_bytes % 65521) << 16 | 1));
  std::string png("\x89PNG\r\n\x1a\n", 8), header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib);
  chunk(png, "IEND", "");
  return png;
}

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

// The checks on outside input that need no engine: which addresses are fetched, how outside text
// is shown, and picture decoding. Kept apart so the fuzz targets build them alone.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/engine/net/network.hpp"

// The only translation unit with the decoder's implementation; PNG and JPEG only, so no other
// format's decoder is reachable from downloaded bytes.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
// The decoder allocates its JPEG state without clearing it and, on a corrupt stream, reads table
// entries the file never defined; cleared memory makes those reads find empty tables (decoding then
// fails) instead of whatever an earlier allocation left there.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(p, size) engine::bounded_realloc(p, size)
#define STBI_FREE(p) std::free(p)

namespace engine {
namespace {

// The decoder grows two buffers with realloc while it reads a PNG: the compressed data it gathers
// from the file's chunks and the inflated rows. The inflater keeps doubling its buffer for as
// long as the data goes on, so a small file whose header says 2048x2048 could inflate to
// gigabytes. While a picture decodes, no buffer may grow past the bound set here from the header
// and the file (decode_picture); a refused growth ends the decoding with an error.
thread_local std::size_t realloc_bound = SIZE_MAX;
thread_local bool realloc_refused = false;

void* bounded_realloc(void* p, std::size_t size) {
  if (size > realloc_bound) {
    realloc_refused = true;
    return nullptr;
  }
  return std::realloc(p, size);
}

}  // namespace
}  // namespace engine
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

constexpr std::size_t kMaxUrlBytes = 8192;

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Characters no address may hold unencoded: they are where injected text usually hides.
bool allowed_in_address(unsigned char c) {
  if (c <= 0x20 || c >= 0x7f) return false;
  return std::strchr("\"<>\\^`{|}", c) == nullptr;
}

// Appends in place: GCC 12 warns falsely about the temporaries of a chain of string additions.
std::string with_reason(const char* what, const char* reason) {
  std::string out = what;
  out.append(" (").append(reason ? reason : "unknown").append(")");
  return out;
}

// The installed decoder (stb_image 2.27) trusts the symbol counts of a JPEG Huffman table: counts
// summing to more than 256 make it write past its tables on the heap. Every table the decoder could
// read starts after an FF C4 byte pair, so each such place is read here exactly as the decoder
// would read it, and a picture with an oversized table is refused before the decoder sees it.
bool jpeg_tables_fit(std::string_view bytes) {
  auto byte_at = [&](std::size_t i) -> unsigned {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;  // the decoder reads 0
  };
  // Tables read past the end hold only zeros, which are harmless, so each walk stops there; a
  // budget keeps a file made of nothing but table headers from costing more than a few passes.
  std::size_t budget = 64 * bytes.size() + 4096;
  for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
    if (byte_at(at) != 0xFF || byte_at(at + 1) != 0xC4) continue;
    std::size_t pos = at + 2;
    long remaining = static_cast<long>(byte_at(pos) << 8 | byte_at(pos + 1)) - 2;
    pos += 2;
    while (remaining > 0 && pos < bytes.size()) {
      if (budget < 17) return false;
      budget -= 17;
      unsigned q = byte_at(pos++);
      if ((q >> 4) > 1 || (q & 15) > 3) break;  // the decoder gives up here
      long count = 0;
      for (int i = 0; i < 16; ++i) count += byte_at(pos++);
      if (count > 256) return false;
      pos += static_cast<std::size_t>(count);
      remaining -= 17 + count;
    }
  }
  return true;
}

// The same decoder reserves memory for a PNG chunk's declared length before it looks for the data,
// so a few bytes could make it ask for gigabytes. Every chunk must fit in the bytes received.
// Adds the bytes of the compressed pixel data (IDAT chunks) to `compressed`.
bool png_chunks_fit(std::string_view bytes, std::size_t& compressed) {
  auto be32 = [&](std::size_t i) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(bytes[i + k]);
    return v;
  };
  std::size_t pos = 8;  // after the signature
  while (pos + 8 <= bytes.size()) {
    const std::uint32_t length = be32(pos);
    const std::size_t room = bytes.size() - pos - 8;  // data and the 4-byte check value
    if (length > room || room - length < 4) return false;
    if (bytes.substr(pos + 4, 4) == "IEND") return true;
    if (bytes.substr(pos + 4, 4) == "IDAT") compressed += length;
    pos += 12 + static_cast<std::size_t>(length);
  }
  return true;  // cut off: the decoder reports it
}

// The most a PNG's inflated data may take, from its header: a filter byte and the packed samples
// of every row (the decoder's own first guess), twice that for an interlaced picture, whose seven
// passes each add their own filter bytes and padding. Zero when the header is not a PNG's.
std::size_t png_inflated_bound(std::string_view bytes) {
  if (bytes.size() < 29 || bytes.substr(12, 4) != "IHDR") return 0;
  auto be32 = [&](std::size_t i) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(bytes[i + k]);
    return std::size_t{v};
  };
  const std::size_t width = be32(16), height = be32(20);
  const std::size_t depth = static_cast<unsigned char>(bytes[24]);
  const unsigned color = static_cast<unsigned char>(bytes[25]);
  const bool interlaced = bytes[28] != 0;
  const std::size_t channels = color == 2 ? 3 : color == 4 ? 2 : color == 6 ? 4 : 1;
  const std::size_t rows = (width * depth + 7) / 8 * height * channels + height;
  return interlaced ? 2 * rows : rows;
}

}  // namespace

std::string printable(std::string_view text, std::size_t max_bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  std::size_t n = std::min(text.size(), max_bytes);
  for (std::size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  if (text.size() > n) out += "...";
  return out;
}

bool Network::fetchable(std::string_view url) {
  if (url.size() > kMaxUrlBytes) return false;
  for (char c : url)
    if (!allowed_in_address(static_cast<unsigned char>(c))) return false;
  auto colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  std::string_view scheme = url.substr(0, colon);
  if (!ascii_equal_ignoring_case(scheme, "http") && !ascii_equal_ignoring_case(scheme, "https"))
    return false;
  std::string_view rest = url.substr(colon + 3);
  // A host must follow; "http:///x" or "http://?x" name none.
  return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

std::shared_ptr<Texture> decode_picture(std::string_view bytes, int max_width, int max_height,
                                        std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<Texture> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (bytes.empty()) return fail("the answer is empty, not a picture");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("the picture is too large");
  // Only a JPEG starts with FF; a PNG never does, and its compressed data may hold FF C4 anywhere.
  if (static_cast<unsigned char>(bytes[0]) == 0xFF && !jpeg_tables_fit(bytes))
    return fail("not a PNG or JPEG picture (a Huffman table is corrupt)");
  const bool png = bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
  std::size_t compressed = 0;
  if (png && !png_chunks_fit(bytes, compressed))
    return fail("not a PNG or JPEG picture (a chunk is longer than the picture)");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // The header alone says how large the picture is, so an oversized one is refused before any
  // memory is spent on its pixels.
  if (!stbi_info_from_memory(data, length, &width, &height, &channels))
    return fail(with_reason("not a PNG or JPEG picture", stbi_failure_reason()));
  if (width <= 0 || height <= 0 || width > max_width || height > max_height)
    return fail("the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                ", larger than " + std::to_string(max_width) + "x" + std::to_string(max_height));
  int w = 0, h = 0;
  // Checked above against the limits, so the bound is at most a few times the largest picture's
  // pixels. The gathered compressed data may need up to twice its size (the decoder doubles it
  // from 4 KB), which the file's size bounds.
  const std::size_t inflated = png ? png_inflated_bound(bytes) : SIZE_MAX;
  realloc_bound = png ? std::max(inflated, 2 * compressed + 4096) : SIZE_MAX;
  realloc_refused = false;
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  realloc_bound = SIZE_MAX;
  if (!pixels && realloc_refused)
    return fail("the picture's data inflates to more than its " + std::to_string(width) + "x" +
                std::to_string(height) + " header holds (over " + std::to_string(inflated >> 10) +
                " KB)");
  if (!pixels) return fail(with_reason("the picture can't be decoded", stbi_failure_reason()));
  if (w != width || h != height) {
    stbi_image_free(pixels);
    return fail("the picture's header and contents disagree");
  }
  auto texture = std::make_shared<Texture>();
  texture->width = w;
  texture->height = h;
  const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  texture->pixels.assign(pixels, pixels + size);
  stbi_image_free(pixels);
  return texture;
}

std::shared_ptr<Texture> fit_picture(std::shared_ptr<Texture> picture, int width, int height) {
  if (!picture || width <= 0 || height <= 0 ||
      (picture->width <= width && picture->height <= height))
    return picture;
  // One scale for both sides keeps the aspect ratio; each side keeps at least one pixel.
  const double scale = std::min(static_cast<double>(width) / picture->width,
                                static_cast<double>(height) / picture->height);
  const int w = std::max(1, static_cast<int>(picture->width * scale));
  const int h = std::max(1, static_cast<int>(picture->height * scale));
  auto out = std::make_shared<Texture>();
  out->width = w;
  out->height = h;
  out->pixels.resize(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const int y0 = static_cast<int>(static_cast<long long>(y) * picture->height / h);
    const int y1 =
        std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * picture->height / h));
    for (int x = 0; x < w; ++x) {
      const int x0 = static_cast<int>(static_cast<long long>(x) * picture->width / w);
      const int x1 =
          std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * picture->width / w));
      unsigned long long sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const std::uint8_t* p =
              &picture->pixels[(static_cast<std::size_t>(sy) * picture->width + sx) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      const unsigned long long n = static_cast<unsigned long long>(y1 - y0) * (x1 - x0);
      std::uint8_t* q = &out->pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      for (int c = 0; c < 4; ++c) q[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
    }
  }
  return out;
}

std::shared_ptr<Texture> decode_kept_picture(std::string_view bytes, const TransferLimits& limits,
                                             PictureBudget* budget, std::string* why) {
  auto texture = decode_picture(bytes, limits.max_width, limits.max_height, why);
  if (texture) texture = fit_picture(std::move(texture), limits.keep_width, limits.keep_height);
  if (texture && budget) texture = budget->hold(std::move(texture), why);
  return texture;
}

std::shared_ptr<Texture> PictureBudget::hold(std::shared_ptr<Texture> picture, std::string* why) {
  const std::size_t bytes = picture->pixels.size();
  std::size_t held = held_.load();
  do {
    if (held + bytes > limit_.load()) {
      if (why)
        *why = "the pictures held already take " + std::to_string(held >> 10) + " KB of the " +
               std::to_string(limit_.load() >> 20) + " MB for pictures";
      return nullptr;
    }
  } while (!held_.compare_exchange_weak(held, held + bytes));
  // The pixels move into a texture of the budget's own; freeing it gives the bytes back, from
  // whichever thread lets go last.
  auto* owned = new Texture(std::move(*picture));
  return std::shared_ptr<Texture>(owned, [self = shared_from_this(), bytes](Texture* t) {
    self->held_.fetch_sub(bytes);
    delete t;
  });
}

}  // namespace engine

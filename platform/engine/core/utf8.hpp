#pragma once
// Text is UTF-8 everywhere; code that cuts or types out text a piece at a time cuts only between
// characters, so every piece is itself valid text (a reply, a log line, a label).
#include <cstddef>
#include <string_view>

namespace engine {

// The length in bytes of the character starting at `at`: 1 for ASCII and for a byte that cannot
// start a character (so a damaged text still advances), else 2..4, never past the end.
inline std::size_t utf8_char_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
  std::size_t have = 1;
  while (have < n && at + have < text.size() &&
         (static_cast<unsigned char>(text[at + have]) & 0xC0) == 0x80)
    ++have;
  return have;
}

// The longest start of `text` of at most `max_bytes` bytes that ends between characters.
inline std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t next = end + utf8_char_length(text, end);
    if (next > max_bytes) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace engine

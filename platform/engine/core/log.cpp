/*
 * Sends log text to one replaceable sink, which prints to stderr until set_sink swaps it. Text
 * holding control bytes is escaped first, outside the lock. The sink call and the swap share one
 * mutex, so no thread can replace a sink while another is inside it.
 */
#include "platform/engine/core/log.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// Lines from worker threads (the store's writer, transfers) may arrive while the main thread
// logs, so the sink is called under a lock.
std::recursive_mutex& sink_mutex() {
  // Recursive, so a sink that logs from within its own call re-enters on the same thread instead
  // of deadlocking.
  static std::recursive_mutex m;
  return m;
}

Log::Sink& current_sink() {
  static Log::Sink sink = [](LogLevel level, std::string_view text) {
    std::fprintf(stderr, "[%s] %.*s\n", to_string(level), static_cast<int>(text.size()),
                 text.data());
  };
  return sink;
}

}  // namespace

const char* to_string(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

std::string escaped(std::string_view text) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      // High nibble first: byte 0x1b gives digits 1 and b, written \x1b.
      out += digits[c >> 4];
      out += digits[c & 15];
    } else if (c == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // U+0080 to U+009F: CSI (U+009B) and its kin start escape sequences in many terminals.
      const auto low = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out += digits[low >> 4];
      out += digits[low & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void Log::write(LogLevel level, std::string_view text) {
  // 0xc2 also leads printable characters such as U+00A9; those take the escaping path too but come
  // back unchanged.
  const bool plain = std::none_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7f || c == 0xc2;
  });
  const std::string safe = plain ? std::string() : escaped(text);
  std::lock_guard lock(sink_mutex());
  // An empty sink drops the line.
  if (current_sink()) current_sink()(level, plain ? text : std::string_view(safe));
}

Log::Sink Log::set_sink(Sink sink) {
  std::lock_guard lock(sink_mutex());
  Sink previous = std::move(current_sink());
  current_sink() = std::move(sink);
  return previous;
}

}  // namespace engine

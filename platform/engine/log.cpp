#include "platform/engine/log.hpp"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// Lines from worker threads (the store's writer, transfers) may arrive while the main thread
// logs, so the sink is called under a lock.
std::recursive_mutex& sink_mutex() {
  static std::recursive_mutex m;
  return m;
}

Log::Sink& current_sink() {
  static Log::Sink sink = [](LogLevel level, std::string_view text) {
    std::fprintf(stderr, "[%s] %.*s\n", to_string(level), static_cast<int>(text.size()), text.data());
  };
  return sink;
}

}  // namespace

const char* to_string(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::write(LogLevel level, std::string_view text) {
  std::lock_guard lock(sink_mutex());
  if (current_sink()) current_sink()(level, text);
}

Log::Sink Log::set_sink(Sink sink) {
  std::lock_guard lock(sink_mutex());
  Sink previous = std::move(current_sink());
  current_sink() = std::move(sink);
  return previous;
}

}  // namespace engine

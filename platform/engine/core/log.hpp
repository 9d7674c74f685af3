#pragma once
// The engine's diagnostic log: a sink that the runner, the frontend and tests replace.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* to_string(LogLevel level);

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void info(std::string_view text) { write(LogLevel::Info, text); }
  static void warning(std::string_view text) { write(LogLevel::Warning, text); }
  static void error(std::string_view text) { write(LogLevel::Error, text); }
  // Sinks get the text with its control characters escaped (see escaped), so a key or a text
  // from a file or a request can neither start a line of its own nor steer a terminal.
  static void write(LogLevel level, std::string_view text);

  // Replaces the sink; returns the previous one so a scope can restore it.
  static Sink set_sink(Sink sink);
};

// The text with newlines, tabs and carriage returns written as \n, \t and \r, and every other
// control character (C0, DEL and the C1 controls that terminals also obey) as \xHH or \u00HH.
// Printable text, UTF-8 included, is unchanged.
std::string escaped(std::string_view text);

}  // namespace engine

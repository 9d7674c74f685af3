#pragma once
// The first step of every request a frontend reads: one line of text made into a JSON value
// within the protocol's bounds, or refused with a message. Kept apart from the session so the
// fuzz target can drive it alone.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace runner {

// A request the runner refuses: the reply is {"ok":false,"error":what()}.
class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The protocol's bounds (docs/automation.md lists them): a request line is at most
// kMaxRequestBytes, arrays and objects nest at most engine::kMaxJsonDepth deep, and one request
// advances at most kMaxFrames frames (`frames`, `seconds`, `until`).
inline constexpr std::size_t kMaxRequestBytes = std::size_t{1} << 20;
inline constexpr std::uint64_t kMaxFrames = 10'000'000;
// The longest wait a request asks for in either frontend (`seconds` `s`, `until` `timeout`):
// about the time of kMaxFrames frames at the game's 60 a second, a little under two days.
// cafe-sim plays a wait as frames, the window waits in real time; both refuse a longer one.
inline constexpr double kMaxWaitSeconds = 166'666;
static_assert(kMaxWaitSeconds * 60 <= kMaxFrames, "a wait in cafe-sim stays within kMaxFrames");

// A request line as a JSON value, or a Refusal saying why not: too long, nested too deep, or
// not JSON. Used for every line a frontend reads, before any other code looks at the request.
nlohmann::json parse_request(std::string_view line);

// A request's duration in seconds under `key` (`fallback` when the key is missing): a number
// from 0 to kMaxWaitSeconds, or a Refusal naming the key.
double wait_seconds(const nlohmann::json& request, const char* key, std::optional<double> fallback);

// A reply as one line of text. Text that is not valid UTF-8 (it never should be) is shown with
// U+FFFD instead of ending the program.
std::string reply_line(const nlohmann::json& reply);

}  // namespace runner

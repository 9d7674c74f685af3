#pragma once
// The first step of every request a frontend reads: one line of text made into a JSON value
// within the protocol's bounds, or refused with a message. Kept apart from the session so the
// fuzz target can drive it alone.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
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

// A request line as a JSON value, or a Refusal saying why not: too long, nested too deep, or
// not JSON. Used for every line a frontend reads, before any other code looks at the request.
nlohmann::json parse_request(std::string_view line);

// A reply as one line of text. Text that is not valid UTF-8 (it never should be) is shown with
// U+FFFD instead of ending the program.
std::string reply_line(const nlohmann::json& reply);

}  // namespace runner

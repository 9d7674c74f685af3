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

// Why a request was refused, as a fixed word in the reply's "code": what scripts test, while the
// "error" text is for people and may change its wording. docs/automation.md lists them.
enum class RefusalCode {
  BadRequest,       // "bad_request": an argument missing, of the wrong type or out of bounds
  Malformed,        // "malformed": the line is no request at all
  UnknownCommand,   // "unknown_command"
  NotFound,         // "not_found": no such object, component, field, static, scene or player
  NotActive,        // "not_active": the object is not active in the hierarchy
  Disabled,         // "disabled": the component is switched off
  NotInteractable,  // "not_interactable"
  OutOfReach,       // "out_of_reach": the player cannot aim at, reach or stand by it
  NotDrawn,         // "not_drawn": the interface does not show it now
  TimedOut,         // "timed_out": a wait ran out of time
  GameCodeFailed,   // "game_code_failed": the game's own code threw
  RunEnded,         // "run_ended": the game has quit
  TooManyWaits,     // "too_many_waits": the window's port, too many waits pending
  NotGreeted,       // "not_greeted": the window's port, the first request was no good hello
  Failed,           // "failed": anything else that went wrong (a file that cannot be written)
};
const char* code_name(RefusalCode code);

// A request the runner refuses: the reply is refusal_reply(code(), what()).
class Refusal : public std::runtime_error {
 public:
  Refusal(RefusalCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
  // An argument the request got wrong.
  explicit Refusal(const std::string& what) : Refusal(RefusalCode::BadRequest, what) {}
  RefusalCode code() const { return code_; }

 private:
  RefusalCode code_;
};

// The reply to a refused request: {"ok":false,"code":"...","error":"..."}. Every refusal of
// cafe-sim and of the window's port is built here.
nlohmann::json refusal_reply(RefusalCode code, const std::string& error);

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

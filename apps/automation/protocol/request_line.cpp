/*
 * Guards both ends of the line protocol: text coming in becomes a JSON value or a Refusal, and
 * replies going out become single lines. parse_request settles only size, nesting and syntax; what
 * a command needs from its arguments is checked later, by helpers such as wait_seconds. A Refusal
 * carries a RefusalCode, which refusal_reply turns into the fixed word that scripts read.
 */
#include "apps/automation/protocol/request_line.hpp"

#include "apps/automation/protocol/protocol_util.hpp"
#include "platform/engine/data/json_limits.hpp"

namespace runner {

using nlohmann::json;

json parse_request(std::string_view line) {
  // Length comes first, so the nesting scan below only runs over text of bounded size.
  if (line.size() > kMaxRequestBytes)
    throw Refusal(RefusalCode::Malformed,
                  "the request line is longer than " + std::to_string(kMaxRequestBytes) + " bytes");
  // Checked on the text, before a value exists: copying or printing a value nested thousands
  // deep would exhaust the stack.
  if (engine::json_nesting_depth(line) > engine::kMaxJsonDepth)
    throw Refusal(RefusalCode::Malformed, "the request is nested deeper than " +
                                              std::to_string(engine::kMaxJsonDepth) + " levels");
  // With exceptions turned off, a syntax error yields a discarded value, which becomes a Refusal
  // here. Any valid JSON passes, even a bare number, so callers still have to check for an object.
  json request = json::parse(line, nullptr, false);
  if (request.is_discarded())
    throw Refusal(RefusalCode::Malformed, "malformed request: not a JSON value");
  return request;
}

double wait_seconds(const json& request, const char* key, std::optional<double> fallback) {
  // number() has already refused NaN and infinities, which matters because NaN would pass both
  // comparisons below. A fallback goes through the same range checks.
  const double seconds = detail::number(request, key, fallback);
  if (seconds < 0) throw Refusal(std::string("\"") + key + "\" cannot be negative");
  if (seconds > kMaxWaitSeconds)
    throw Refusal(std::string("\"") + key + "\" is more than " +
                  std::to_string(static_cast<long>(kMaxWaitSeconds)) + " seconds");
  return seconds;
}

const char* code_name(RefusalCode code) {
  switch (code) {
    case RefusalCode::BadRequest:
      return "bad_request";
    case RefusalCode::Malformed:
      return "malformed";
    case RefusalCode::UnknownCommand:
      return "unknown_command";
    case RefusalCode::NotFound:
      return "not_found";
    case RefusalCode::NotActive:
      return "not_active";
    case RefusalCode::Disabled:
      return "disabled";
    case RefusalCode::NotInteractable:
      return "not_interactable";
    case RefusalCode::OutOfReach:
      return "out_of_reach";
    case RefusalCode::NotDrawn:
      return "not_drawn";
    case RefusalCode::TimedOut:
      return "timed_out";
    case RefusalCode::GameCodeFailed:
      return "game_code_failed";
    case RefusalCode::RunEnded:
      return "run_ended";
    case RefusalCode::TooManyWaits:
      return "too_many_waits";
    case RefusalCode::NotGreeted:
      return "not_greeted";
    case RefusalCode::Failed:
      return "failed";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "failed";
}

json refusal_reply(RefusalCode code, const std::string& error) {
  return {{"ok", false}, {"code", code_name(code)}, {"error", error}};
}

// Indent -1 puts no line breaks in the output, and breaks inside strings are escaped, so one reply
// stays one line. No newline is appended.
std::string reply_line(const json& reply) {
  return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace runner

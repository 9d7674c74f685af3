/*
 * Turns request text into JSON within fixed bounds and replies back into text. Each broken bound
 * is thrown as a Refusal, whose message becomes the error reply.
 */
#include "apps/cafe-sim/request_line.hpp"

#include "apps/cafe-sim/protocol_util.hpp"
#include "platform/engine/data/json_limits.hpp"

namespace runner {

using nlohmann::json;

json parse_request(std::string_view line) {
  // The length comes first, so the nesting scan below runs over at most 1048576 bytes.
  if (line.size() > kMaxRequestBytes)
    throw Refusal("the request line is longer than " + std::to_string(kMaxRequestBytes) + " bytes");
  // Checked on the text, before a value exists: copying or printing a value nested thousands
  // deep would exhaust the stack.
  if (engine::json_nesting_depth(line) > engine::kMaxJsonDepth)
    throw Refusal("the request is nested deeper than " + std::to_string(engine::kMaxJsonDepth) +
                  " levels");
  // With exceptions off, bad text gives a discarded value. Any JSON value passes, even a bare
  // number.
  json request = json::parse(line, nullptr, false);
  if (request.is_discarded()) throw Refusal("malformed request: not a JSON value");
  return request;
}

double wait_seconds(const json& request, const char* key, std::optional<double> fallback) {
  const double seconds = detail::number(request, key, fallback);
  if (seconds < 0) throw Refusal(std::string("\"") + key + "\" cannot be negative");
  if (seconds > kMaxWaitSeconds)
    throw Refusal(std::string("\"") + key + "\" is more than " +
                  std::to_string(static_cast<long>(kMaxWaitSeconds)) + " seconds");
  return seconds;
}

std::string reply_line(const json& reply) {
  // An indent of -1 keeps the reply on one line; newlines inside strings are escaped.
  return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace runner

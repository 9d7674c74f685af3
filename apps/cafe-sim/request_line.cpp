#include "apps/cafe-sim/request_line.hpp"

#include "platform/engine/data/json_limits.hpp"

namespace runner {

using nlohmann::json;

json parse_request(std::string_view line) {
  if (line.size() > kMaxRequestBytes)
    throw Refusal("the request line is longer than " + std::to_string(kMaxRequestBytes) + " bytes");
  // Checked on the text, before a value exists: copying or printing a value nested thousands
  // deep would exhaust the stack.
  if (engine::json_nesting_depth(line) > engine::kMaxJsonDepth)
    throw Refusal("the request is nested deeper than " + std::to_string(engine::kMaxJsonDepth) +
                  " levels");
  json request = json::parse(line, nullptr, false);
  if (request.is_discarded()) throw Refusal("malformed request: not a JSON value");
  return request;
}

std::string reply_line(const json& reply) {
  return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace runner

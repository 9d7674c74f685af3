// Feeds arbitrary lines to the protocol's request parser and to the readers every command uses
// on the request it returns: a line is refused with a message or becomes a JSON value whose
// nesting and size stay within the protocol's bounds, every reader either returns a value of
// its type or refuses, and a reply built from any accepted request can always be written.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "apps/automation/protocol/protocol_util.hpp"
#include "apps/automation/protocol/request_line.hpp"
#include "fuzz/fuzz_target.hpp"
#include "platform/engine/data/json_limits.hpp"

namespace {

using cafe_fuzz::check;
using nlohmann::json;

std::size_t depth_of(const json& v) {
  if (!v.is_structured()) return 0;
  std::size_t deepest = 0;
  for (const auto& e : v) deepest = std::max(deepest, depth_of(e));
  return deepest + 1;
}

// Every reader the command handlers use, on every key the request holds.
void read_every_key(const json& r) {
  if (!r.is_object()) return;
  for (const auto& [key, value] : r.items()) {
    // The readers take the handlers' own key names, which never hold a NUL; such a key would be
    // looked up cut short, as another key.
    if (key.find('\0') != std::string::npos) continue;
    const char* k = key.c_str();
    try {
      const std::string& t = runner::detail::text(r, k);
      check(!t.empty() && value.is_string(), "text() returns a non-empty text");
    } catch (const runner::Refusal& e) {
      check(e.what()[0] != '\0', "a refusal says why");
    }
    try {
      runner::detail::flag(r, k);
      check(value.is_boolean(), "flag() returns only for true or false");
    } catch (const runner::Refusal&) {
    }
    try {
      double d = runner::detail::number(r, k);
      check(value.is_number() && std::isfinite(d), "number() returns a finite number");
    } catch (const runner::Refusal&) {
    }
    if (auto i = engine::json_int32(value)) {
      check(value.is_number_integer(), "only whole numbers read as int32");
      check(json(*i) == value, "an int32 reads back as the number written");
    }
    if (auto f = engine::json_float32(value)) check(std::isfinite(*f), "float32 values are finite");
  }
}

}  // namespace

int cafe_fuzz::request_line(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  json request;
  try {
    request = runner::parse_request(line);
  } catch (const runner::Refusal& e) {
    check(e.what()[0] != '\0', "a refused line says why");
    return 0;
  }
  check(line.size() <= runner::kMaxRequestBytes, "an accepted line is within the size bound");
  check(depth_of(request) <= engine::kMaxJsonDepth,
        "an accepted request is within the depth bound");
  read_every_key(request);
  // A reply carries the request's id back whatever it holds, text that is not UTF-8 included.
  json reply = {{"ok", false}, {"error", "x"}};
  if (request.is_object() && request.contains("id")) reply["id"] = request["id"];
  const std::string text = runner::reply_line(reply);
  check(!text.empty() && text.find('\n') == std::string::npos, "a reply is one line");
  return 0;
}

CAFE_FUZZ_ENTRY(cafe_fuzz::request_line)

/*
 * Turns JSON text into int, float, bool and string values and such values back into text. The four
 * static_parse overloads share parse_as, where the target type decides which JSON kind is
 * accepted, and the writers go through dump.
 */
#include "platform/engine/core/statics.hpp"

#include <nlohmann/json.hpp>

#include "platform/engine/core/object.hpp"
#include "platform/engine/data/json_limits.hpp"

namespace engine {
namespace {
template <class T>
bool parse_as(std::string_view text, T& out) {
  // Exceptions are off, so malformed text gives a discarded value; each refusal returns false with
  // out unchanged.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return false;
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return false;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return false;
  } else if constexpr (std::is_same_v<T, int>) {
    // Whole numbers outside 32 bits are refused, never wrapped.
    auto v = json_int32(j);
    if (!v) return false;
    out = *v;
    return true;
  } else {
    auto v = json_float32(j);
    if (!v) return false;
    out = *v;
    return true;
  }
  out = j.get<T>();
  return true;
}
}  // namespace

std::string static_json_text(int v) {
  return nlohmann::json(v).dump();
}
std::string static_json_text(float v) {
  // The float is widened to double before it is printed, so 0.1f reads as 0.10000000149011612.
  return nlohmann::json(v).dump();
}
std::string static_json_text(bool v) {
  return nlohmann::json(v).dump();
}
std::string static_json_text(const std::string& v) {
  return nlohmann::json(v).dump();
}
std::string static_json_text_object(const SceneObject* o) {
  // The path is dumped as a JSON string, quoted and escaped; no object gives a bare null.
  return o ? nlohmann::json(o->path()).dump() : "null";
}
bool static_parse(std::string_view text, int& v) {
  return parse_as(text, v);
}
bool static_parse(std::string_view text, float& v) {
  return parse_as(text, v);
}
bool static_parse(std::string_view text, bool& v) {
  return parse_as(text, v);
}
bool static_parse(std::string_view text, std::string& v) {
  return parse_as(text, v);
}

}  // namespace engine

#pragma once
// Small helpers the command handlers share: reading request values, writing vectors and floats.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "apps/automation/session/runner.hpp"

namespace runner::detail {

// Floats as a person writes them (0.1 rather than 0.10000000149011612): the shortest text that
// reads back as the same float.
inline double tidy(float f) {
  if (f == 0.0f) f = 0.0f;  // no "-0.0" in replies
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

// Tidies every float in a value encoded from float fields.
inline void tidy_numbers(nlohmann::json& j) {
  if (j.is_number_float()) {
    j = tidy(static_cast<float>(j.get<double>()));
  } else if (j.is_array() || j.is_object()) {
    for (auto& v : j) tidy_numbers(v);
  }
}

inline nlohmann::json vec(glm::vec3 v) {
  return nlohmann::json::array({tidy(v.x), tidy(v.y), tidy(v.z)});
}

// A reply's [x, y, z] back as a vector.
inline glm::vec3 vec3_of(const nlohmann::json& v) {
  return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()};
}

inline const std::string& text(const nlohmann::json& r, const char* key) {
  if (!r.contains(key)) throw Refusal(std::string("the request needs \"") + key + "\"");
  if (!r[key].is_string() || r[key].get_ref<const std::string&>().empty())
    throw Refusal(std::string("\"") + key + "\" must be a non-empty text");
  return r[key].get_ref<const std::string&>();
}

inline bool flag(const nlohmann::json& r, const char* key) {
  if (!r.contains(key))
    throw Refusal(std::string("the request needs \"") + key + "\" (true or false)");
  if (!r[key].is_boolean()) throw Refusal(std::string("\"") + key + "\" must be true or false");
  return r[key].get<bool>();
}

inline double number(const nlohmann::json& r, const char* key,
                     std::optional<double> fallback = std::nullopt) {
  if (!r.contains(key)) {
    if (fallback) return *fallback;
    throw Refusal(std::string("the request needs \"") + key + "\" (a number)");
  }
  if (!r[key].is_number()) throw Refusal(std::string("\"") + key + "\" must be a number");
  double v = r[key].get<double>();
  if (!std::isfinite(v)) throw Refusal(std::string("\"") + key + "\" must be finite");
  return v;
}

inline bool has_text(const nlohmann::json& r, const char* key) {
  return r.contains(key) && !r[key].is_null();
}

}  // namespace runner::detail

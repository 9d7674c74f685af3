/*
 * Keeps one process-wide JSON object of settings and answers typed lookups on its top-level keys;
 * a missing key and a value of the wrong type look alike to a getter's caller.
 */
#include "platform/engine/data/settings.hpp"

#include <nlohmann/json.hpp>

#include "platform/engine/data/json_limits.hpp"

namespace engine {
namespace {
nlohmann::json& values() {
  static nlohmann::json v = nlohmann::json::object();
  return v;
}
}  // namespace

bool Settings::load_json(std::string_view text) {
  std::string problem;
  auto parsed = parse_bounded_json(text, problem);
  // Both checks come before the assignment, so refused text leaves the earlier settings in place.
  if (!parsed || !parsed->is_object()) return false;
  nlohmann::json j = std::move(*parsed);
  values() = std::move(j);
  return true;
}

bool Settings::merge_json(std::string_view text) {
  std::string problem;
  auto parsed = parse_bounded_json(text, problem);
  if (!parsed || !parsed->is_object()) return false;
  const nlohmann::json& j = *parsed;
  // The merge is shallow: {"a":{"x":3}} over {"a":{"x":1,"y":2}} drops y, and a null is stored,
  // not taken as a removal.
  for (auto& [k, v] : j.items()) values()[k] = v;
  return true;
}

std::string Settings::get_string(std::string_view key, std::string_view fallback) {
  auto it = values().find(std::string(key));
  if (it == values().end() || !it->is_string()) return std::string(fallback);
  return it->get<std::string>();
}

std::vector<std::string> Settings::get_strings(std::string_view key) {
  std::vector<std::string> out;
  auto it = values().find(std::string(key));
  if (it == values().end() || !it->is_array()) return out;
  // Elements that are not strings are skipped: ["a", 1, "b"] gives "a" and "b".
  for (auto& v : *it)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

double Settings::get_number(std::string_view key, double fallback) {
  auto it = values().find(std::string(key));
  if (it == values().end() || !it->is_number()) return fallback;
  return it->get<double>();
}

// True for a null or wrongly typed value too, so a getter may still return its fallback.
bool Settings::has(std::string_view key) {
  return values().contains(std::string(key));
}
void Settings::clear() {
  values() = nlohmann::json::object();
}

}  // namespace engine

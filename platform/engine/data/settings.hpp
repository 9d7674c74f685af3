#pragma once
// Release settings that are not scene data (ad unit identifiers, the package name, the feed and
// link addresses), read from content/settings.json and overridden by the runner's --settings.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Settings {
 public:
  // Replaces all settings with the keys of a JSON object text; false (and nothing changed)
  // when the text is not a JSON object.
  static bool load_json(std::string_view json_object_text);
  // Adds or replaces the keys of a JSON object text; keys it lacks keep their values.
  static bool merge_json(std::string_view json_object_text);
  static std::string get_string(std::string_view key, std::string_view fallback = "");
  static std::vector<std::string> get_strings(std::string_view key);
  // The key's number, or `fallback` when it is missing or not a number.
  static double get_number(std::string_view key, double fallback);
  static bool has(std::string_view key);
  static void clear();
};

}  // namespace engine

/*
 * Refuses outside JSON that would be costly or lossy to take in: parse_bounded_json measures
 * nesting with json_nesting_depth before the parser runs, and the number helpers check the range
 * before they narrow a value. Failures come back as nullopt.
 */
#include "platform/engine/data/json_limits.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/engine/core/regular_files.hpp"

namespace engine {

std::size_t json_nesting_depth(std::string_view text, std::size_t stop_after) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // Depth grows one level at a time, so a text that is too deep returns exactly stop_after +
      // 1: 65 for a limit of 64.
      if (deepest > stop_after) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<nlohmann::json> parse_bounded_json(std::string_view text, std::string& problem) {
  if (json_nesting_depth(text) > kMaxJsonDepth) {
    problem = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    problem = std::string("not valid JSON: ") + e.what();
    return std::nullopt;
  }
}

std::optional<int> json_int32(const nlohmann::json& v) {
  // The library counts unsigned values as integers too, so this branch must come first: read as
  // int64, a value above 2^63 - 1 would wrap before the range check. 2147483648 is refused here.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(u);
  }
  if (!v.is_number_integer()) return std::nullopt;
  const auto i = v.get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(i);
}

std::optional<float> json_float32(const nlohmann::json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // The comparison is made in double, before the cast, because converting an out-of-range double
  // to float is undefined.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

std::optional<std::string> read_content_file(const std::filesystem::path& file,
                                             std::string& problem) {
  return read_regular_file(file, kMaxContentFileBytes, problem);
}

}  // namespace engine

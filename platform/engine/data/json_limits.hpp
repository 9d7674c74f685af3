#pragma once
// Bounds on JSON that comes from outside the program (requests, scene and settings files):
// nesting is checked on the text before anything is built, so a value nested thousands deep is
// refused with a message instead of exhausting the stack of the code that walks it.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kMaxJsonDepth = 64;  // arrays and objects inside each other
inline constexpr std::size_t kMaxContentFileBytes = 8u
                                                    << 20;  // one scene, fragment or settings file

// The deepest nesting of arrays and objects in `text`, counting stops once past `stop_after`
// (the rest of the text is not looked at). Brackets inside strings do not count.
std::size_t json_nesting_depth(std::string_view text, std::size_t stop_after = kMaxJsonDepth);

// Parses `text` as one JSON value within kMaxJsonDepth. On failure returns nullopt and sets
// `problem` to a message without the file name ("nested deeper than 64", "not valid JSON: ...").
std::optional<nlohmann::json> parse_bounded_json(std::string_view text, std::string& problem);

// A JSON number as the 32-bit type it is meant for; nullopt when it is not one (a whole number
// outside -2^31..2^31-1, which plain conversion would wrap; a fraction for an int; a value whose
// float is not finite, such as 1e39). Never wraps, never rounds an integer.
std::optional<int> json_int32(const nlohmann::json& v);
std::optional<float> json_float32(const nlohmann::json& v);

// Reads a content file: it must be a regular file (not a folder, FIFO or device) of at most
// kMaxContentFileBytes. Returns nullopt and sets `problem` ("is a folder, not a file", ...).
std::optional<std::string> read_content_file(const std::filesystem::path& file,
                                             std::string& problem);

}  // namespace engine

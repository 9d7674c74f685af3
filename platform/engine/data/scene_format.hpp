#pragma once
// One canonical layout for scene files, fragments and templates, so a diff shows what changed
// and nothing else: known keys in a fixed order (an object's id, name and transform before its
// components and children), other keys sorted, every scene object a block of its own with one key
// per line (a template instance that adds no components is packed instead, its keys as many to a
// line as fit, so a list of instances reads as a table), and anything that fits in a short line
// written on one line. A number with a point is
// written in the fewest digits that read back to the same single-precision value, the precision
// the game keeps numbers in (0.8, never 0.7999999999999998). Formatting never changes what the
// file loads to, and formatting a formatted file changes nothing.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// The canonical text of a parsed scene, fragment or template document (ends with a newline).
std::string canonical_scene_text(const nlohmann::json& doc);

}  // namespace engine

#pragma once
// Parameters of scene templates. A template declares them with their defaults:
//
//   {"params": {"size": [1, 1, 1], "material": "Plaster_Mat", "doorWidth": 0}, "object": {...}}
//
// and uses them in any value of its tree (a part's name, position, a field, a nested instance's
// own "params"):
//   "$size"            the value itself (any JSON: a number, a list, a text)
//   "$size[1]"         an element of a list
//   "$(size[0] / 2 + 0.1)"  a number worked out from numbers and parameters: + - * / and ( )
//   "{material} lamp"  a text or number put into a text ("{name}" stays the instance's name)
//   "$$..."            a text that starts with "$"
// An instance passes values in its own "params"; the others keep their defaults. A value must be
// of its default's kind (a number for a number, a list of as many elements for a list with
// elements, any list for an empty one).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

// The values of an instance: the template's defaults with the instance's own over them. Every
// problem is appended to `problems`, prefixed with `where`.
nlohmann::json resolve_params(const nlohmann::json& declared, const nlohmann::json* given,
                              const std::string& where, std::vector<std::string>& problems);

// Replaces every use of a parameter in `tree` (in place). Problems name the value's text.
void substitute_params(nlohmann::json& tree, const nlohmann::json& values, const std::string& where,
                       std::vector<std::string>& problems);

}  // namespace engine

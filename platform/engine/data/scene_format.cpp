#include "platform/engine/data/scene_format.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace engine {

using nlohmann::json;

namespace {

constexpr std::size_t kLineWidth = 100;

// What a JSON value is in a scene file decides its key order and whether it is always a block.
enum class Role { Document, SceneObject, Component, Other };

constexpr std::array<std::string_view, 9> kDocumentKeys = {"name",      "include", "skybox",
                                                           "materials", "sprites", "documents",
                                                           "params",    "object",  "objects"};
constexpr std::array<std::string_view, 19> kObjectKeys = {
    "dress",  "template", "id",    "name",       "tag",     "layer", "active",
    "parent", "position", "euler", "scale",      "params",  "names", "set",
    "plan",   "bands",    "lamps", "components", "children"};
constexpr std::array<std::string_view, 3> kComponentKeys = {"type", "enabled", "fields"};

template <std::size_t N>
std::vector<std::string> ordered_keys(const json& o, const std::array<std::string_view, N>& known) {
  std::vector<std::string> keys;
  for (auto k : known)
    if (o.contains(std::string(k))) keys.emplace_back(k);
  // Keys the layout does not know (the loader reports them) keep their sorted place at the end.
  for (auto& [k, v] : o.items())
    if (std::find(known.begin(), known.end(), k) == known.end()) keys.push_back(k);
  return keys;
}

std::vector<std::string> keys_of(const json& o, Role role) {
  switch (role) {
    case Role::Document:
      return ordered_keys(o, kDocumentKeys);
    case Role::SceneObject:
      return ordered_keys(o, kObjectKeys);
    case Role::Component:
      return ordered_keys(o, kComponentKeys);
    case Role::Other:
      break;
  }
  std::vector<std::string> keys;
  for (auto& [k, v] : o.items()) keys.push_back(k);
  return keys;
}

// The role of the elements or value under `key` of an object of role `role`.
Role role_under(Role role, const std::string& key) {
  if ((role == Role::Document && (key == "objects" || key == "object")) ||
      (role == Role::SceneObject && key == "children"))
    return Role::SceneObject;
  if (role == Role::SceneObject && key == "components") return Role::Component;
  return Role::Other;
}

// A fraction in the fewest digits that read back to the same single-precision value, the
// precision the game keeps every number in: 0.8 for 0.7999999999999998. It stays a fraction
// (2.0, not 2), since the loader tells a whole number from a number with a point.
// Of the shortest texts, the one nearest the value as written, so 1234.5678 stays 1234.5678.
std::string shortest_fraction(double value) {
  const float kept = static_cast<float>(value);
  if (kept == 0.0f) return std::signbit(kept) ? "-0.0" : "0.0";
  char text[64];
  int digits = 1;
  for (; digits < 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    if (std::strtof(text, nullptr) == kept) break;
  }
  const int exponent = std::atoi(std::strchr(text, 'e') + 1);
  if (exponent < -5 || exponent >= 16) return text;  // 1.5e-07: as the JSON library writes it
  std::snprintf(text, sizeof text, "%.*f", std::max(0, digits - 1 - exponent), value);
  std::string fixed = text;
  if (fixed.find('.') == std::string::npos) fixed += ".0";
  return fixed;
}

std::string scalar(const json& v) {
  if (v.is_number_float() && std::isfinite(v.get<double>()) &&
      std::abs(v.get<double>()) <= std::numeric_limits<float>::max())
    return shortest_fraction(v.get<double>());
  return v.dump(-1, ' ', false, json::error_handler_t::strict);
}

// One line: `{"a": 1, "b": [1, 2]}`, keys in the role's order.
std::string inline_text(const json& v, Role role) {
  if (v.is_object()) {
    if (v.empty()) return "{}";
    std::string out = "{";
    bool first = true;
    for (auto& k : keys_of(v, role)) {
      out += (first ? "" : ", ") + scalar(json(k)) + ": " + inline_text(v[k], role_under(role, k));
      first = false;
    }
    return out + "}";
  }
  if (v.is_array()) {
    if (v.empty()) return "[]";
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + inline_text(v[i], role);
    return out + "]";
  }
  return scalar(v);
}

// A template instance that adds no components of its own reads as a row of a table: its keys, in
// their order, as many to a line as fit, each key with its whole value. Returns false (writes
// nothing) when one key and its value do not fit a line, or the object is no such instance.
bool write_packed(const json& v, Role role, std::size_t indent, std::string& out) {
  if (role != Role::SceneObject || !v.is_object() || !v.contains("template") ||
      v.contains("components") || v.contains("children"))
    return false;
  std::vector<std::string> pairs;
  for (auto& k : keys_of(v, role)) {
    pairs.push_back(scalar(json(k)) + ": " + inline_text(v[k], role_under(role, k)));
    if (indent + 1 + pairs.back().size() + 2 > kLineWidth) return false;  // + ", " or "},"
  }
  std::string text = "{";
  std::size_t column = indent + 1;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const bool last = i + 1 == pairs.size();
    const std::size_t after = last ? 2 : 1;  // "}," or ","
    if (i > 0 && column + 2 + pairs[i].size() + after > kLineWidth) {
      text += ",\n" + std::string(indent + 1, ' ');
      column = indent + 1;
    } else if (i > 0) {
      text += ", ";
      column += 2;
    }
    text += pairs[i];
    column += pairs[i].size();
  }
  out += text + "}";
  return true;
}

void write(const json& v, Role role, std::size_t indent, std::size_t prefix, std::string& out) {
  if (write_packed(v, role, indent + prefix, out)) return;
  const bool container = v.is_object() || v.is_array();
  // Scene objects and documents are always blocks; everything else goes on one line if it fits.
  const bool block =
      container && !v.empty() &&
      (role == Role::Document || role == Role::SceneObject ||
       indent + prefix + inline_text(v, role).size() + 1 > kLineWidth);  // + the comma
  if (!block) {
    out += inline_text(v, role);
    return;
  }
  const std::string pad(indent + 2, ' ');
  if (v.is_object()) {
    out += "{\n";
    const auto keys = keys_of(v, role);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string head = scalar(json(keys[i])) + ": ";
      out += pad + head;
      write(v[keys[i]], role_under(role, keys[i]), indent + 2, head.size(), out);
      out += i + 1 < keys.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + "}";
    return;
  }
  out += "[\n";
  for (std::size_t i = 0; i < v.size(); ++i) {
    out += pad;
    write(v[i], role, indent + 2, 0, out);
    out += i + 1 < v.size() ? ",\n" : "\n";
  }
  out += std::string(indent, ' ') + "]";
}

}  // namespace

std::string canonical_scene_text(const json& doc) {
  std::string out;
  write(doc, doc.is_object() ? Role::Document : Role::Other, 0, 0, out);
  return out + "\n";
}

}  // namespace engine

/*
 * Finds components in the shipped scene JSON by their type name and hands their texts or rows to
 * tests. Each public list is a function-local static filled on its first call, so the files are
 * parsed once per process and the returned references stay valid until exit. A missing file,
 * component or key throws; the static then stays unset and the next call tries again.
 */
#include "tests/support/story_tasks.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace cafe_test {
namespace {

nlohmann::json read_json(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return nlohmann::json::parse(in);
}

// The fields of the first component of `type` anywhere in `j`.
const nlohmann::json* fields_of(const nlohmann::json& j, const std::string& type) {
  // The search is depth-first and stops at the first match. An object of the right type but
  // without "fields" is not a match, though its children are still searched.
  if (j.is_object()) {
    if (j.value("type", "") == type && j.contains("fields")) return &j["fields"];
    for (const auto& [_, v] : j.items())
      if (const auto* found = fields_of(v, type)) return found;
  } else if (j.is_array()) {
    for (const auto& v : j)
      if (const auto* found = fields_of(v, type)) return found;
  }
  return nullptr;
}

// The result points into `doc`, so it must be used or copied while `doc` is alive; `file` only
// serves the error text.
const nlohmann::json& component_fields(const nlohmann::json& doc, const std::string& type,
                                       const std::filesystem::path& file) {
  const auto* fields = fields_of(doc, type);
  if (!fields) throw std::runtime_error(file.string() + " has no " + type + " with fields");
  return *fields;
}

}  // namespace

// The variable is read on every call, but the cached lists keep what their first call loaded, so a
// later change does not reach them.
std::filesystem::path shipped_content() {
  const char* c = std::getenv("CAFE_CONTENT");
  return c ? c : "content";
}

const nlohmann::json& shipped_level_rows() {
  static const nlohmann::json rows = [] {
    const auto file = shipped_content() / "scenes" / "Cafe" / "level-table.json";
    // The parsed document is a temporary that dies with this statement. The lambda returns by
    // value, so the rows are copied out before that.
    return component_fields(read_json(file), "LevelTable", file).at("levels");
  }();
  return rows;
}

const std::vector<std::string>& story_tasks() {
  static const std::vector<std::string> tasks = [] {
    const auto file = shipped_content() / "scenes" / "Cafe.json";
    return component_fields(read_json(file), "Level_N_TaskManager", file)
        .at("Task_Descriptions")
        .get<std::vector<std::string>>();
  }();
  return tasks;
}

const std::vector<std::string>& rescue_tasks() {
  static const std::vector<std::string> tasks = [] {
    std::vector<std::string> out;
    for (int level = 11; level <= 15; ++level) {
      const auto file =
          shipped_content() / "scenes" / "Cafe" / ("level-" + std::to_string(level) + ".json");
      out.push_back(component_fields(read_json(file), "LevelStartPoint", file)
                        .at("taskText")
                        .get<std::string>());
    }
    return out;
  }();
  return tasks;
}

const std::vector<std::string>& all_level_tasks() {
  static const std::vector<std::string> tasks = [] {
    std::vector<std::string> all = story_tasks();
    all.insert(all.end(), rescue_tasks().begin(), rescue_tasks().end());
    return all;
  }();
  return tasks;
}

}  // namespace cafe_test

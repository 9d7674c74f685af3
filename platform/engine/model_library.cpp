/*
 * Fills a ModelLibrary from a JSON manifest and finds its models by id. load gives up with a
 * single message when the file cannot be opened, is not JSON or has no "models" list; after that,
 * a bad model is reported and skipped while the others are still added. Callers reach the shared
 * instance through model_library().
 */
#include "platform/engine/model_library.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

std::vector<std::string> ModelLibrary::load(const std::filesystem::path& manifest) {
  std::vector<std::string> problems;
  const std::string where = manifest.string() + ": ";
  std::ifstream in(manifest);
  if (!in) return {where + "cannot be read"};
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    return {where + "not valid JSON: " + e.what()};
  }
  if (!doc.is_object() || !doc.contains("models") || !doc["models"].is_array())
    return {where + "needs \"models\": [ ... ]"};
  catalogs = doc.value("catalogs", std::string());
  triangle_budget = doc.value("triangle_budget", 0);
  for (const auto& m : doc["models"]) {
    ModelEntry e;
    if (!m.is_object() || !m.contains("id") || !m["id"].is_string()) {
      problems.push_back(where + "each model needs an \"id\"");
      continue;
    }
    e.id = m["id"].get<std::string>();
    e.catalog = m.value("catalog", std::string());
    e.entry = m.value("entry", std::string());
    // A missing "size" becomes null, which fails the is_array() test, so one condition covers both
    // the absent and the malformed case.
    const auto size = m.value("size", nlohmann::json());
    if (!size.is_array() || size.size() != 3 || !size[0].is_number() || !size[1].is_number() ||
        !size[2].is_number() || size[0].get<float>() <= 0 || size[1].get<float>() <= 0 ||
        size[2].get<float>() <= 0) {
      problems.push_back(where + "model '" + e.id + "' needs \"size\": [width, height, depth] above 0");
      continue;
    }
    e.size = {size[0].get<float>(), size[1].get<float>(), size[2].get<float>()};
    // emplace does not overwrite: the first model with an id stays and the later one is only
    // reported.
    if (!entries_.emplace(e.id, e).second) problems.push_back(where + "model '" + e.id + "' is listed twice");
  }
  return problems;
}

// Returns null for an unknown id, so the result must be tested before use.
const ModelEntry* ModelLibrary::find(const std::string& id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

ModelLibrary& model_library() {
  static ModelLibrary library;
  return library;
}

}  // namespace engine

/*
 * Loads the model manifest in two stages: load reads and parses the text within limits, and
 * read_entries checks the document and stores its models by id. Problems come back as messages
 * carrying the manifest's path, and JSON type errors are turned into such a message as well. A
 * model without a usable id or size is skipped and the rest are kept, after which find looks them
 * up in the shared library.
 */
#include "platform/engine/models/model_library.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/engine/data/json_limits.hpp"

namespace engine {

std::vector<std::string> ModelLibrary::load(const std::filesystem::path& manifest) {
  const std::string where = manifest.string() + ": ";
  std::string problem;
  std::optional<std::string> text = read_content_file(manifest, problem);
  std::optional<nlohmann::json> parsed;
  // Parsing runs only when there is text, so `problem` holds the reason of whichever step failed
  // first.
  if (text) parsed = parse_bounded_json(*text, problem);
  if (!parsed) return {where + problem};
  const nlohmann::json& doc = *parsed;
  // A value of the wrong type (a number where a text belongs) is the manifest's fault, said as
  // such with the file's name, never the JSON library's bare message.
  try {
    // value() throws when a key exists with another type, such as a number for "catalog". Reading
    // stops there: models stored before it stay in the library, and this one message replaces the
    // problems collected so far.
    return read_entries(doc, where);
  } catch (const nlohmann::json::exception& e) {
    return {where + "a value has the wrong type: " + e.what()};
  }
}

std::vector<std::string> ModelLibrary::read_entries(const nlohmann::json& doc,
                                                    const std::string& where) {
  std::vector<std::string> problems;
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
    const auto size = m.value("size", nlohmann::json());
    // The order of the tests matters: the length is known before an element is indexed, and each
    // element is known to be a number before it is converted. A zero or negative side is refused.
    if (!size.is_array() || size.size() != 3 || !size[0].is_number() || !size[1].is_number() ||
        !size[2].is_number() || size[0].get<float>() <= 0 || size[1].get<float>() <= 0 ||
        size[2].get<float>() <= 0) {
      problems.push_back(where + "model '" + e.id +
                         "' needs \"size\": [width, height, depth] above 0");
      continue;
    }
    e.size = {size[0].get<float>(), size[1].get<float>(), size[2].get<float>()};
    // Optional, so a missing or non-numeric value keeps the entry's default without a message. A
    // number outside the range is pulled in: 1.7 becomes 1.
    if (const auto gloss = m.value("gloss", nlohmann::json()); gloss.is_number())
      e.gloss = std::clamp(gloss.get<float>(), 0.0f, 1.0f);
    if (const auto blob = m.value("blob_shadow", nlohmann::json()); blob.is_boolean())
      e.blob_shadow = blob.get<bool>();
    // The first model with an id wins. Entries are not cleared between loads, so an id from an
    // earlier manifest counts as a duplicate as well.
    if (!entries_.emplace(e.id, e).second)
      problems.push_back(where + "model '" + e.id + "' is listed twice");
  }
  return problems;
}

// Gives a pointer to the stored entry, not a copy, or null when the id is unknown.
const ModelEntry* ModelLibrary::find(const std::string& id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

ModelLibrary& model_library() {
  static ModelLibrary library;
  return library;
}

}  // namespace engine

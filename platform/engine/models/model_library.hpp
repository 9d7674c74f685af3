#pragma once
// The models the scenes may name: content/models/models.json lists each model's id, the
// furniture catalog and entry it is converted from, and its size in metres (width, height,
// depth: the catalog's own dimensions). The headless game needs no mesh data: a box collider
// that gives no size of its own takes the size of its object's model from here.
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

struct ModelEntry {
  std::string id, catalog, entry;
  glm::vec3 size{1.0f};      // metres along x (width), y (height), z (depth)
  float gloss = 0.0f;        // how polished its surfaces look, 0 (matte, the default) to 1
  bool blob_shadow = false;  // stands on the floor: a soft shadow is drawn under it
};

class ModelLibrary {
 public:
  // Reads a manifest; problems (unreadable file, a model without id or size, a repeated id) are
  // returned, one line each, and the entries that could be read are kept.
  std::vector<std::string> load(const std::filesystem::path& manifest);
  const ModelEntry* find(const std::string& id) const;
  const std::map<std::string, ModelEntry>& entries() const { return entries_; }
  std::string catalogs;     // the folder holding the catalogs' .sh3f files
  int triangle_budget = 0;  // per model, after simplification
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::string> read_entries(const nlohmann::json& doc, const std::string& where);
  std::map<std::string, ModelEntry> entries_;
};

// The library the scene loader consults (loaded with the content folder).
ModelLibrary& model_library();

}  // namespace engine

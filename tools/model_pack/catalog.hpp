#pragma once
// Reading the furniture catalogs: each .sh3f file is a zip archive holding the models (OBJ, MTL,
// textures) and PluginFurnitureCatalog.properties, which lists every entry's id, model path,
// size in centimetres, optional rotation and creator.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace model_pack {

class ZipArchive {
 public:
  explicit ZipArchive(const std::string& path);  // throws when it cannot be opened
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  // The bytes of an entry ("scopia/door/door.obj"); nothing when absent. Names are matched
  // exactly first, then ignoring case (some MTL files spell their textures differently).
  std::optional<std::vector<char>> read(const std::string& name);
  bool contains(const std::string& name) const;

 private:
  std::optional<std::string> resolve(const std::string& name) const;
  void* zip_ = nullptr;
  std::map<std::string, std::string> lower_to_name_;
};

// Java properties: "key=value" lines, '#' comments, \uXXXX and backslash escapes.
std::map<std::string, std::string> parse_properties(const std::string& text);

struct CatalogEntry {
  std::string id, name, model, creator;
  float width = 0, depth = 0, height = 0;           // centimetres
  float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major, model -> upright
};

// Entries by their short id (the part after the catalog's "Name#").
std::map<std::string, CatalogEntry> catalog_entries(
    const std::map<std::string, std::string>& props);

// "a/b/../c.obj" -> "a/c.obj"; backslashes become slashes, leading slashes go.
std::string normalise_path(const std::string& path);

}  // namespace model_pack

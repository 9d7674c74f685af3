#pragma once
// Scenes as data. A scene file lists objects (id, name, tag, layer, active, parent or nested
// children, transform) and their components with field values and bound calls; the loader
// creates them through the registry. Every unknown type, field, operation, wrong value type and
// dangling reference is reported with file, object and field, and the scene is refused.
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
struct Material;
struct Sprite;

// Objects nest at most this deep, counting nested children and flat parents together.
inline constexpr std::size_t kMaxObjectDepth = 64;

class SceneError : public std::runtime_error {
 public:
  explicit SceneError(std::vector<std::string> problems);
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

// Included fragment files already read, by path: a library reads each once, as it does its scenes.
using SceneFragments = std::map<std::string, nlohmann::json>;

class SceneLibrary {
 public:
  // `content` holds build.json (the build list) and scenes/<name>.json.
  explicit SceneLibrary(std::filesystem::path content);

  const std::vector<std::string>& build_list() const { return build_list_; }
  // A name that can only mean a file directly in scenes/: not empty, no '/', '\\', '..' or
  // control characters.
  static bool plain_scene_name(std::string_view name);
  std::filesystem::path file_of(const std::string& scene) const;
  // Builds the scene into the engine (inside the engine's build bracket). Throws SceneError.
  void build(Engine& engine, const std::string& scene);
  // Scene files and their fragments are read once and kept; this drops the kept copies of a
  // scene's file and of the fragments it includes, so the next build reads them again (files
  // edited while the game runs).
  void forget(const std::string& scene);

  // Checks scene files without running any game code: every problem, one line each.
  static std::vector<std::string> validate_file(const std::filesystem::path& file);

 private:
  const nlohmann::json& document(const std::string& scene);
  std::filesystem::path content_;
  std::vector<std::string> build_list_;
  std::map<std::string, nlohmann::json> cache_;
  SceneFragments fragments_;
};

// Builds one parsed scene document into the engine; problems are prefixed with `file`.
// Returns the problems (empty on success). The caller owns the build bracket. With `read`, the
// included fragments are taken from it when there and kept in it once read.
std::vector<std::string> build_scene_document(Engine& engine, const nlohmann::json& doc,
                                              const std::string& file,
                                              SceneFragments* read = nullptr);

}  // namespace engine

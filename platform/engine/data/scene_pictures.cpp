#include "platform/engine/data/scene_pictures.hpp"

#include <map>
#include <mutex>

#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/net/network.hpp"

namespace engine {
namespace {

struct Held {
  std::string bytes;  // the file as it was decoded: a changed file decodes anew
  std::weak_ptr<Texture> texture;
};

struct ScenePictures {
  std::mutex mutex;
  std::map<std::string, Held> by_file;
  std::shared_ptr<PictureBudget> budget = std::make_shared<PictureBudget>(kScenePictureBudgetBytes);
};

// Scenes load on the main thread and, in tests and tools, on others: one table behind a lock.
ScenePictures& pictures() {
  static ScenePictures* table = new ScenePictures();  // outlives every texture it hands out
  return *table;
}

}  // namespace

std::shared_ptr<Texture> shared_scene_picture(const std::filesystem::path& file, int max_side,
                                              std::string& problem) {
  auto bytes = read_content_file(file, problem);
  if (!bytes) return nullptr;
  ScenePictures& table = pictures();
  const std::lock_guard lock(table.mutex);
  Held& held = table.by_file[file.lexically_normal().string()];
  if (auto texture = held.texture.lock(); texture && held.bytes == *bytes) return texture;
  std::string why;
  auto texture = decode_picture(*bytes, max_side, max_side, &why);
  if (!texture) {
    problem = "does not decode: " + why;
    return nullptr;
  }
  texture = table.budget->hold(std::move(texture), &why);
  if (!texture) {
    problem = "does not fit: " + why;
    return nullptr;
  }
  held.bytes = std::move(*bytes);
  held.texture = texture;
  return texture;
}

std::size_t scene_picture_bytes_held() {
  return pictures().budget->held();
}

void set_scene_picture_budget(std::size_t bytes) {
  pictures().budget->set_limit(bytes);
}

}  // namespace engine

// Feeds arbitrary bytes to the scene loader as a scene file: it is refused with problems that
// each name the file, or built into a scratch engine whose objects all sit in one hierarchy of
// bounded depth, with no component woken (validating runs no game code) and nothing left behind.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "platform/engine/components/engine_types.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/data/scene_loader.hpp"

int cafe_fuzz::scene_file(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    engine::register_engine();
    engine::Log::set_sink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)ready;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  auto doc = engine::parse_bounded_json(text, problem);
  if (!doc) {
    check(!problem.empty(), "a refused file says why");
    return 0;
  }
  // The file sits in a folder of its own, so includes name nothing that exists.
  const std::string file = "/nonexistent-fuzz-folder/scene.json";
  engine::Engine scratch;
  {
    engine::Engine::BuildScope never_woken(scratch);
    auto problems = engine::build_scene_document(scratch, *doc, file);
    for (const auto& p : problems) check(p.rfind(file, 0) == 0, "every problem names the file");
    const bool accepted = problems.empty();
    scratch.for_each_object([accepted](engine::SceneObject& o) {
      std::size_t depth = 1;
      for (auto* up = o.parent(); up && depth <= 10 * engine::kMaxObjectDepth; up = up->parent()) {
        ++depth;
        check(up != &o, "no object is its own ancestor");
      }
      if (accepted)
        check(depth <= engine::kMaxObjectDepth, "an accepted scene nests within the bound");
    });
  }
  check(scratch.live_objects() == 0, "a dropped build leaves nothing behind");
  return 0;
}

CAFE_FUZZ_ENTRY(cafe_fuzz::scene_file)

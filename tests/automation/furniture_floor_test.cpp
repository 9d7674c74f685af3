// The walker keeps its feet on the floor at the furniture: walking into a desk, a counter, a bed
// or a chair of the cafe levels from any side, at the game's frame rate and at a slow window's,
// leaves the player standing beside it, never on top. Only what is low enough to step on (the
// 0.3 m ledges) is stepped onto.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/input/touch_input.hpp"
#include "tests/support/session_fixture.hpp"

namespace {

using nlohmann::json;

// Furniture by name: what a player may walk into and must not climb.
bool is_furniture(const std::string& name) {
  for (const char* word :
       {"Desk", "Counter", "Bed", "Table", "Cabinet", "Chair", "Shelf", "Sofa", "Stool"})
    if (name.find(word) != std::string::npos) return true;
  return false;
}

TEST(FurnitureFloor, WalkingIntoEveryDeskCounterAndBedOfTheCafeLevelsLeavesTheFeetOnTheFloor) {
  for (int fps : {60, 15, 8})  // the game's pace, and a slow window's
    for (int index : {3, 4, 6, 8}) {
      SCOPED_TRACE("level " + std::to_string(index + 1) + " at " + std::to_string(fps) + " fps");
      game_test::FreshSession run("furniture-floor", 1, 1.0 / fps);
      run.send({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", index}});
      run.send({{"cmd", "load"}, {"scene", "Cafe"}});
      run.send({{"cmd", "seconds"}, {"s", 1.0}});
      engine::Engine& e = run.session().engine();
      fpskit::FirstPersonPlayer* player = nullptr;
      std::vector<const engine::Collider*> furniture;
      e.for_each_object([&](engine::SceneObject& o) {
        if (!o.active_in_hierarchy()) return;
        if (auto* p = o.get_component<fpskit::FirstPersonPlayer>(); p && p->enabled()) player = p;
        if (!is_furniture(o.name())) return;
        for (auto& c : o.components())
          if (auto* collider = dynamic_cast<const engine::Collider*>(c.get());
              collider && collider->enabled() && !collider->isTrigger)
            furniture.push_back(collider);
      });
      ASSERT_NE(player, nullptr);
      ASSERT_FALSE(furniture.empty()) << "no desk, counter or bed in this level";
      const float floor = player->transform().position().y;
      int walked_into = 0;
      for (const engine::Collider* piece : furniture) {
        const engine::Bounds b = piece->world_bounds();
        if (b.min.y > floor + 0.1f || b.max.y - floor < 0.5f)
          continue;  // not standing on this floor
        const glm::vec3 centre = (b.min + b.max) * 0.5f;
        const glm::vec3 half = (b.max - b.min) * 0.5f;
        const glm::vec3 sides[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const glm::vec3& side : sides) {
          const float out = glm::dot(glm::abs(side), half) + player->radius + 0.6f;
          const glm::vec3 start{centre.x + side.x * out, floor, centre.z + side.z * out};
          player->teleport(start);
          player->look_at({centre.x, floor + 1.6f, centre.z});
          run.send({{"cmd", "frames"}, {"n", 2}});
          const glm::vec3 placed = player->transform().position();
          // A spot inside a wall or another piece pushes the player away: nothing to walk from.
          if (glm::distance(glm::vec2(placed.x, placed.z), glm::vec2(start.x, start.z)) > 0.05f ||
              std::abs(placed.y - floor) > 0.05f)
            continue;
          run.send({{"cmd", "axis"}, {"name", "Vertical"}, {"value", 1}});
          float highest = floor;
          for (int f = 0; f < fps * 3 / 2; ++f) {
            run.send({{"cmd", "frames"}, {"n", 1}});
            highest = std::max(highest, player->transform().position().y);
          }
          run.send({{"cmd", "axis"}, {"name", "Vertical"}, {"value", 0}});
          ++walked_into;
          EXPECT_LT(highest - floor, 0.05f)
              << "walking into " << piece->object().path() << " from (" << side.x << ", " << side.z
              << ") lifted the feet " << highest - floor << " m";
        }
      }
      EXPECT_GT(walked_into, 0);
      std::printf("level %d at %d fps: %d walks into %zu pieces\n", index + 1, fps, walked_into,
                  furniture.size());
    }
}

}  // namespace

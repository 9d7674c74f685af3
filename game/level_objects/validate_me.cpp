/*
 * Tidies a level list in one pass, numbering the levels by child order and treating the first
 * child of each as its boat. Running it after a reorder renames them to match.
 */
#include "game/level_objects/validate_me.hpp"

#include <string>

#include "game/tags.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/core/object.hpp"

namespace level_objects {

void validate_me(engine::SceneObject& level_list) {
  level_list.transform().set_position(glm::vec3(0.0f));
  const auto& levels = level_list.children();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    levels[i]->set_name("Level_" + number);
    engine::SceneObject* boat = levels[i]->child(0);
    // A level without a boat still uses up its number, so later levels do not shift.
    if (!boat) continue;
    boat->set_name("Boat_" + number);
    boat->set_tag(tags::kBoat);
    // Only the boat's direct children are changed, not deeper ones.
    for (engine::SceneObject* part : boat->children()) {
      part->set_tag(tags::kUntagged);
      auto* collider = part->get_component<engine::Collider>();
      if (!collider) {
        auto* box = part->add_component<engine::BoxCollider>();
        // Without a mesh the new box keeps its default size.
        if (auto* mesh = part->get_component<engine::MeshRenderer>()) box->size = mesh->size;
        collider = box;
      }
      collider->isTrigger = false;
    }
  }
}

}  // namespace level_objects

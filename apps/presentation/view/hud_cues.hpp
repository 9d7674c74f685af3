#pragma once
// The HUD's drawn cues, as interface items: the marker that shows the player where the level's
// current goal is (over it while it is in view, at the screen's edge with an arrow when it is not)
// and the minimap (the surroundings seen from above, the player, the goal). They are drawn into
// the slots the scene marks with a HudOverlay, so the panels above them in the scene still cover
// them.
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "apps/presentation/view/scene_view.hpp"
#include "apps/presentation/view/ui_layout.hpp"

namespace cafe_app {

// Where the player stands and looks, for the cues.
struct CueViewer {
  glm::vec3 feet{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  const engine::SceneObject* rig = nullptr;  // its own meshes are not on the map
};

// The goal marker for a goal at world point `goal` seen through `view` on a screen of `screen`
// units. It never covers the crosshair in the screen's middle.
std::vector<UiItem> goal_marker_items(const SceneView& view, glm::vec2 screen, glm::vec3 goal,
                                      glm::vec3 viewer, engine::Color color);

// The minimap inside `area`: `metres` wide around the viewer, north up.
std::vector<UiItem> minimap_items(const SceneView& view, Rect area, float metres,
                                  const CueViewer& viewer, std::optional<glm::vec3> goal,
                                  engine::Color goal_color);

// Fills the frame's overlay slots for the current player and goal; nothing without a player.
void add_hud_cues(UiFrame& ui, const SceneView& view);

// A ring of dots around `centre` whose first `done` share (0 to 1) is lit: how far the thing
// being cleaned or put out is worn down.
std::vector<UiItem> progress_ring_items(glm::vec2 centre, float done);

// The rectangle around the crosshair that no cue covers.
Rect crosshair_clear_zone(glm::vec2 screen);

}  // namespace cafe_app

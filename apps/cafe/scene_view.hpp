#pragma once
// What the 3D view shows this frame, as plain data: the camera it is seen from, the light, and
// one draw per active object that carries a mesh renderer. The renderer turns it into pixels;
// tests read it directly.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/reflect.hpp"

namespace cafe_app {

enum class MeshKind { Box, Sphere, Cylinder, Plane };
MeshKind mesh_kind(const std::string& name);  // unknown names draw as boxes

struct MeshDraw {
  MeshKind mesh = MeshKind::Box;
  glm::mat4 model{1.0f};  // unit mesh -> world, the renderer's size included
  engine::Color color;
  const engine::SceneObject* object = nullptr;
};

struct SceneView {
  glm::mat4 view{1.0f}, projection{1.0f};
  glm::vec3 eye{0.0f};
  const engine::SceneObject* camera = nullptr;   // null: the default view
  bool player_view = false;                      // seen through the first-person player's eyes
  glm::vec3 light_direction{0.0f, -1.0f, 0.0f};  // towards which the light shines
  glm::vec3 light_color{1.0f};
  engine::Color sky_top{0.42f, 0.62f, 0.86f, 1.0f}, sky_bottom{0.80f, 0.86f, 0.92f, 1.0f};
  std::vector<MeshDraw> draws;
};

// Picks the camera: the first-person player's view, unless another active camera with a higher
// depth is on (a cutscene); without a player, the active camera with the highest depth.
SceneView build_scene_view(const engine::Engine& engine, float aspect);

}  // namespace cafe_app

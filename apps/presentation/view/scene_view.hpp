#pragma once
// What the 3D view shows this frame, as plain data: the camera it is seen from, the light, and
// one draw per active object that carries a mesh renderer. The renderer turns it into pixels;
// tests read it directly.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "apps/presentation/view/character_pose.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/reflect.hpp"

namespace engine {
class ParticleSystem;
}

namespace cafe_app {

// Beacon: a goal marker's shape over its footprint, a ring on the ground with a faint glowing
// column rising from it and fading out, readable from afar and from inside.
// Blob: a soft round shadow on the ground, dark in the middle and fading to nothing at its edge,
// drawn under the models that stand on the floor.
enum class MeshKind { Box, Sphere, Cylinder, Plane, Beacon, Blob };
MeshKind mesh_kind(const std::string& name);  // unknown names draw as boxes

// How a surface looks: its colour, an optional procedural texture repeated `tiling` times a
// metre, a glow, and how polished it is (its "_Gloss", 0 matte .. 1 mirror-like highlights).
struct SurfaceLook {
  engine::Color color;
  std::string texture;
  float tiling = 1.0f;
  float emission = 0.0f;
  float gloss = 0.0f;
};
SurfaceLook surface_of(const engine::Material* material);

struct MeshDraw {
  MeshKind mesh = MeshKind::Box;
  std::string model_id;   // a model of the pack, drawn instead of `mesh` when set
  glm::mat4 model{1.0f};  // unit mesh (or the model at its own size) -> world
  glm::vec3 size{1.0f};   // the primitive's size in metres (its texture repeats over it)
  engine::Color color;
  SurfaceLook look;
  std::vector<std::pair<std::string, SurfaceLook>> overrides;  // model part -> look
  const engine::SceneObject* object = nullptr;
};

// A point or spot light of the scene, in world space.
struct LightView {
  glm::vec3 position{0.0f}, direction{0.0f, -1.0f, 0.0f}, color{1.0f};
  float range = 10.0f;
  float cos_cutoff = -1.0f;  // spot lights: the cosine of half their cone; -1 for point lights
};

// A live particle as the window draws it: a camera-facing soft disc `size` metres across, its
// colour sRGB with its alpha, brightened by `glow`; added to what is behind it or laid over it.
struct SpriteView {
  glm::vec3 position{0.0f};
  float size = 0.1f;
  engine::Color color;
  float glow = 0.0f;
  bool additive = false;
};

struct SceneView {
  glm::mat4 view{1.0f}, projection{1.0f};
  glm::vec3 eye{0.0f};
  const engine::SceneObject* camera = nullptr;   // null: the default view
  bool player_view = false;                      // seen through the first-person player's eyes
  glm::vec3 light_direction{0.0f, -1.0f, 0.0f};  // towards which the light shines
  glm::vec3 light_color{1.0f};
  bool has_sun = false;           // a directional light is on (it casts shadows)
  std::vector<LightView> lights;  // the point and spot lights that are on
  engine::Color sky_top{0.42f, 0.62f, 0.86f, 1.0f}, sky_bottom{0.80f, 0.86f, 0.92f, 1.0f};
  std::vector<MeshDraw> draws;
  std::vector<SpriteView> sprites;  // the particles of the systems that are on
};

// Picks the camera: the first-person player's view, unless another active camera with a higher
// depth is on (a cutscene); without a player, the active camera with the highest depth.
// `poses` (the run's, kept from frame to frame) moves the characters with their steps and hits;
// without it they stand as the scene places them.
SceneView build_scene_view(const engine::Engine& engine, float aspect, PoseMemory* poses = nullptr);

// The live particles of `system` as sprites.
void append_sprites(const engine::ParticleSystem& system, std::vector<SpriteView>& out);

// Whether `o` is `root` or lies under it.
bool in_subtree(const engine::SceneObject* o, const engine::SceneObject* root);
inline glm::vec4 to_vec(engine::Color c) {
  return {c.r, c.g, c.b, c.a};
}

}  // namespace cafe_app

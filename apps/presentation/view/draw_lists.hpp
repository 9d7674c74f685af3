#pragma once
// The renderer's front end: turns a SceneView into the lists each pass of the back end runs,
// without OpenGL. It culls the draws against the camera (the view's lists) and against the sun's
// volume (the shadow casters), gathers opaque draws that share a mesh run and a texture into one
// instanced draw, orders the opaque draws near to far and the see-through ones far to near, and
// works out the frame's lights in linear values. The back end (apps/cafe/render) executes the
// lists pass by pass; tests read them directly.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/presentation/view/scene_view.hpp"

namespace cafe_app {

// What the front end knows of a mesh the back end holds: the index runs it is drawn in (one per
// texture), its named parts (for repainting) and the sphere around it. `vertex_array` and the
// textures are the back end's handles, opaque here.
struct MeshRun {
  std::uint32_t texture = 0;
  std::uint32_t first = 0, count = 0;
};
struct MeshPartRun {
  std::string name;
  std::uint32_t texture = 0;
  std::uint32_t first = 0, count = 0;
};
struct MeshShape {
  std::uint32_t vertex_array = 0;
  std::vector<MeshRun> runs;  // together they cover the indices from 0 without gaps
  std::vector<MeshPartRun> parts;
  glm::vec3 centre{0.0f};
  float radius = 0.87f;
  bool transparent = false;  // a part is see-through
};

// The meshes and textures the draws name, as the back end has them.
class MeshSource {
 public:
  virtual ~MeshSource() = default;
  virtual const MeshShape& primitive(MeshKind kind) = 0;
  virtual const MeshShape* model(const std::string& id) = 0;  // null: the model has no file
  virtual std::uint32_t texture(const std::string& procedural_name) = 0;
};

// One instance's values, as the back end hands them to the vertex shader.
struct DrawInstance {
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};
  glm::vec4 size_tiling{1.0f};  // xyz: primitive size (texture mapping), w: repeats per metre
  glm::vec4 extra{0.0f};  // x: glow, y: 1 maps the texture over the size, z: 1 ignores the mesh's
                          // colour, w: gloss (0 matte .. 1 polished)
};

// One draw call: a run of a mesh's indices with one texture, for every instance.
struct DrawItem {
  const MeshShape* mesh = nullptr;
  std::uint32_t first = 0, count = 0;
  std::uint32_t texture = 0;
  std::vector<DrawInstance> instances;
  std::vector<const engine::SceneObject*> objects;  // whose each instance is, in step
};

// One particle's values for the sprite pass: centre and size, linear colour (brightened by its
// glow) and alpha.
struct SpriteInstance {
  glm::vec4 position_size{0.0f};
  glm::vec4 color{0.0f};
};

constexpr int kMaxLights = 8;
constexpr float kShadowReach = 14.0f;  // metres around the eye that the sun's shadows cover
constexpr float kShadowSweep = 50.0f;  // how far down the sun a caster's shadow is looked for

// The frame's lighting, linear.
struct FrameLighting {
  bool has_sun = false;
  glm::vec3 sun_direction{0.0f, -1.0f, 0.0f}, sun_color{0.0f};
  glm::vec3 sky{0.0f}, ground{0.0f}, fog_color{0.0f};
  glm::vec3 eye{0.0f};
  glm::vec2 fog{25.0f, 140.0f};  // where fog starts and where it is thickest, metres from the eye
  float exposure = 1.0f;         // scales the light before the filmic curve
  // The lights that can reach the view, nearest the eye first, at most kMaxLights: position and
  // range, colour, direction and the cosine of a spot's half cone (-1 for a point light).
  std::vector<glm::vec4> light_position, light_color, light_direction;
};

struct DrawLists {
  glm::mat4 view_projection{1.0f};        // the camera's, with the shake
  glm::mat4 light_view_projection{1.0f};  // the sun's shadow volume
  FrameLighting lighting;
  // Opaque draws inside the sun's volume whose shadow may fall into the view, whole meshes.
  std::vector<DrawItem> shadow_casters;
  std::vector<DrawItem> opaque;     // instanced, nearest first
  std::vector<DrawItem> repainted;  // models with repainted parts, one by one, nearest first
  // Soft shadows on the ground, laid over the opaque draws in any order, instanced.
  std::vector<DrawItem> ground_shadows;
  std::vector<DrawItem> blended;              // see-through, farthest first
  std::vector<SpriteInstance> laid_sprites;   // smoke and spray over the scene, farthest first
  std::vector<SpriteInstance> added_sprites;  // flames and sparks added to it, in any order
  int culled_sprites = 0;                     // particles outside the view
  int culled = 0;                             // draws outside the camera's view
};

// `pixels` is the frame's size and `shake` shifts the picture by that many pixels.
DrawLists build_draw_lists(const SceneView& view, MeshSource& meshes, glm::vec2 pixels,
                           glm::vec2 shake);

// The sun's shadow volume around `eye`: an orthographic box kShadowReach metres about it.
glm::mat4 sun_volume(glm::vec3 light_direction, glm::vec3 eye);

// The six planes of a view-projection's volume, each (normal, distance), pointing inwards.
std::array<glm::vec4, 6> frustum_planes(const glm::mat4& view_projection);
bool sphere_inside(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius);
// Whether the sphere, moved along `sweep` from where it is, passes through the volume at all
// (conservative: it may say yes for a path that only passes near a corner).
bool swept_sphere_inside(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius,
                         glm::vec3 sweep);

}  // namespace cafe_app

#pragma once
// Draws a SceneView's meshes: the pack's models (apps/cafe reads them from the model folder)
// and the primitive shapes, textured and lit by the sun (with a shadow map), the scene's point
// and spot lights and a sky-coloured ambient, with distance fog, in linear light written out
// gamma-encoded, into a multisampled frame that is then resolved onto the window. Objects that
// share a mesh part and a texture are drawn together, instanced; objects outside the view are
// skipped.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/cafe/render/gl.hpp"
#include "apps/presentation/view/scene_view.hpp"

namespace cafe_app {

struct RenderStats {
  int draw_calls = 0;          // the view's own draws (the shadow pass not included)
  int shadow_draw_calls = 0;   // the sun's shadow pass
  std::int64_t triangles = 0;  // drawn in the view
  int culled = 0;              // objects outside the view
};

class SceneRenderer {
 public:
  SceneRenderer(bool gles, std::filesystem::path model_dir);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Binds the multisampled frame of `pixels` and clears it; the caller then draws the sky.
  void begin(glm::ivec2 pixels);
  // Draws the meshes; `shake` shifts the picture by that many pixels.
  void draw(const SceneView& view, glm::vec2 shake);
  // Resolves the frame onto the window's framebuffer.
  void end();
  const RenderStats& stats() const { return stats_; }
  // Whether a model's mesh file was found and loaded (models without one draw as boxes).
  bool has_model(const std::string& id);
  // The sphere around a model (its centre and radius in metres; a unit box without a file).
  std::pair<glm::vec3, float> model_bounds(const std::string& id);
  // Draws `view` alone into the bottom-left `size` pixels of the multisampled frame (sized for
  // `window_pixels`), cleared to `backdrop`, and resolves that corner into `target_fbo`
  // (ui_model_inset.cpp). The interface shows models this way, in order with its pictures.
  void draw_inset(const SceneView& view, glm::ivec2 size, glm::ivec2 window_pixels,
                  glm::vec4 backdrop, GLuint target_fbo);

 private:
  struct Batch {  // a run of indices drawn with one texture
    GLuint texture = 0;
    std::uint32_t first = 0, count = 0;
  };
  struct PartRange {
    std::string name;
    glm::vec4 color{1.0f};
    GLuint texture = 0;
    std::uint32_t first = 0, count = 0;
  };
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<Batch> batches;
    std::vector<PartRange> parts;
    glm::vec3 centre{0.0f};
    float radius = 1.0f;
    bool transparent = false;
  };
  struct Instance {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 size_tiling;  // xyz: primitive size (texture mapping), w: repeats per metre
    glm::vec4
        extra;  // x: glow, y: 1 maps the texture over the size, z: 1 ignores the mesh's colour
  };
  struct Group {
    const GpuMesh* mesh = nullptr;
    std::uint32_t first = 0, count = 0;
    GLuint texture = 0;
    std::vector<Instance> instances;
  };

  GpuMesh upload(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices);
  const GpuMesh* mesh_for(const MeshDraw& d);
  GLuint texture_file(const std::filesystem::path& file);
  GLuint procedural(const std::string& name);
  void ensure_targets(glm::ivec2 pixels);
  void draw_groups(const std::vector<Group>& groups, bool shadow_pass);
  GLuint compile(const char* vertex, const char* fragment);

  bool gles_;
  std::filesystem::path model_dir_;
  GLuint program_ = 0, shadow_program_ = 0;
  GLuint instance_vbo_ = 0;
  std::map<MeshKind, GpuMesh> primitives_;
  std::map<std::string, std::unique_ptr<GpuMesh>> models_;  // null: no file
  std::map<std::string, GLuint> textures_;
  GLuint white_ = 0;
  GLuint msaa_fbo_ = 0, msaa_color_ = 0, msaa_depth_ = 0;
  GLuint shadow_fbo_ = 0, shadow_map_ = 0;
  glm::ivec2 target_size_{0};
  glm::ivec4 viewport_{0};  // where in the frame draw() draws
  int samples_ = 4;
  GLint window_fbo_ = 0;
  RenderStats stats_;
};

}  // namespace cafe_app

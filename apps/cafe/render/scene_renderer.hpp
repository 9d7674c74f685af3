#pragma once
// The renderer's back end: draws a SceneView's meshes (the pack's models, which apps/cafe reads
// from the model folder, and the primitive shapes), textured and lit by the sun (with a shadow
// map), the scene's point and spot lights and a sky-coloured ambient, with distance fog, in
// linear light written out gamma-encoded, into a multisampled frame that is then resolved onto
// the window. What to draw, in which pass and order, comes from the front end's draw lists
// (apps/presentation/view/draw_lists.hpp); this file runs them pass by pass: the sun's shadow
// map, the opaque draws, the repainted models, the see-through draws.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/cafe/render/gl.hpp"
#include "apps/cafe/render/render_quality.hpp"
#include "apps/presentation/view/draw_lists.hpp"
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
  // What the picture may cost from the next frame on (render_quality.hpp); the highest tier until
  // set. Multisampling is capped at what the driver offers.
  void set_quality(const RenderQuality& quality);
  const RenderQuality& quality() const { return quality_; }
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
  struct GpuMesh {
    MeshShape shape;  // shape.vertex_array is the mesh's vertex array object
    GLuint vbo = 0, ibo = 0;
  };
  // The meshes and textures as the front end sees them.
  class Meshes : public MeshSource {
   public:
    explicit Meshes(SceneRenderer& owner) : owner_(owner) {}
    const MeshShape& primitive(MeshKind kind) override;
    const MeshShape* model(const std::string& id) override;
    std::uint32_t texture(const std::string& procedural_name) override;

   private:
    SceneRenderer& owner_;
  };
  // The scene program and its uniforms' locations, looked up once when it is linked.
  struct LitProgram {
    GLuint id = 0;
    GLint vp = -1, light_vp = -1, has_sun = -1, sun_dir = -1, sun_color = -1, sky = -1, ground = -1,
          eye = -1, fog_color = -1, fog = -1, light_count = -1, light_pos = -1, light_color = -1,
          light_dir = -1, tex = -1, shadow = -1, exposure = -1;
  };
  struct ShadowProgram {
    GLuint id = 0;
    GLint vp = -1;
  };
  struct SpriteProgram {
    GLuint id = 0;
    GLint vp = -1, right = -1, up = -1, exposure = -1, added = -1;
  };

  GpuMesh upload(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices);
  const GpuMesh* load_model(const std::string& id);  // null: no file
  GLuint texture_file(const std::filesystem::path& file);
  GLuint procedural(const std::string& name);
  void ensure_targets(glm::ivec2 pixels);
  void shadow_pass(const DrawLists& lists);
  void lit_uniforms(const DrawLists& lists);
  void run(const std::vector<DrawItem>& items, bool shadow_pass);
  void run_laid_over(const std::vector<DrawItem>& items);  // blended, without writing depth
  void make_sprite_quad();
  void sprite_pass(const DrawLists& lists, const SceneView& view);

  bool gles_;
  std::filesystem::path model_dir_;
  LitProgram lit_;
  ShadowProgram shadow_;
  SpriteProgram sprite_;
  GLuint sprite_vao_ = 0, sprite_corners_ = 0, sprite_instances_ = 0;
  Meshes meshes_{*this};
  GLuint instance_vbo_ = 0;
  std::vector<DrawInstance> instance_buffer_;  // kept between frames: no allocation per frame
  std::map<MeshKind, GpuMesh> primitives_;
  std::map<std::string, std::unique_ptr<GpuMesh>> models_;  // null: no file
  std::map<std::string, GLuint> textures_;
  GLuint white_ = 0;
  GLuint msaa_fbo_ = 0, msaa_color_ = 0, msaa_depth_ = 0;
  GLuint shadow_fbo_ = 0, shadow_map_ = 0;
  glm::ivec2 target_size_{0};
  glm::ivec4 viewport_{0};  // where in the frame draw() draws
  int samples_ = 4;         // 0: a frame without multisampling
  int max_samples_ = 4;     // what the driver offers
  RenderQuality quality_;
  glm::ivec2 scene_pixels_{0};  // the corner of the frame the scene is drawn in (render scale)
  GLint window_fbo_ = 0;
  RenderStats stats_;
};

}  // namespace cafe_app

#pragma once
// Draws a SceneView and interface draw lists with OpenGL (3.3 core or ES 3.0): lit meshes with
// depth, then the interface on top with textures for sprites and SDL2_ttf texts.
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/cafe/render/gl.hpp"
#include "apps/cafe/render/scene_renderer.hpp"
#include "apps/presentation/view/scene_view.hpp"
#include "apps/presentation/view/ui_layout.hpp"

typedef struct _TTF_Font TTF_Font;

namespace cafe_app {

// RGBA pixels read back from the frame, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // The colour at (x, y) in pixels from the top left; clamped to the picture.
  glm::u8vec4 at(int x, int y) const;
};

class Renderer {
 public:
  // Needs a current OpenGL context. `font_dir` holds DejaVuSans.ttf; `model_dir` the model
  // pack (the build's "models" folder).
  Renderer(bool gles, std::string font_dir, std::filesystem::path model_dir = default_model_dir());
  // CAFE_MODEL_DIR from the environment, else the pack this build made.
  static std::filesystem::path default_model_dir();
  // What the last draw_scene() drew.
  const RenderStats& scene_stats() const { return scene_.stats(); }
  SceneRenderer& scene_renderer() { return scene_; }
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Starts a frame of `pixels` (the drawable size); `ui_scale` pixels per screen unit; `shake`
  // shifts the whole picture by that many pixels (a vibration).
  void begin_frame(glm::ivec2 pixels, float ui_scale, glm::vec2 shake = glm::vec2(0.0f));
  void draw_scene(const SceneView& view);
  void draw_ui(const std::vector<UiItem>& items, glm::vec2 screen);
  // Reads the frame drawn so far.
  Picture read_pixels() const;

  // The size a text takes in screen units when laid out within `wrap_width` units, in `face`.
  glm::vec2 measure_text(const std::string& text, int font_size, float wrap_width,
                         const std::string& face = std::string());

  // Reads the faces texts may name from `content`/interface.json ({"fonts": {"Title": file}},
  // files relative to the content folder). Returns the problems; a face that is missing keeps
  // the plain face.
  std::vector<std::string> load_faces(const std::filesystem::path& content);

 private:
  // Texts are set at this many pixels per interface unit: the screen's scale, but never below
  // the reference screen's, so a small screen (a phone held upright) shows a text wrapped as on
  // the reference screen, drawn smaller, instead of breaking words that fit there.
  float text_pixels_per_unit() const;
  struct TextTexture {
    GLuint texture = 0;
    int width = 0, height = 0;  // pixels
    std::uint64_t last_used = 0;
  };
  struct SpriteTexture {
    std::weak_ptr<engine::Texture> source;
    GLuint texture = 0;
  };
  GLuint compile(const char* vertex, const char* fragment);
  TTF_Font* font(int pixel_size, const std::string& face);
  // `left`: the lines of a wrapped text start at its left edge instead of each being centred.
  const TextTexture* text_texture(const std::string& text, int pixel_size, int wrap_pixels,
                                  const std::string& face = std::string(), bool left = false);
  // A rounded rectangle of `radius` pixels with an outline (ui_styles.cpp).
  void draw_rounded(const Rect& rect, glm::vec4 color, float radius, glm::vec4 border);
  // A model turning on its own little stage inside `rect` (ui_model_inset.cpp).
  void draw_model_inset(const UiItem& item, const Rect& rect);
  GLuint sprite_texture(const std::shared_ptr<engine::Texture>& texture);
  // A new texture of the interface (a text, a sprite, the model inset's picture): RGBA rows of
  // `rgba` (none: left undefined), smooth when scaled, clamped at its edges; left bound.
  static GLuint interface_texture(int width, int height, const void* rgba);
  void draw_quad(const Rect& rect, glm::vec4 color, int mode, GLuint texture = 0,
                 glm::vec2 uv0 = glm::vec2(0.0f), glm::vec2 uv1 = glm::vec2(1.0f),
                 glm::vec4 color2 = glm::vec4(0.0f));
  void drop_stale_textures();

  bool gles_;
  std::string font_dir_;
  GLuint ui_program_ = 0;
  SceneRenderer scene_;
  glm::vec2 shake_{0.0f};
  GLuint quad_vao_ = 0, quad_vbo_ = 0;
  glm::ivec2 pixels_{0};
  glm::vec2 screen_{960.0f, 540.0f};
  float ui_scale_ = 1.0f;
  std::uint64_t frame_ = 0;
  std::map<std::string, TTF_Font*> fonts_;         // by size and file
  std::map<std::string, std::string> face_files_;  // face name -> font file
  GLuint inset_fbo_ = 0, inset_texture_ = 0;       // where a model of the interface is drawn
  glm::ivec2 inset_size_{0};
  std::map<std::string, TextTexture> texts_;
  std::map<const engine::Texture*, SpriteTexture> sprites_;
};

}  // namespace cafe_app

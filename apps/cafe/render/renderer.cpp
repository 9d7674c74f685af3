/*
 * Draws a frame in a fixed order: begin_frame() sets the sizes and the shake that the other steps
 * read and clears the window, draw_scene() lays down the sky and the meshes, draw_ui() paints the
 * interface on top, and read_pixels() can copy the result. Flat, textured and text items go
 * through draw_quad(), one unit square stretched by a shader whose mode decides the look. Texts
 * and sprites become textures once and stay in maps, which begin_frame() prunes. The OpenGL
 * context must be current throughout.
 */
#include "apps/cafe/render/renderer.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "apps/cafe/render/gl_program.hpp"

namespace cafe_app {
namespace {

// Stretches the unit square over u_rect, given in screen units from the top left, and flips y for
// OpenGL: on a 960 by 540 screen (0, 0) lands at (-1, 1) and (480, 270) at (0, 0).
const char* kUiVertex = R"(
layout(location = 0) in vec2 a_pos;
uniform vec4 u_rect;
uniform vec2 u_screen;
uniform vec4 u_uv;
out vec2 v_uv;
out vec2 v_local;
void main() {
  vec2 p = u_rect.xy + a_pos * u_rect.zw;
  v_uv = mix(u_uv.xy, u_uv.zw, a_pos);
  v_local = a_pos;
  gl_Position = vec4(p.x / u_screen.x * 2.0 - 1.0, 1.0 - p.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// u_mode picks the look: 1 a tinted texture, 2 a gradient from top to bottom, 3 a disc that fades
// over the outer 5% of its radius, 4 a rounded panel, otherwise a flat colour. In mode 4, d is the
// distance to the panel's edge, negative inside; the outline takes 2% of the shorter side, held
// between 1.5 and 2.5, so a side of 100 gives 2. With u_color2 fully transparent no outline shows.
const char* kUiFragment = R"(
in vec2 v_uv;
in vec2 v_local;
uniform sampler2D u_tex;
uniform int u_mode;
uniform vec4 u_color;
uniform vec4 u_color2;
uniform vec2 u_size;    // the rectangle's size in pixels (mode 4)
uniform float u_radius; // its corner radius in pixels (mode 4)
out vec4 frag;
void main() {
  if (u_mode == 4) {
    // A rounded panel or button: a soft light from above, an outline, an antialiased edge.
    vec2 p = (v_local - vec2(0.5)) * u_size;
    vec2 q = abs(p) - (u_size * 0.5 - vec2(u_radius));
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - u_radius;
    float inside = clamp(0.5 - d, 0.0, 1.0);
    float edge = clamp(0.5 - d - clamp(min(u_size.x, u_size.y) * 0.02, 1.5, 2.5), 0.0, 1.0);
    vec3 body = u_color.rgb * mix(1.06, 0.94, v_local.y);  // the middle keeps the colour
    vec4 fill = vec4(body, u_color.a);
    vec4 line = vec4(u_color2.rgb, max(u_color2.a, 0.0));
    frag = mix(mix(fill, line, line.a), fill, edge);
    frag.a *= inside;
  } else if (u_mode == 1) {
    frag = texture(u_tex, v_uv) * u_color;
  } else if (u_mode == 2) {
    frag = mix(u_color, u_color2, v_local.y);
  } else if (u_mode == 3) {
    float d = length(v_local - vec2(0.5)) * 2.0;
    frag = vec4(u_color.rgb, u_color.a * clamp((1.0 - d) * 20.0, 0.0, 1.0));
  } else {
    frag = u_color;
  }
}
)";

}  // namespace

// In a picture 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. An empty picture gives zeros,
// as it has no edge to clamp to.
glm::u8vec4 Picture::at(int x, int y) const {
  if (width <= 0 || height <= 0) return glm::u8vec4(0);
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Renderer::Renderer(bool gles, std::string font_dir, std::filesystem::path model_dir)
    : gles_(gles), font_dir_(std::move(font_dir)), scene_(gles, std::move(model_dir)) {
  if (!TTF_WasInit() && TTF_Init() != 0)
    throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
  ui_program_ = compile(kUiVertex, kUiFragment);
  // Two triangles covering the unit square; the vertex array remembers their layout, so
  // draw_quad() just binds it.
  const float quad[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glGenVertexArrays(1, &quad_vao_);
  glGenBuffers(1, &quad_vbo_);
  glBindVertexArray(quad_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, quad_vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
}

// Has to run while the context is current and SDL_ttf is still started, since it frees textures
// and fonts.
Renderer::~Renderer() {
  for (auto& [_, t] : texts_) glDeleteTextures(1, &t.texture);
  for (auto& [_, s] : sprites_) glDeleteTextures(1, &s.texture);
  if (inset_fbo_) glDeleteFramebuffers(1, &inset_fbo_);
  if (inset_texture_) glDeleteTextures(1, &inset_texture_);
  glDeleteBuffers(1, &quad_vbo_);
  glDeleteVertexArrays(1, &quad_vao_);
  glDeleteProgram(ui_program_);
  for (auto& [_, f] : fonts_) TTF_CloseFont(f);
}

GLuint Renderer::compile(const char* vertex, const char* fragment) {
  return compile_program(gles_, vertex, fragment);
}

void Renderer::begin_frame(glm::ivec2 pixels, float ui_scale, glm::vec2 shake) {
  ++frame_;
  pixels_ = pixels;
  // Positive y moves the picture down; the viewport calls negate it because OpenGL counts up from
  // the bottom.
  shake_ = shake;
  ui_scale_ = ui_scale > 0.0f ? ui_scale : 1.0f;
  // In units, not pixels: 1920 by 1080 pixels at a scale of 2 make 960 by 540.
  screen_ = glm::vec2(pixels) / ui_scale_;
  glViewport(0, 0, pixels.x, pixels.y);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // A shake moves the whole picture; the uncovered edge stays dark.
  glViewport(static_cast<GLint>(std::lround(shake.x)), static_cast<GLint>(std::lround(-shake.y)),
             pixels.x, pixels.y);
  drop_stale_textures();
}

void Renderer::draw_scene(const SceneView& view) {
  scene_.begin(pixels_);
  // With the depth test off the sky writes no depth, so it cannot hide the meshes drawn after it.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  draw_quad(Rect{0, 0, screen_.x, screen_.y}, to_vec(view.sky_top), 2, 0, glm::vec2(0),
            glm::vec2(1), to_vec(view.sky_bottom));
  scene_.draw(view, shake_);
  scene_.end();
  // Back to the window, shifted by the shake, for the interface.
  glViewport(static_cast<GLint>(std::lround(shake_.x)), static_cast<GLint>(std::lround(-shake_.y)),
             pixels_.x, pixels_.y);
}

// `rect` is in the units of screen_. Blending and depth testing stay as the caller set them, and
// only mode 1 samples the texture.
void Renderer::draw_quad(const Rect& rect, glm::vec4 color, int mode, GLuint texture, glm::vec2 uv0,
                         glm::vec2 uv1, glm::vec4 color2) {
  glUseProgram(ui_program_);
  glUniform4f(glGetUniformLocation(ui_program_, "u_rect"), rect.x, rect.y, rect.w, rect.h);
  glUniform2f(glGetUniformLocation(ui_program_, "u_screen"), screen_.x, screen_.y);
  glUniform4f(glGetUniformLocation(ui_program_, "u_uv"), uv0.x, uv0.y, uv1.x, uv1.y);
  glUniform4fv(glGetUniformLocation(ui_program_, "u_color"), 1, glm::value_ptr(color));
  glUniform4fv(glGetUniformLocation(ui_program_, "u_color2"), 1, glm::value_ptr(color2));
  glUniform1i(glGetUniformLocation(ui_program_, "u_mode"), mode);
  glUniform1i(glGetUniformLocation(ui_program_, "u_tex"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(quad_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
}

void Renderer::draw_ui(const std::vector<UiItem>& items, glm::vec2 screen) {
  // The list is in screen units of `screen`; map it onto this frame's units.
  const glm::vec2 k = screen_ / glm::max(screen, glm::vec2(1.0f));
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque frame stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
  // 1, where the colour factors would leave 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const auto& item : items) {
    Rect r{item.rect.x * k.x, item.rect.y * k.y, item.rect.w * k.x, item.rect.h * k.y};
    const glm::vec4 color = to_vec(item.color);
    if (color.a <= 0.0f) continue;
    if (item.kind == UiItem::Kind::Model) {
      draw_model_inset(item, r);
      continue;
    }
    if (item.kind == UiItem::Kind::Quad) {
      // A texture wins over corners and outline, and those win over `round`. The corner is cut to
      // half the shorter side, so 30 on a rectangle 40 high becomes 20.
      if (item.texture) {
        draw_quad(r, color, 1, sprite_texture(item.texture), item.uv0, item.uv1);
      } else if (item.corner > 0.0f || item.border.a > 0.0f) {
        draw_rounded(r, color, std::min(item.corner * k.y, std::min(r.w, r.h) * 0.5f),
                     to_vec(item.border));
      } else {
        draw_quad(r, color, item.round ? 3 : 0);
      }
      continue;
    }
    // Text is rasterised in pixels and placed in units. At a ui_scale_ of 0.5 the text scale is 1,
    // so size 20 is set at 20 pixels and the quad shows it at half that. A wrap of 0 would make
    // SDL_ttf break at newlines only, hence the minimum of 1.
    const float text_scale = text_pixels_per_unit();
    const int px = std::max(1, static_cast<int>(std::lround(item.font_size * k.y * text_scale)));
    const int wrap = std::max(1, static_cast<int>(std::lround(r.w * text_scale)));
    const TextTexture* t =
        text_texture(item.text, px, wrap, item.font, item.align == UiItem::Align::Left);
    if (!t) continue;
    const float w = t->width / text_scale, h = t->height / text_scale;
    const float x = item.align == UiItem::Align::Left ? r.x : r.x + (r.w - w) * 0.5f;
    const float y = r.y + (r.h - h) * 0.5f;
    draw_quad(Rect{x, y, w, h}, color, 1, t->texture);
  }
  glDisable(GL_BLEND);
}

TTF_Font* Renderer::font(int pixel_size, const std::string& face) {
  pixel_size = std::clamp(pixel_size, 4, 256);
  // A face the interface file does not name, or one that cannot be opened, falls back to the
  // plain face: a label in the wrong face is better than none.
  auto named = face_files_.find(face);
  const std::string file =
      named != face_files_.end() ? named->second : font_dir_ + "/DejaVuSans.ttf";
  // Keyed by file rather than face name, so two faces with the same file share one open font.
  const std::string key = std::to_string(pixel_size) + "/" + file;
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixel_size);
  if (!f && named != face_files_.end()) return font(pixel_size, std::string());
  if (!f)
    throw std::runtime_error("cannot open DejaVuSans.ttf in " + font_dir_ + ": " + TTF_GetError());
  fonts_[key] = f;
  return f;
}

// The key holds what shapes the picture; colour is left out because glyphs are rendered white and
// tinted when drawn. The map owns the texture, and the returned pointer holds until
// drop_stale_textures() erases the entry. Null means the text could not be rendered.
const Renderer::TextTexture* Renderer::text_texture(const std::string& text, int pixel_size,
                                                    int wrap_pixels, const std::string& face,
                                                    bool left) {
  const std::string key = face + "/" + std::to_string(pixel_size) + "/" +
                          std::to_string(wrap_pixels) + (left ? "L/" : "/") + text;
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.last_used = frame_;
    return &it->second;
  }
  TTF_Font* f = font(pixel_size, face);
  // Alignment is a setting of the cached font, which other texts share, so it is set before each
  // rendering.
  TTF_SetFontWrappedAlign(f, left ? TTF_WRAPPED_ALIGN_LEFT : TTF_WRAPPED_ALIGN_CENTER);
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
      f, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap_pixels));
  if (!surface) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(surface);
  if (!rgba) return nullptr;
  TextTexture t;
  t.width = rgba->w;
  t.height = rgba->h;
  t.last_used = frame_;
  // A surface's rows may be padded to its pitch, while the upload expects them tight, so they are
  // copied one by one.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(t.width) * t.height * 4);
  for (int y = 0; y < t.height; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * t.width * 4],
                static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(t.width) * 4);
  SDL_FreeSurface(rgba);
  t.texture = interface_texture(t.width, t.height, pixels.data());
  return &(texts_[key] = t);
}

float Renderer::text_pixels_per_unit() const {
  return std::max(ui_scale_, 1.0f);
}

// Rounds size and wrap as draw_ui() does, so a centred text drawn at the same size and wrap reuses
// this texture. Words 120 pixels wide in a wrap of 400 measure 120, not 400; a text that cannot be
// rendered measures zero.
glm::vec2 Renderer::measure_text(const std::string& text, int font_size, float wrap_width,
                                 const std::string& face) {
  const float text_scale = text_pixels_per_unit();
  const int px = std::max(1, static_cast<int>(std::lround(font_size * text_scale)));
  const int wrap = std::max(1, static_cast<int>(std::lround(wrap_width * text_scale)));
  const TextTexture* t = text_texture(text, px, wrap, face);
  if (!t) return glm::vec2(0.0f);
  // A wrapped text's picture is as wide as the wrap; a text on one line is as wide as its words.
  int w = 0, h = 0;
  if (text.find('\n') == std::string::npos &&
      TTF_SizeUTF8(font(px, face), text.c_str(), &w, &h) == 0 && w <= wrap)
    return glm::vec2(static_cast<float>(w), static_cast<float>(t->height)) / text_scale;
  return glm::vec2(t->width, t->height) / text_scale;
}

// The map is keyed by address, which a new texture may reuse once the old one is freed; comparing
// the locked weak pointer tells them apart. A hit returns the first upload, so later changes to
// the same object's pixels do not show.
GLuint Renderer::sprite_texture(const std::shared_ptr<engine::Texture>& texture) {
  auto it = sprites_.find(texture.get());
  if (it != sprites_.end() && it->second.source.lock() == texture) return it->second.texture;
  if (it != sprites_.end()) glDeleteTextures(1, &it->second.texture);
  SpriteTexture s;
  s.source = texture;
  // OpenGL reads width * height * 4 bytes, 16384 for 64 by 64, so a shorter buffer is not handed
  // over.
  const bool complete =
      texture->pixels.size() >= static_cast<std::size_t>(texture->width) * texture->height * 4;
  s.texture = interface_texture(texture->width, texture->height,
                                complete ? texture->pixels.data() : nullptr);
  sprites_[texture.get()] = s;
  return s.texture;
}

GLuint Renderer::interface_texture(int width, int height, const void* rgba) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of any width are packed tight
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // The default minifying filter wants mipmaps; with just this one level the texture would be
  // incomplete and would not sample properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

void Renderer::drop_stale_textures() {
  // Texts not drawn for a few seconds (a timer's old values) give their textures back.
  for (auto it = texts_.begin(); it != texts_.end();) {
    // About three seconds at 60 frames a second. last_used is never ahead of frame_, so the
    // unsigned difference cannot wrap.
    if (frame_ - it->second.last_used > 180) {
      glDeleteTextures(1, &it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    // Sprites go by their source's life, not by age: one not drawn for a while keeps its texture.
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.texture);
      it = sprites_.erase(it);
    } else {
      ++it;
    }
  }
}

// OpenGL returns the bottom row first, so the copy turns the rows over: row 0 comes from raw row
// height - 1. It reads the whole drawable, including the dark edge a shake uncovers.
Picture Renderer::read_pixels() const {
  Picture p;
  p.width = pixels_.x;
  p.height = pixels_.y;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(p.width) * p.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  p.rgba.resize(raw.size());
  const std::size_t row = static_cast<std::size_t>(p.width) * 4;
  for (int y = 0; y < p.height; ++y)
    std::memcpy(&p.rgba[static_cast<std::size_t>(y) * row],
                &raw[static_cast<std::size_t>(p.height - 1 - y) * row], row);
  return p;
}

}  // namespace cafe_app

namespace cafe_app {

std::filesystem::path Renderer::default_model_dir() {
  // A variable that is set but empty counts as unset.
  if (const char* dir = std::getenv("CAFE_MODEL_DIR"); dir && *dir) return dir;
  return CAFE_MODEL_DIR;
}

}  // namespace cafe_app

// A model shown on the interface (the vehicle cards): drawn alone by the scene renderer into a
// corner of its multisampled frame, resolved into a texture of the card's size, and laid on the
// card like a picture, in the interface's drawing order.
#include <glm/gtc/matrix_transform.hpp>

#include "apps/cafe/render/renderer.hpp"

namespace cafe_app {

std::pair<glm::vec3, float> SceneRenderer::model_bounds(const std::string& id) {
  const GpuMesh* mesh = load_model(id);
  if (!mesh) return {glm::vec3(0.0f), 0.87f};
  return {mesh->shape.centre, mesh->shape.radius};
}

void SceneRenderer::draw_inset(const SceneView& view, glm::ivec2 size, glm::ivec2 window_pixels,
                               glm::vec4 backdrop, GLuint target_fbo) {
  ensure_targets(glm::max(window_pixels, size));
  size = glm::min(size, target_size_);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, size.x, size.y);
  glClearColor(backdrop.r, backdrop.g, backdrop.b, backdrop.a);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  viewport_ = glm::ivec4(0, 0, size.x, size.y);
  glViewport(0, 0, size.x, size.y);
  draw(view, glm::vec2(0.0f));
  // Resolving keeps the corner where it is (multisampled blits may not move pixels).
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_fbo);
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  viewport_ = glm::ivec4(0, 0, target_size_.x, target_size_.y);
}

void Renderer::draw_model_inset(const UiItem& item, const Rect& rect) {
  GLint window_fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window_fbo);
  const glm::ivec2 size(std::max(1, static_cast<int>(rect.w * ui_scale_)),
                        std::max(1, static_cast<int>(rect.h * ui_scale_)));
  if (size != inset_size_) {
    if (inset_fbo_) {
      glDeleteFramebuffers(1, &inset_fbo_);
      glDeleteTextures(1, &inset_texture_);
    }
    inset_size_ = size;
    inset_texture_ = interface_texture(size.x, size.y, nullptr);
    glGenFramebuffers(1, &inset_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, inset_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, inset_texture_, 0);
  }

  // The model stands on the stage's floor, turning, seen a little from above and framed whole.
  const auto [centre, radius] = scene_.model_bounds(item.model);
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  const float fov = glm::radians(30.0f);
  const float fit = std::min(1.0f, aspect);  // a narrow card needs the model further away
  const float distance = radius / std::sin(fov * 0.5f) / fit * 1.05f;
  const glm::vec3 eye =
      glm::vec3(0.0f, std::sin(glm::radians(18.0f)), -std::cos(glm::radians(18.0f))) * distance;
  SceneView view;
  view.eye = eye;
  view.view = glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
  view.projection = glm::perspective(fov, aspect, distance * 0.05f, distance * 3.0f);
  view.has_sun = true;
  view.light_direction = glm::normalize(glm::vec3(-0.4f, -1.0f, 0.6f));
  view.light_color = glm::vec3(1.1f);
  view.sky_top = {0.85f, 0.9f, 1.0f, 1.0f};
  view.sky_bottom = {0.55f, 0.5f, 0.45f, 1.0f};
  MeshDraw draw;
  draw.model_id = item.model;
  draw.model = glm::rotate(glm::mat4(1.0f), glm::radians(item.model_angle), glm::vec3(0, 1, 0)) *
               glm::translate(glm::mat4(1.0f), -centre);
  draw.color = {1, 1, 1, 1};
  draw.look.color = {1, 1, 1, 1};
  view.draws.push_back(draw);
  scene_.draw_inset(view, size, pixels_, glm::vec4(0.0f), inset_fbo_);

  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_fbo));
  glViewport(static_cast<GLint>(std::lround(shake_.x)), static_cast<GLint>(std::lround(-shake_.y)),
             pixels_.x, pixels_.y);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The texture's first row is the picture's bottom.
  draw_quad(rect, glm::vec4(1.0f, 1.0f, 1.0f, item.color.a), 1, inset_texture_,
            glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 0.0f));
}

}  // namespace cafe_app

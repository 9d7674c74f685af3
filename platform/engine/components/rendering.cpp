/*
 * Builds sprites, hands out the running engine's skybox material, and registers the fields of the
 * renderers, camera and light by name. Each describe pairs a string with a member pointer, so
 * renaming a member leaves its registered name unchanged.
 */
#include "platform/engine/components/rendering.hpp"

#include "platform/engine/core/engine.hpp"

namespace engine {

// Name, color and style keep their defaults. The sprite shares ownership of the texture with any
// copy the caller keeps.
std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, glm::vec2 origin,
                                       glm::vec2 size, glm::vec2 pivot, float pixels_per_unit) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect_origin = origin;
  s->rect_size = size;
  s->pivot = pivot;
  s->pixels_per_unit = pixels_per_unit;
  return s;
}

namespace {
struct SceneSky {
  std::shared_ptr<Material> material;
};
}  // namespace

// Returns a reference, so assigning through it replaces the material for the current run. Throws
// std::logic_error when no engine is running.
std::shared_ptr<Material>& skybox_material() {
  return Engine::current().run_state<SceneSky>().material;
}

void MaterialOverride::describe(StructBuilder<MaterialOverride>& s) {
  s.field("part", &MaterialOverride::part).field("material", &MaterialOverride::material);
}
void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh)
      .field("size", &MeshRenderer::size)
      .field("material", &MeshRenderer::material);
  t.field("model", &MeshRenderer::model).field("overrides", &MeshRenderer::overrides);
  t.field("offset", &MeshRenderer::offset).field("euler", &MeshRenderer::euler);
}
void SpriteRenderer::describe(TypeBuilder<SpriteRenderer>& t) {
  t.field("sprite", &SpriteRenderer::sprite).field("color", &SpriteRenderer::color);
}
void Camera::describe(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView).field("depth", &Camera::depth);
}
void Light::describe(TypeBuilder<Light>& t) {
  // The labels stand in the order of Light::Type: Directional 0, Point 1, Spot 2.
  t.field("type", &Light::type, {"Directional", "Point", "Spot"}).field("color", &Light::color);
  t.field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle);
}

}  // namespace engine

/*
 * Turns the engine's live scene into a SceneView, the plain data for one picture. build_scene_view
 * first finds the player's eye, then walks the objects once, gathering draws, sprites and lights
 * while it remembers the best rival camera and the first directional light. The camera and sun are
 * settled only after that walk, since a later object may still hold a better camera. The helpers
 * above it supply the matrices, surface looks and floor shadows. The result keeps raw pointers to
 * scene objects, so it must not outlive them.
 */
#include "apps/presentation/view/scene_view.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/models/model_library.hpp"
#include "platform/fpskit/first_person_player.hpp"

namespace cafe_app {
// A null `o` gives false, even when `root` is null too.
bool in_subtree(const engine::SceneObject* o, const engine::SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

namespace {

// The view matrix is the inverse of this one, so an object's scale left in it would shrink or
// stretch the whole picture.
glm::mat4 without_scale(const engine::Transform& t) {
  return glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

// The engine's cameras look along +z with y up (left-handed); OpenGL's look along -z.
glm::mat4 view_from(const glm::mat4& camera_to_world) {
  // The flip comes after the inverse, in camera space: a point 5 in front of the camera, at z =
  // +5, ends at z = -5, where OpenGL looks.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camera_to_world);
}

// The model's own place on its object; euler angles about z, then x, then y, as objects'.
glm::mat4 placement(const engine::MeshRenderer& mr) {
  // Primitives ignore `offset` and `euler`; only catalog models are shifted or turned on their
  // object.
  if (mr.model.empty()) return glm::mat4(1.0f);
  return glm::translate(glm::mat4(1.0f), mr.offset) *
         glm::mat4_cast(engine::quat_from_euler_degrees(mr.euler));
}

// The soft shadow on the floor under a model that stands there: an ellipse a little wider than
// its footprint, turned with it, just above its base so that it does not fight the floor.
MeshDraw blob_under(const MeshDraw& d, const engine::ModelEntry& entry) {
  constexpr float kSpread = 1.25f, kLift = 0.012f, kDarkness = 0.7f;
  // The model's origin is taken to be at half its height, so half of size.y below it is the base.
  const glm::vec3 base = glm::vec3(d.model * glm::vec4(0.0f, -entry.size.y * 0.5f, 0.0f, 1.0f));
  // Keeps only an axis's heading on the floor, at unit length. The length test avoids dividing by
  // zero when the axis points straight up or down.
  auto flat = [](glm::vec4 axis) {
    const glm::vec3 a(axis.x, 0.0f, axis.z);
    const float n = glm::length(a);
    return n > 1e-4f ? a / n : glm::vec3(1, 0, 0);
  };
  const glm::vec3 across = flat(d.model[0]), along = flat(d.model[2]);
  MeshDraw blob;
  blob.mesh = MeshKind::Blob;
  // The columns carry the blob's size: a footprint of 2 by 1 gives axes 2.5 and 1.25 long. The y
  // axis stays upright, so the shadow lies flat even under a tilted model.
  blob.model = glm::mat4(glm::vec4(across * entry.size.x * kSpread, 0.0f), glm::vec4(0, 1, 0, 0),
                         glm::vec4(along * entry.size.z * kSpread, 0.0f),
                         glm::vec4(base + glm::vec3(0.0f, kLift, 0.0f), 1.0f));
  blob.look.color = {0.0f, 0.0f, 0.0f, kDarkness};
  blob.color = blob.look.color;
  blob.object = d.object;
  return blob;
}

}  // namespace

void append_sprites(const engine::ParticleSystem& system, std::vector<SpriteView>& out) {
  const bool additive = system.blend == engine::ParticleSystem::Blend::Additive;
  for (const engine::Particle& p : system.particles())
    out.push_back({p.position, system.size_of(p), system.color_of(p), system.glow, additive});
}

SurfaceLook surface_of(const engine::Material* material) {
  SurfaceLook look;
  look.color = material ? material->color : engine::Color{0.8f, 0.8f, 0.8f, 1.0f};
  // Without a material the look is plain light grey, with the defaults for the rest.
  if (material) {
    look.texture = material->texture;
    look.tiling = material->tiling;
    look.emission = material->GetFloat("_Emission");
    look.gloss = std::clamp(material->GetFloat("_Gloss"), 0.0f, 1.0f);
  }
  return look;
}

MeshKind mesh_kind(const std::string& name) {
  if (name == "sphere") return MeshKind::Sphere;
  if (name == "cylinder") return MeshKind::Cylinder;
  if (name == "plane") return MeshKind::Plane;
  if (name == "beacon") return MeshKind::Beacon;
  if (name == "blob") return MeshKind::Blob;
  return MeshKind::Box;
}

SceneView build_scene_view(const engine::Engine& engine, float aspect, PoseMemory* poses) {
  SceneView v;
  const double now = engine.time();
  if (poses) poses->forget_unseen(now);
  const engine::Camera* best = nullptr;
  const engine::SceneObject* player_root = nullptr;
  const engine::SceneObject* player_eye = nullptr;
  // These defaults stand when the player's eye has no camera component.
  float player_fov = 60.0f;
  int player_depth = 0;
  if (auto* player = fpskit::FirstPersonPlayer::find();
      player && player->object().active_in_hierarchy()) {
    player_root = &player->object();
    player_eye = player->view.get() ? player->view.get() : player_root;
    if (auto* cam = player_eye->get_component<engine::Camera>()) {
      player_fov = cam->fieldOfView;
      player_depth = cam->depth;
    }
  }
  const engine::Light* light = nullptr;
  engine.for_each_object([&](engine::SceneObject& o) {
    if (!o.active_in_hierarchy()) return;
    if (auto* cam = o.get_component<engine::Camera>(); cam && cam->enabled()) {
      // The player's own cameras are left out here; they compete through player_depth below.
      if (!player_root || !in_subtree(&o, player_root))
        if (!best || cam->depth > best->depth) best = cam;
    }
    if (auto* l = o.get_component<engine::Light>(); l && l->enabled()) {
      if (l->type == engine::Light::Type::Directional) {
        // The first active directional light visited becomes the sun, and later ones are ignored.
        if (!light) light = l;
      } else {
        LightView lv;
        lv.position = o.transform().position();
        lv.direction = glm::normalize(o.transform().forward());
        lv.color = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        lv.range = std::max(l->range, 0.01f);
        // spotAngle is the full cone: 90 degrees gives cos 45, about 0.71. The clamp keeps the
        // half angle below 90, so a spot's cosine stays above zero and apart from a point light's
        // -1.
        if (l->type == engine::Light::Type::Spot)
          lv.cos_cutoff = std::cos(glm::radians(glm::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f));
        v.lights.push_back(lv);
      }
    }
    if (auto* ps = o.get_component<engine::ParticleSystem>(); ps && ps->enabled())
      append_sprites(*ps, v.sprites);
    if (auto* mr = o.get_component<engine::MeshRenderer>(); mr && mr->enabled()) {
      MeshDraw d;
      d.mesh = mesh_kind(mr->mesh);
      d.model_id = mr->model;
      // A model is drawn at its own size, so the scaling below becomes the identity for it.
      d.size = d.model_id.empty() ? mr->size : glm::vec3(1.0f);
      const glm::mat4 pose = poses ? poses->pose(o, now) : glm::mat4(1.0f);
      // Read from right to left: size, place on the object, object to world, then the character's
      // pose, which therefore acts in world space.
      d.model = pose * o.transform().local_to_world() * placement(*mr) *
                glm::scale(glm::mat4(1.0f), d.size);
      d.look = surface_of(mr->material.get());
      if (!d.model_id.empty()) {  // a model brings its own materials, and its catalog's gloss
        d.look = SurfaceLook{};
        if (const auto* entry = engine::model_library().find(d.model_id))
          d.look.gloss = entry->gloss;
      }
      d.color = d.look.color;
      for (const auto& ov : mr->overrides)
        d.overrides.emplace_back(ov.part, surface_of(ov.material.get()));
      d.object = &o;
      if (d.color.a > 0.0f) v.draws.push_back(d);
      // The shadow does not depend on the alpha test above, and needs the model to be in the
      // catalog.
      if (!d.model_id.empty())
        if (const auto* entry = engine::model_library().find(d.model_id);
            entry && entry->blob_shadow)
          v.draws.push_back(blob_under(d, *entry));
    }
  });

  float fov = 60.0f;
  // A tie goes to the player: with player_depth 0, a rival at depth 0 loses and one at depth 1
  // takes over.
  if (player_eye && (!best || best->depth <= player_depth)) {
    v.camera = player_eye;
    v.player_view = true;
    v.view = view_from(without_scale(player_eye->transform()));
    v.eye = player_eye->transform().position();
    fov = player_fov;
  } else if (best) {
    v.camera = &best->object();
    v.view = view_from(without_scale(best->object().transform()));
    v.eye = best->object().transform().position();
    fov = best->fieldOfView;
  } else {
    v.eye = glm::vec3(0.0f, 1.0f, -10.0f);
    v.view = view_from(glm::translate(glm::mat4(1.0f), v.eye));
  }
  // The angle is vertical; the clamp keeps its tangent finite and above zero. `aspect` is width
  // over height and must not be zero.
  v.projection =
      glm::perspective(glm::radians(glm::clamp(fov, 5.0f, 170.0f)), aspect, 0.05f, 500.0f);

  if (light) {
    v.has_sun = true;
    v.light_direction = glm::normalize(light->object().transform().forward());
    v.light_color = glm::vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
  } else {
    v.light_direction = glm::normalize(glm::vec3(0.35f, -1.0f, 0.5f));
  }
  if (auto& sky = engine::skybox_material()) {
    // A channel of 0.5 gives 0.4 at the top and 0.75 at the bottom, so the horizon is paler.
    // Without a skybox the SceneView defaults stay.
    const engine::Color c = sky->color;
    v.sky_top = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 1.0f};
    v.sky_bottom = {0.5f + c.r * 0.5f, 0.5f + c.g * 0.5f, 0.5f + c.b * 0.5f, 1.0f};
  }
  return v;
}

}  // namespace cafe_app

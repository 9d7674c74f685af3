/*
 * Sorts one frame's scene into per-pass lists in a single walk over its draws, nearest first.
 * build_draw_lists sets up the camera and sun volumes, has each draw placed with a bounding
 * sphere, tests it as a shadow caster and then against the camera, and sends it to the repainted,
 * ground shadow, blended or opaque list. Gatherer merges draws that can share a call, and its
 * output keeps the order in which they arrive. Sprites are culled and sorted separately at the
 * end. The items point to the source's meshes and the scene's objects, so both must outlive the
 * lists.
 */
#include "apps/presentation/view/draw_lists.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <tuple>

#include "platform/engine/models/model_library.hpp"

namespace cafe_app {

std::array<glm::vec4, 6> frustum_planes(const glm::mat4& view_projection) {
  // glm stores columns, so after the transpose m[i] is row i of the matrix. A point is inside when
  // -w <= x, y, z <= w in clip space, and each inequality gives one plane: w + x >= 0 is row 3
  // plus row 0.
  const glm::mat4 m = glm::transpose(view_projection);
  std::array<glm::vec4, 6> p = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  // Unit normals make the plane distances metres, which lets the sphere tests compare them with a
  // radius.
  for (auto& q : p) q /= glm::length(glm::vec3(q));
  return p;
}

bool sphere_inside(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius) {
  // Rejects only a sphere wholly behind a single plane, so one just outside a corner can still
  // pass; that costs a draw but never drops a visible one.
  for (const auto& p : planes)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

glm::mat4 sun_volume(glm::vec3 light_direction, glm::vec3 eye) {
  const glm::vec3 dir = glm::normalize(light_direction);
  // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical sun
  // takes Z instead of Y.
  const glm::vec3 up = std::abs(dir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The sun's camera stands 40 m back from the eye, so the 1 to 90 m depth range covers 39 m
  // towards the sun and 50 m past the eye.
  const glm::mat4 light_view = glm::lookAt(eye - dir * 40.0f, eye, up);
  return glm::ortho(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 1.0f, 90.0f) *
         light_view;
}

bool swept_sphere_inside(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius,
                         glm::vec3 sweep) {
  for (const auto& p : planes) {
    const glm::vec3 n(p);
    // Distance to a plane changes linearly along the sweep, so if both ends are behind the same
    // plane, everything between them is too.
    if (glm::dot(n, centre) + p.w < -radius && glm::dot(n, centre + sweep) + p.w < -radius)
      return false;
  }
  return true;
}

namespace {

glm::vec3 linear(glm::vec3 srgb) {
  // Clamped first because pow of a negative base with a fractional exponent is NaN.
  return glm::pow(glm::max(srgb, glm::vec3(0.0f)), glm::vec3(2.2f));
}
glm::vec3 rgb(engine::Color c) {
  return {c.r, c.g, c.b};
}

FrameLighting frame_lighting(const SceneView& view, const std::array<glm::vec4, 6>& planes) {
  FrameLighting f;
  f.has_sun = view.has_sun;
  f.sun_direction = glm::normalize(view.light_direction);
  // Light values are linear: the scene's colours are sRGB.
  f.sun_color = linear(view.light_color) * 1.1f;
  // Mostly a fixed grey, tinted by the sky: even a black sky leaves 0.65 * 0.42 = 0.273 of ambient
  // light.
  f.sky = glm::mix(glm::vec3(0.42f), linear(rgb(view.sky_top)), 0.35f);
  f.ground = f.sky * 0.55f;
  f.eye = view.eye;
  f.fog_color = linear(rgb(view.sky_bottom));
  // A lamp whose reach lies wholly outside the view lights nothing in it: every light costs each
  // drawn pixel, so only those that can reach the view are handed on.
  std::vector<LightView> lights;
  for (const LightView& l : view.lights)
    if (sphere_inside(planes, l.position, l.range)) lights.push_back(l);
  // Distance from the eye to the edge of the lamp's reach, negative inside it. A lamp 10 m off
  // with range 8 (2) ranks before one 5 m off with range 1 (4), so the limit drops the lamps whose
  // light is farthest away.
  auto reach = [&](const LightView& l) { return glm::length(l.position - view.eye) - l.range; };
  std::stable_sort(lights.begin(), lights.end(),
                   [&](const LightView& a, const LightView& b) { return reach(a) < reach(b); });
  if (lights.size() > kMaxLights) lights.resize(kMaxLights);
  for (const auto& l : lights) {
    f.light_position.emplace_back(l.position, l.range);
    f.light_color.emplace_back(linear(l.color), 0.0f);
    f.light_direction.emplace_back(l.direction, l.cos_cutoff);
  }
  return f;
}

// A draw placed in the world: its mesh and transform, its sphere, and the values its instances
// start from.
struct Placed {
  // Borrowed pointers: the source must keep earlier meshes at their addresses while later draws
  // are looked up.
  const MeshDraw* draw = nullptr;
  const MeshShape* mesh = nullptr;
  bool is_model = false, missing = false;
  glm::mat4 model{1.0f};
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
  float distance = 0.0f;  // from the eye
};

Placed place(const MeshDraw& d, MeshSource& meshes, glm::vec3 eye) {
  Placed p;
  p.draw = &d;
  p.is_model = !d.model_id.empty();
  p.mesh = p.is_model ? meshes.model(d.model_id) : &meshes.primitive(d.mesh);
  p.model = d.model;
  if (!p.mesh) {  // no mesh file: the model's box, at the library's size
    p.missing = true;
    p.mesh = &meshes.primitive(MeshKind::Box);
    const engine::ModelEntry* entry = engine::model_library().find(d.model_id);
    p.model = d.model * glm::scale(glm::mat4(1.0f), entry ? entry->size : glm::vec3(0.5f));
  }
  p.centre = glm::vec3(p.model * glm::vec4(p.mesh->centre, 1.0f));
  // The largest axis scale keeps the sphere around a mesh stretched unevenly: scaled (1, 3, 1), a
  // radius of 0.87 becomes 2.61.
  const float scale =
      std::max({glm::length(glm::vec3(p.model[0])), glm::length(glm::vec3(p.model[1])),
                glm::length(glm::vec3(p.model[2]))});
  p.radius = p.mesh->radius * scale;
  p.distance = glm::length(p.centre - eye);
  return p;
}

DrawInstance instance_of(const Placed& p) {
  const SurfaceLook& look = p.draw->look;
  DrawInstance inst;
  inst.model = p.model;
  // Models start white, and so does the box that replaces a missing one, since is_model stays set
  // for it; only primitives take the look's colour.
  inst.color = p.is_model ? glm::vec4(1.0f) : to_vec(look.color);
  inst.size_tiling = glm::vec4(p.draw->size, look.tiling);
  inst.extra = glm::vec4(look.emission, p.is_model ? 0.0f : 1.0f, 0.0f, look.gloss);
  return inst;
}

// Gathers instances into one draw per (mesh, index run, texture), in the order they first come.
class Gatherer {
 public:
  void add(const MeshShape* mesh, std::uint32_t first, std::uint32_t count, std::uint32_t texture,
           const DrawInstance& inst, const engine::SceneObject* object) {
    // The map stores the position the new item is about to take, so a repeated key finds its item
    // without a search through the vector.
    auto [it, fresh] = index_.try_emplace({mesh, first, texture}, items_.size());
    if (fresh) items_.push_back(DrawItem{mesh, first, count, texture, {}, {}});
    items_[it->second].instances.push_back(inst);
    items_[it->second].objects.push_back(object);
  }
  std::vector<DrawItem> take() { return std::move(items_); }

 private:
  std::map<std::tuple<const MeshShape*, std::uint32_t, std::uint32_t>, std::size_t> index_;
  std::vector<DrawItem> items_;
};

std::uint32_t index_count(const MeshShape& mesh) {
  std::uint32_t end = 0;
  // The runs cover the indices from 0 without gaps, so the furthest end is the whole mesh: runs
  // (0, 36) and (36, 12) give 48. No runs give 0.
  for (const auto& r : mesh.runs) end = std::max(end, r.first + r.count);
  return end;
}

void gather_sprites(const SceneView& view, const std::array<glm::vec4, 6>& planes, DrawLists& out) {
  std::vector<std::pair<float, SpriteInstance>> laid;
  for (const SpriteView& s : view.sprites) {
    // Invisible sprites are skipped before the culling test and are not counted as culled.
    if (s.color.a <= 0.0f || s.size <= 0.0f) continue;
    if (!sphere_inside(planes, s.position, s.size * 0.5f)) {
      ++out.culled_sprites;
      continue;
    }
    const SpriteInstance inst{glm::vec4(s.position, s.size),
                              glm::vec4(linear(rgb(s.color)) * (1.0f + s.glow), s.color.a)};
    // Added light sums to the same result in any order, so only the laid sprites need sorting;
    // squared distance orders them just as well without a root.
    if (s.additive) {
      out.added_sprites.push_back(inst);
    } else {
      const glm::vec3 d = s.position - view.eye;
      laid.push_back({glm::dot(d, d), inst});
    }
  }
  std::sort(laid.begin(), laid.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  out.laid_sprites.reserve(laid.size());
  for (const auto& [_, inst] : laid) out.laid_sprites.push_back(inst);
}

}  // namespace

DrawLists build_draw_lists(const SceneView& view, MeshSource& meshes, glm::vec2 pixels,
                           glm::vec2 shake) {
  DrawLists out;
  const glm::vec2 px = glm::max(pixels, glm::vec2(1.0f));
  // Clip space is 2 units wide, so one pixel is 2 / width: 10 pixels of 1000 shift by 0.02. Y is
  // negated because pixels count downwards. Applied after the projection, the shift is scaled by w
  // and moves near and far things equally on screen.
  const glm::mat4 shift = glm::translate(
      glm::mat4(1.0f), glm::vec3(2.0f * shake.x / px.x, -2.0f * shake.y / px.y, 0.0f));
  out.view_projection = shift * view.projection * view.view;
  // Taken without the shake, so the set of culled draws does not change as the picture trembles.
  const auto camera_planes = frustum_planes(view.projection * view.view);
  out.lighting = frame_lighting(view, camera_planes);
  std::array<glm::vec4, 6> sun_planes{};
  if (view.has_sun) {
    out.light_view_projection = sun_volume(view.light_direction, view.eye);
    sun_planes = frustum_planes(out.light_view_projection);
  }
  const glm::vec3 shadow_sweep = out.lighting.sun_direction * kShadowSweep;

  // Nearest first: the opaque draws hide what is behind them early, and the list is the same
  // from frame to frame for the same scene.
  std::vector<Placed> placed;
  placed.reserve(view.draws.size());
  for (const MeshDraw& d : view.draws) placed.push_back(place(d, meshes, view.eye));
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.distance < b.distance; });

  Gatherer opaque, casters, ground_shadows;
  std::vector<std::pair<float, DrawItem>> blended;
  for (const Placed& p : placed) {
    const DrawInstance inst = instance_of(p);
    const bool see_through = inst.color.a < 0.999f || p.mesh->transparent;
    const engine::SceneObject* object = p.draw->object;
    // A caster counts if it is inside the sun's volume and its shadow, cast down the sun's
    // direction, can reach the camera's view (the caster itself need not be seen).
    if (view.has_sun && !see_through && sphere_inside(sun_planes, p.centre, p.radius) &&
        swept_sphere_inside(camera_planes, p.centre, p.radius, shadow_sweep))
      casters.add(p.mesh, 0, index_count(*p.mesh), 0, inst, object);
    // Must follow the shadow test, or casters outside the picture would lose their shadows. A draw
    // counted here may therefore still be in the caster list.
    if (!sphere_inside(camera_planes, p.centre, p.radius)) {
      ++out.culled;
      continue;
    }
    if (!p.draw->overrides.empty() && p.is_model && !p.missing) {
      // A gatherer of its own keeps this model's parts from merging with another's, though its
      // equal keys still combine.
      Gatherer own;
      for (const auto& part : p.mesh->parts) {
        DrawInstance pi = inst;
        std::uint32_t texture = part.texture;
        // There is no break, so the last matching override wins: a "*" listed after a part's name
        // replaces that part's look.
        for (const auto& [name, look] : p.draw->overrides)
          if (name == part.name || name == "*") {  // "*": every part (a hit's flash)
            pi.color = to_vec(look.color);
            pi.extra = glm::vec4(look.emission, 0.0f, 1.0f, look.gloss);
            texture = meshes.texture(look.texture);
          }
        own.add(p.mesh, part.first, part.count, texture, pi, object);
      }
      for (auto& item : own.take()) out.repainted.push_back(std::move(item));
      continue;
    }
    // Checked before the see-through split, so blobs go to their own list whatever their alpha.
    if (!p.is_model && p.draw->mesh == MeshKind::Blob) {
      for (const auto& run : p.mesh->runs)
        ground_shadows.add(p.mesh, run.first, run.count, run.texture, inst, object);
      continue;
    }
    const std::uint32_t own_texture = p.is_model ? 0 : meshes.texture(p.draw->look.texture);
    for (const auto& run : p.mesh->runs) {
      const std::uint32_t texture = p.is_model ? run.texture : own_texture;
      // Each see-through run stays a separate item, because instancing would tie together draws at
      // different depths and break the far-to-near order.
      if (see_through)
        blended.push_back(
            {p.distance, DrawItem{p.mesh, run.first, run.count, texture, {inst}, {object}}});
      else
        opaque.add(p.mesh, run.first, run.count, texture, inst, object);
    }
  }
  out.opaque = opaque.take();
  out.shadow_casters = casters.take();
  out.ground_shadows = ground_shadows.take();
  // Depth is that of the draw's sphere centre, so all runs of one draw tie, and the stable sort
  // keeps them in mesh order.
  std::stable_sort(blended.begin(), blended.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [_, item] : blended) out.blended.push_back(std::move(item));
  gather_sprites(view, camera_planes, out);
  return out;
}

}  // namespace cafe_app

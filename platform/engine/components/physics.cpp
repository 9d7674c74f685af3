/*
 * Answers ray, overlap and nearby-solid queries over the enabled colliders and finds new trigger
 * entries. Colliders join the Physics list when enabled and leave when disabled, rigid bodies when
 * created and destroyed; the lists hold plain pointers and own nothing, so these steps must stay
 * paired. Each collider caches its world shape, which world_shape rebuilds on demand and the
 * overlap tests read. detect_trigger_enters compares the overlapping pairs of this call with those
 * kept in touching_ from the last one, then runs the callbacks.
 */
#include "platform/engine/components/physics.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/components/animation.hpp"
#include "platform/engine/core/engine.hpp"

namespace engine {
namespace {

Bounds transformed_box(const glm::mat4& m, glm::vec3 center, glm::vec3 size) {
  // The box's centre, grown by its half size along each of the transformed axes: the same
  // bounds as its eight transformed corners, for one matrix instead of eight products.
  glm::vec3 h = size * 0.5f;
  glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.0f));
  // A box of size (2, 1, 1) turned 45 degrees about y reaches 0.707 * 1 + 0.707 * 0.5 = 1.06 along
  // x. The absolute values keep min below max for mirrored axes or negative sizes.
  glm::vec3 extent = glm::abs(glm::vec3(m[0])) * std::abs(h.x) +
                     glm::abs(glm::vec3(m[1])) * std::abs(h.y) +
                     glm::abs(glm::vec3(m[2])) * std::abs(h.z);
  return {c - extent, c + extent};
}

bool usable(const Collider* c) {
  return c->is_active_and_enabled();
}

// An object counts as part of its own subtree. A null root matches nothing, so solids_near without
// an object to ignore drops no collider here.
bool in_subtree(const SceneObject* o, const SceneObject* root) {
  for (; o && root; o = o->parent())
    if (o == root) return true;
  return false;
}

bool moved_by_a_clip(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p->get_component<Animation>()) return true;
  return false;
}

}  // namespace

// The nearest body wins, starting with the collider's own object. Whether that body is enabled is
// not asked.
Rigidbody* Collider::attached_rigidbody() const {
  const Physics& physics = object().engine().physics();
  for (SceneObject* o = &object(); o; o = o->parent())
    if (Rigidbody* rb = physics.body_of(*o)) return rb;
  return nullptr;
}

void Rigidbody::on_create() {
  object().engine().physics().add_body(this);
}
void Rigidbody::on_destroy() {
  object().engine().physics().remove_body(this);
}

void Physics::add_body(Rigidbody* b) {
  if (std::find(bodies_.begin(), bodies_.end(), b) == bodies_.end()) bodies_.push_back(b);
}
void Physics::remove_body(Rigidbody* b) {
  std::erase(bodies_, b);
}
Rigidbody* Physics::body_of(const SceneObject& o) const {
  for (Rigidbody* b : bodies_)
    if (&b->object() == &o) return b;
  return nullptr;
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
  t.field("isTrigger", &BoxCollider::isTrigger)
      .field("center", &BoxCollider::center)
      .field("size", &BoxCollider::size);
}
void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
  t.field("isTrigger", &SphereCollider::isTrigger)
      .field("center", &SphereCollider::center)
      .field("radius", &SphereCollider::radius);
}
void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
  t.field("isKinematic", &Rigidbody::isKinematic);
}

void Collider::on_enable() {
  object().engine().physics().add(this);
}
void Collider::on_disable() {
  object().engine().physics().remove(this);
}

const Collider::WorldShape& Collider::world_shape() const {
  const Transform& t = object().transform();
  const glm::vec3 e = extent();
  // center and the size fields are public and written directly, so they are compared by value; the
  // version covers only the transform.
  if (!shape_.valid || shape_.version != t.world_version() || shape_.center != center ||
      shape_.extent != e) {
    const glm::mat4& m = t.world_matrix();
    shape_.bounds = world_bounds_in(m);
    shape_.obstacle = obstacle_in(m);
    shape_.obstacle_bounds = engine::obstacle_bounds(shape_.obstacle);
    shape_.version = t.world_version();
    shape_.center = center;
    shape_.extent = e;
    // The old inverse belongs to the old matrix. It is remade on the next ray test that needs it,
    // which spares colliders that get none the inversion.
    shape_.has_inverse = false;
    shape_.valid = true;
  }
  return shape_;
}

const glm::mat4& Collider::world_to_object() const {
  // Must come first: it clears has_inverse when the transform has changed. The result refers to
  // shape_ itself, so it sees the flag set below.
  const WorldShape& shape = world_shape();
  if (!shape.has_inverse) {
    shape_.inverse = glm::inverse(object().transform().world_matrix());
    shape_.has_inverse = true;
  }
  return shape_.inverse;
}

Bounds BoxCollider::world_bounds_in(const glm::mat4& m) const {
  return transformed_box(m, center, size);
}
glm::vec3 BoxCollider::extent() const {
  return size;
}
glm::vec3 SphereCollider::extent() const {
  return glm::vec3(radius);
}

Obstacle BoxCollider::obstacle_in(const glm::mat4& m) const {
  Obstacle o;
  o.collider = this;
  o.kind = Obstacle::Kind::Box;
  o.centre = glm::vec3(m * glm::vec4(center, 1.0f));
  for (int i = 0; i < 3; ++i) {
    glm::vec3 column(m[i]);
    float scale = glm::length(column);
    glm::vec3 unit(0.0f);
    unit[i] = 1.0f;
    o.axes[i] = scale > 1e-9f ? column / scale : unit;
    o.half[i] = std::abs(size[i]) * 0.5f * scale;
  }
  return o;
}

std::optional<float> BoxCollider::raycast(glm::vec3 origin, glm::vec3 direction) const {
  // Into the box's own space, where it is axis-aligned; the ray parameter is unchanged by an
  // affine map, so the distance along the normalised world ray comes out directly.
  const glm::mat4& inv = world_to_object();
  glm::vec3 o = glm::vec3(inv * glm::vec4(origin, 1.0f)) - center;
  // Left unnormalised on purpose: in an object scaled by 2 it is half as long, which keeps t in
  // world units. The w of 0 leaves out the translation.
  glm::vec3 d = glm::vec3(inv * glm::vec4(direction, 0.0f));
  glm::vec3 h = size * 0.5f;
  float tmin = -INFINITY, tmax = INFINITY;
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to this pair of faces either misses outright or is not limited by them;
    // dividing by d[a] would be meaningless.
    if (std::abs(d[a]) < 1e-9f) {
      if (o[a] < -h[a] || o[a] > h[a]) return std::nullopt;
      continue;
    }
    float t1 = (-h[a] - o[a]) / d[a], t2 = (h[a] - o[a]) / d[a];
    if (t1 > t2) std::swap(t1, t2);
    // The ray is inside the box where its spans between all three face pairs overlap. From x = -5
    // heading along +x with h.x = 0.5, the x span is 4.5 to 5.5; an empty overlap is a miss.
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return std::nullopt;
  }
  // The whole box lies behind the origin.
  if (tmax < 0.0f) return std::nullopt;
  // An origin inside the box has a negative tmin and reports distance 0.
  return std::max(tmin, 0.0f);
}

Bounds SphereCollider::world_bounds_in(const glm::mat4& m) const {
  glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.0f));
  glm::vec3 s = glm::abs(object().transform().lossy_scale());
  // A sphere stays a sphere under uneven scale by taking the largest one: radius 0.5 with scale
  // (1, 3, 2) becomes 1.5.
  float r = radius * std::max({s.x, s.y, s.z});
  return {c - glm::vec3(r), c + glm::vec3(r)};
}

Obstacle SphereCollider::obstacle_in(const glm::mat4& m) const {
  glm::vec3 s = glm::abs(object().transform().lossy_scale());
  Obstacle o;
  o.collider = this;
  o.kind = Obstacle::Kind::Sphere;
  o.centre = glm::vec3(m * glm::vec4(center, 1.0f));
  o.radius = radius * std::max({s.x, s.y, s.z});
  return o;
}

std::optional<float> SphereCollider::raycast(glm::vec3 origin, glm::vec3 direction) const {
  glm::vec3 c = object().transform().transform_point(center);
  glm::vec3 s = glm::abs(object().transform().lossy_scale());
  float r = radius * std::max({s.x, s.y, s.z});
  glm::vec3 oc = origin - c;
  // Solves t * t + 2 * b * t + cc = 0, which holds only for a unit direction; Physics::raycast
  // normalises it. From 5 away, straight at a sphere of radius 1, b = -5, cc = 24 and disc = 1, so
  // t = 4.
  float b = glm::dot(oc, direction);
  float cc = glm::dot(oc, oc) - r * r;
  if (cc <= 0.0f) return 0.0f;  // starts inside
  float disc = b * b - cc;
  if (disc < 0.0f) return std::nullopt;
  float t = -b - std::sqrt(disc);
  // The origin is outside, so both roots share a sign: a negative near root means the sphere is
  // behind.
  if (t < 0.0f) return std::nullopt;
  return t;
}

void Physics::add(Collider* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end())
    colliders_.push_back(c);
}

void Physics::remove(Collider* c) {
  std::erase(colliders_, c);
  // Forgetting the pairs drops pointers to the collider, and lets one that is enabled again inside
  // a trigger count as a new entry.
  std::erase_if(touching_, [c](const auto& pair) { return pair.first == c || pair.second == c; });
}

std::optional<RaycastHit> Physics::raycast(glm::vec3 origin, glm::vec3 direction,
                                           float max_distance, std::uint32_t layer_mask) const {
  float len = glm::length(direction);
  if (len <= 0.0f) return std::nullopt;
  // Makes hit distances and max_distance world lengths, whatever the length of the direction
  // passed in.
  direction /= len;
  std::optional<RaycastHit> best;
  for (Collider* c : colliders_) {
    if (!usable(c)) continue;
    int layer = c->object().layer();
    // The range check comes before the shift, which is undefined for layers outside 0 to 31. Layer
    // 3 tests bit value 8.
    if (layer < 0 || layer > 31 || !(layer_mask & (1u << layer))) continue;
    auto t = c->raycast(origin, direction);
    if (!t || *t > max_distance) continue;
    // On equal distances the collider earlier in the list is kept.
    if (!best || *t < best->distance) best = RaycastHit{c, *t, origin + direction * *t};
  }
  return best;
}

std::vector<Collider*> Physics::overlap(const Bounds& bounds) const {
  std::vector<Collider*> out;
  for (Collider* c : colliders_)
    if (usable(c) && c->world_bounds().overlaps(bounds)) out.push_back(c);
  return out;
}

void Physics::solids_near(const Bounds& bounds, const SceneObject* ignore,
                          std::vector<Obstacle>& out) const {
  // The caller's vector is replaced, not appended to, so it can be reused between calls.
  out.clear();
  for (Collider* c : colliders_) {
    if (c->isTrigger || !usable(c)) continue;
    const SceneObject& o = c->object();
    if (in_subtree(&o, ignore)) continue;
    if (!c->obstacle_bounds().overlaps(bounds)) continue;
    // A copy, so the moving flag is set per query and the cached obstacle stays as it was.
    Obstacle shape = c->obstacle();
    shape.moving = moved_by_a_clip(o);
    out.push_back(shape);
  }
}

void Physics::detect_trigger_enters() {
  // Only pairs with a rigid body can meet (static scenery never moves into a trigger), and one
  // of the two must be a trigger. Bounds come from each collider's kept world shape.
  std::vector<Collider*> moving, all;
  for (Collider* c : colliders_) {
    if (!usable(c)) continue;
    all.push_back(c);
    if (c->attached_rigidbody()) moving.push_back(c);
  }
  std::set<std::pair<const Collider*, const Collider*>> now;
  std::vector<std::pair<Collider*, Collider*>> entered;
  for (Collider* m : moving) {
    const Bounds& mb = m->world_bounds();
    for (std::size_t i = 0; i < all.size(); ++i) {
      Collider* o = all[i];
      if (o == m || (!m->isTrigger && !o->isTrigger)) continue;
      if (&o->object() == &m->object()) continue;
      if (!mb.overlaps(o->world_bounds())) continue;
      using Key = std::pair<const Collider*, const Collider*>;
      // Ordering by address gives a pair one key whichever side is visited first. When both have
      // bodies the pair comes up twice, and the failed second insert keeps it from being entered
      // twice.
      Key key = m < o ? Key(m, o) : Key(o, m);
      if (now.insert(key).second && !touching_.count(key)) entered.push_back({m, o});
    }
  }
  // Stored before the callbacks run: one that disables a collider goes through remove, which must
  // edit the new set, or the pair would linger.
  touching_ = std::move(now);
  // Both objects of the pair are told; a callback may switch colliders off, so re-check.
  for (auto [a, b] : entered) {
    if (!usable(a) || !usable(b)) continue;
    auto tell = [](Collider* self, Collider* other) {
      auto& comps = self->object().components();
      // An index with the size read afresh each round copes with a callback that adds components,
      // where an iterator might not.
      for (std::size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->is_active_and_enabled())
          Engine::current().guarded("trigger enter", c, [&] { c->on_trigger_enter(*other); });
        if (!usable(self) || !usable(other)) return;
      }
    };
    tell(a, b);
    if (usable(a) && usable(b)) tell(b, a);
  }
}

}  // namespace engine

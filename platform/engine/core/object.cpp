/*
 * Moves transforms between local and world space, joins components to their object, and keeps
 * parent links and activity flags in step. Setters write local values and call world_changed,
 * which marks the cached matrices of the subtree stale; world_matrix rebuilds them on the next
 * read, parents first. set_active and set_parent both end in apply_hierarchy_activity, which
 * settles the subtree's flags before the engine puts objects to sleep or wakes them.
 */
#include "platform/engine/core/object.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/reflect.hpp"

namespace engine {
namespace {

float wrap_degrees(float d) {
  // fmod keeps the sign, so -90 stays -90 and becomes 270 below; -1e-6 rounds to 360 when 360 is
  // added, which the last test turns into 0.
  float r = std::fmod(d, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 360.0f - 1e-4f) r = 0.0f;  // 359.99997 reads as 0, as a person would expect
  return r;
}

}  // namespace

glm::quat quat_from_euler_degrees(glm::vec3 d) {
  glm::vec3 r = glm::radians(d);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);  // z first, then x, then y
}

glm::vec3 euler_degrees_from_quat(glm::quat q) {
  // m = Ry * Rx * Rz; glm is column-major: m[column][row].
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float m12 = m[2][1];
  // Row 1, column 2 holds -sin(x), so x = 30 gives -0.5 and reads back as 30. The clamp keeps a
  // rounding error past 1 from turning into NaN. asin stays within 90 degrees of zero, so (120, 0,
  // 0) reads back as (60, 180, 180), the same rotation.
  float x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
  float y, z;
  if (std::abs(m12) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Close to x = 90 or -90 the y and z turns share an axis and cannot be told apart, so y takes
    // both: (90, 50, 20) reads back as (90, 30, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  return {wrap_degrees(deg.x), wrap_degrees(deg.y), wrap_degrees(deg.z)};
}

// ---------------------------------------------------------------------------------------
// Transform

glm::mat4 Transform::local_matrix() const {
  // Translation * rotation * scale, written out column by column: the same matrix without two
  // full matrix products per level (colliders ask for it every physics step).
  const glm::mat3 r = glm::mat3_cast(local_rotation_);
  return glm::mat4(glm::vec4(r[0] * local_scale_.x, 0.0f), glm::vec4(r[1] * local_scale_.y, 0.0f),
                   glm::vec4(r[2] * local_scale_.z, 0.0f), glm::vec4(local_position_, 1.0f));
}

const glm::mat4& Transform::world_matrix() const {
  if (world_stale_) {
    if (SceneObject* p = owner_.parent())
      world_ = p->transform().world_matrix() * local_matrix();
    else
      world_ = local_matrix();
    // The parent was refreshed first, so a fresh matrix implies fresh ones above it; world_changed
    // relies on that when it stops at a stale transform.
    world_stale_ = false;
  }
  return world_;
}

void Transform::world_changed() {
  if (world_stale_) return;
  world_stale_ = true;
  // Counts steps from fresh to stale, not sets: two sets with no world_matrix call between them
  // add one.
  ++world_version_;
  for (SceneObject* child : owner_.children()) child->transform().world_changed();
}

glm::vec3 Transform::position() const {
  if (SceneObject* p = owner_.parent()) return p->transform().transform_point(local_position_);
  return local_position_;
}

// With an unrotated parent at (10, 0, 0) and scale 2, world (14, 0, 0) is stored as local (2, 0,
// 0).
void Transform::set_position(glm::vec3 world) {
  if (SceneObject* p = owner_.parent())
    local_position_ = p->transform().inverse_transform_point(world);
  else
    local_position_ = world;
  world_changed();
}

glm::quat Transform::rotation() const {
  if (SceneObject* p = owner_.parent()) return p->transform().rotation() * local_rotation_;
  return local_rotation_;
}

void Transform::set_rotation(glm::quat world) {
  if (SceneObject* p = owner_.parent())
    local_rotation_ = glm::normalize(glm::inverse(p->transform().rotation()) * world);
  else
    local_rotation_ = glm::normalize(world);
  world_changed();
}

glm::vec3 Transform::euler_angles() const {
  return euler_degrees_from_quat(rotation());
}
void Transform::set_euler_angles(glm::vec3 d) {
  set_rotation(quat_from_euler_degrees(d));
}
glm::vec3 Transform::local_euler_angles() const {
  return euler_degrees_from_quat(local_rotation_);
}
void Transform::set_local_euler_angles(glm::vec3 d) {
  local_rotation_ = quat_from_euler_degrees(d);
  world_changed();
}

glm::vec3 Transform::lossy_scale() const {
  // Multiplies axis by axis and leaves out rotation between levels, so the result is exact only
  // while no turned child sits below a non-uniform scale.
  if (SceneObject* p = owner_.parent()) return p->transform().lossy_scale() * local_scale_;
  return local_scale_;
}

void Transform::translate(glm::vec3 delta, Space space) {
  // A Self delta is turned but not scaled: after a 90 degree turn about y, (0, 0, 1) moves the
  // object one world unit along +x.
  glm::vec3 world_delta = space == Space::Self ? rotation() * delta : delta;
  set_position(position() + world_delta);
}

void Transform::rotate(glm::vec3 euler_degrees, Space space) {
  glm::quat delta = quat_from_euler_degrees(euler_degrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the World branch multiplies on
    // the left to turn about the world's.
    local_rotation_ = glm::normalize(local_rotation_ * delta);
    world_changed();
  } else
    set_rotation(delta * rotation());
}

glm::vec3 Transform::transform_point(glm::vec3 local) const {
  return glm::vec3(world_matrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverse_transform_point(glm::vec3 world) const {
  // Needs an invertible matrix, so no zero scale on an axis here or above.
  return glm::vec3(glm::inverse(world_matrix()) * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::inverse_transform_direction(glm::vec3 world) const {
  return glm::inverse(rotation()) * world;
}

// ---------------------------------------------------------------------------------------
// Component

Component::Component(const Component& other) : steps_(other.steps_), enabled_(other.enabled_) {}

Component::~Component() = default;

const std::string& Component::type_name() const {
  static const std::string unknown = "Component";
  return type_ ? type_->name : unknown;
}

bool Component::is_active_and_enabled() const {
  return enabled_ && object_ && object_->active_in_hierarchy() && !object_->pending_destroy();
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Read before the flag flips, so the engine can compare the old state with the new one.
  bool was = is_active_and_enabled();
  enabled_ = enabled;
  if (object_) object_->engine().component_enabled_changed(*this, was);
}

void Component::start_sequence(TimedSequence sequence) {
  // object_ is null until attach, so a component's constructor cannot start a sequence.
  object_->engine().sequences().start(*this, std::move(sequence));
}

void Component::stop_all_sequences() {
  object_->engine().sequences().stop_owned_by(*this);
}

// ---------------------------------------------------------------------------------------
// SceneObject

SceneObject::SceneObject(Engine& engine, ObjectId id, std::string name)
    : engine_(&engine), id_(id), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

Component* SceneObject::attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // The owner, type and list entry are set before the engine hears of the component, so code run
  // from that call can already use them. The type stays null for an unregistered class.
  raw->object_ = this;
  if (!raw->type_) raw->type_ = Registry::instance().find_type_of(*raw);
  components_.push_back(std::move(component));
  engine_->on_component_attached(*raw);
  return raw;
}

Component* SceneObject::get_component(std::string_view type_name) const {
  for (auto& c : components_)
    if (c->type_ && c->type_->is_a(type_name)) return c.get();
  return nullptr;
}

std::string SceneObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

void SceneObject::refresh_hierarchy_activity(std::vector<SceneObject*>& woke,
                                             std::vector<SceneObject*>& slept) {
  // Reads the parent's flag, so a parent has to be settled before its children are visited.
  bool should = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
  if (should != active_in_hierarchy_) {
    active_in_hierarchy_ = should;
    (should ? woke : slept).push_back(this);
  }
  for (auto* c : children_) c->refresh_hierarchy_activity(woke, slept);
}

// Puts to sleep what an activity change made inactive and wakes what it made active, below and
// including this object; a dormant or dying object waits for its own wake or sweep.
void SceneObject::apply_hierarchy_activity() {
  if (dormant_ || pending_destroy_) return;
  std::vector<SceneObject*> woke, slept;
  refresh_hierarchy_activity(woke, slept);
  for (auto* o : slept) engine_->sleep_object(*o);
  // Checks the flag again because an earlier sleep or wake step may have switched the object off
  // since the lists were built.
  for (auto* o : woke)
    if (o->active_in_hierarchy_) engine_->wake_object(*o);
}

void SceneObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  apply_hierarchy_activity();
}

void SceneObject::set_parent(SceneObject* parent, bool keep_world) {
  if (parent == parent_ || parent == this) return;
  // A parent below this object would close a loop: both would drop out of the hierarchy.
  for (SceneObject* up = parent; up; up = up->parent_)
    if (up == this) {
      Log::error("'" + parent->name() + "' is below '" + name_ + "' and cannot become its parent");
      return;
    }
  // Read while the old parent is still linked, as both values are computed through it.
  glm::vec3 pos = transform_.position();
  glm::quat rot = transform_.rotation();
  if (parent_) std::erase(parent_->children_, this);
  if (parent) parent->children_.push_back(this);
  SceneObject* old_parent = parent_;
  parent_ = parent;
  transform_.world_changed();
  engine_->reparented(*this, old_parent);
  // Scale is not restored: the local scale is kept, so the world scale follows the new parent.
  if (keep_world) {
    transform_.set_position(pos);
    transform_.set_rotation(rot);
  }
  // Runs last, so whatever wakes finds the object already linked and in its final place.
  apply_hierarchy_activity();
}

}  // namespace engine

#pragma once
// Scene objects, their transforms and their components: the runtime's object model.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/handle.hpp"

namespace engine {

class Engine;
class Collider;
class TimedSequence;
struct TypeInfo;

enum class Space { World, Self };

// Position, rotation and scale relative to the parent. The world matrix is kept until this
// transform or one above it changes: colliders, rays and drawing ask for it many times a frame
// and most of a scene stands still.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  glm::vec3 local_position() const { return local_position_; }
  void set_local_position(glm::vec3 p) {
    local_position_ = p;
    world_changed();
  }
  glm::quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(glm::quat q) {
    local_rotation_ = glm::normalize(q);
    world_changed();
  }
  glm::vec3 local_scale() const { return local_scale_; }
  void set_local_scale(glm::vec3 s) {
    local_scale_ = s;
    world_changed();
  }

  glm::vec3 position() const;
  void set_position(glm::vec3 world);
  glm::quat rotation() const;
  void set_rotation(glm::quat world);
  // Euler angles in degrees, each in [0, 360): applied about z, then x, then y.
  glm::vec3 euler_angles() const;
  void set_euler_angles(glm::vec3 degrees);
  glm::vec3 local_euler_angles() const;
  void set_local_euler_angles(glm::vec3 degrees);
  glm::vec3 lossy_scale() const;

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

  void translate(glm::vec3 delta, Space space = Space::Self);
  void rotate(glm::vec3 euler_degrees, Space space = Space::Self);

  glm::mat4 local_to_world() const { return world_matrix(); }
  // The same matrix, kept between changes.
  const glm::mat4& world_matrix() const;
  // Changes whenever the world matrix may have changed (this transform or one above it was
  // set, or the object moved to another parent): a cache of world-space shapes keys on it.
  std::uint64_t world_version() const { return world_version_; }
  glm::mat4 local_matrix() const;  // position, rotation and scale relative to the parent
  glm::vec3 transform_point(glm::vec3 local) const;
  glm::vec3 inverse_transform_point(glm::vec3 world) const;
  glm::vec3 inverse_transform_direction(glm::vec3 world) const;

 private:
  friend class SceneObject;
  // Marks this world matrix and those of the whole subtree below as out of date. A transform
  // already out of date has its subtree out of date too, so the walk stops there.
  void world_changed();

  SceneObject& owner_;
  glm::vec3 local_position_{0.0f};
  glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale_{1.0f};
  mutable glm::mat4 world_{1.0f};
  mutable bool world_stale_ = true;
  std::uint64_t world_version_ = 0;
};

glm::quat quat_from_euler_degrees(glm::vec3 degrees);
glm::vec3 euler_degrees_from_quat(glm::quat q);

// Which engine calls a component takes part in. Plain models of the engine (texts, images,
// colliders) take only creation and destruction, so the per-frame lists hold game code alone.
enum class Steps : std::uint8_t { None, All };

class Component {
 public:
  explicit Component(Steps steps = Steps::All) : steps_(steps) {}
  Component(const Component& other);  // copies the scene values, not the runtime state
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const;
  const TypeInfo* type() const { return type_; }
  const std::string& type_name() const;

  // Sequences belong to their component: they end when it is destroyed, when its object stops
  // being active in the hierarchy, or when stop_all_sequences is called. Disabling the component
  // alone does not end them.
  void start_sequence(TimedSequence sequence);
  void stop_all_sequences();

  // Lifecycle, called by the engine.
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_first_frame() {}
  virtual void on_frame() {}
  virtual void on_physics_step() {}
  virtual void on_trigger_enter(Collider& /*other*/) {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_quit() {}

 private:
  friend class Engine;
  friend class SceneObject;
  friend class SequenceScheduler;
  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  Steps steps_;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool in_step_lists_ = false;
  bool pending_first_frame_ = false;
  int sequences_ = 0;
};

class SceneObject {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  ObjectId id() const { return id_; }
  ObjectRef handle() { return ObjectRef(this); }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  SceneObject* child(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
  }
  // Keeps the world position and rotation unless `keep_world` is false.
  void set_parent(SceneObject* parent, bool keep_world = true);
  std::string path() const;
  // "instance 'Door1' of template 'RoomDoor'" for an object a scene template made; else empty.
  const std::string& origin() const { return origin_; }
  void set_origin(std::string origin) { origin_ = std::move(origin); }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* get_component_in_children() const;
  Component* get_component(std::string_view type_name) const;
  // Adds a component; its creation and enable steps run at once when the object is active.
  template <class T, class... Args>
  T* add_component(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    attach(std::move(owned));
    return raw;
  }
  Component* attach(std::unique_ptr<Component> component);

  bool survives_loads() const { return survives_loads_; }
  bool pending_destroy() const { return pending_destroy_; }
  Engine& engine() const { return *engine_; }

 private:
  friend class Engine;
  SceneObject(Engine& engine, ObjectId id, std::string name);
  void apply_hierarchy_activity();
  void refresh_hierarchy_activity(std::vector<SceneObject*>& woke,
                                  std::vector<SceneObject*>& slept);

  Engine* engine_;
  ObjectId id_;
  std::string name_;
  std::string origin_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool survives_loads_ = false;
  bool pending_destroy_ = false;
  bool dormant_ = false;  // being built by a loader: no callbacks yet
  Transform transform_{*this};
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::get_component_in_children() const {
  if (auto* t = get_component<T>()) return t;
  for (auto* c : children_)
    if (auto* t = c->get_component_in_children<T>()) return t;
  return nullptr;
}

inline Transform& Component::transform() const {
  return object_->transform();
}

}  // namespace engine

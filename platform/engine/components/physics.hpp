#pragma once
// Physics queries the game needs: box and sphere colliders (solid or trigger), rigid bodies with
// a kinematic flag, ray casts with a layer mask and a maximum distance, and trigger enters found
// once per physics step. Bodies are moved by their owners (the first-person kit, opponents);
// there is no simulated dynamics.
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/components/collision.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

namespace engine {

class Rigidbody;

struct Bounds {
  glm::vec3 min{0.0f}, max{0.0f};
  bool overlaps(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
           min.z <= o.max.z && max.z >= o.min.z;
  }
  bool contains(glm::vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
           p.z <= max.z;
  }
};

class Collider : public Component {
 public:
  Collider() : Component(Steps::None) {}
  bool isTrigger = false;
  glm::vec3 center{0.0f};

  // The world-space box around the collider. It and the shape below are worked out again only
  // when the collider's transform (or one above it), its centre or its size changed since.
  const Bounds& world_bounds() const { return world_shape().bounds; }
  // Distance along a normalised ray to the first hit, if any.
  virtual std::optional<float> raycast(glm::vec3 origin, glm::vec3 direction) const = 0;
  // The collider's shape where it stands now, for the character controller, and its box.
  const Obstacle& obstacle() const { return world_shape().obstacle; }
  const Bounds& obstacle_bounds() const { return world_shape().obstacle_bounds; }
  Rigidbody* attached_rigidbody() const;  // on the object or a parent

  void on_enable() override;
  void on_disable() override;

 protected:
  virtual Bounds world_bounds_in(const glm::mat4& object_to_world) const = 0;
  virtual Obstacle obstacle_in(const glm::mat4& object_to_world) const = 0;
  // The shape's own size (a box's size, a sphere's radius): a change means a new world shape.
  virtual glm::vec3 extent() const = 0;
  // World to the object's own space, for ray tests.
  const glm::mat4& world_to_object() const;

 private:
  struct WorldShape {
    bool valid = false;
    bool has_inverse = false;
    std::uint64_t version = 0;  // the transform's world version it was made for
    glm::vec3 center{0.0f}, extent{0.0f};
    Bounds bounds;
    Obstacle obstacle;
    Bounds obstacle_bounds;
    glm::mat4 inverse{1.0f};
    WorldShape() = default;
    // A copied collider sits on another object: its shape is made afresh.
    WorldShape(const WorldShape&) {}
    WorldShape& operator=(const WorldShape&) {
      valid = false;
      return *this;
    }
  };
  const WorldShape& world_shape() const;
  mutable WorldShape shape_;
};

class BoxCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "BoxCollider";
  glm::vec3 size{1.0f};
  static void describe(TypeBuilder<BoxCollider>& t);
  std::optional<float> raycast(glm::vec3 origin, glm::vec3 direction) const override;

 protected:
  Bounds world_bounds_in(const glm::mat4& object_to_world) const override;
  Obstacle obstacle_in(const glm::mat4& object_to_world) const override;
  glm::vec3 extent() const override;
};

class SphereCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "SphereCollider";
  float radius = 0.5f;
  static void describe(TypeBuilder<SphereCollider>& t);
  std::optional<float> raycast(glm::vec3 origin, glm::vec3 direction) const override;

 protected:
  Bounds world_bounds_in(const glm::mat4& object_to_world) const override;
  Obstacle obstacle_in(const glm::mat4& object_to_world) const override;
  glm::vec3 extent() const override;
};

class Rigidbody : public Component {
 public:
  static constexpr const char* kTypeName = "Rigidbody";
  Rigidbody() : Component(Steps::None) {}
  static void describe(TypeBuilder<Rigidbody>& t);
  bool isKinematic = false;
  glm::vec3 velocity{0.0f};

  // Known to the physics from creation to destruction, so colliders find their body without
  // searching every component of their object and its parents each physics step.
  void on_create() override;
  void on_destroy() override;
};

struct RaycastHit {
  Collider* collider = nullptr;
  float distance = 0.0f;
  glm::vec3 point{0.0f};
  SceneObject& object() const { return collider->object(); }
};

constexpr std::uint32_t kAllLayers = 0xffffffffu;

class Physics {
 public:
  // The nearest enabled collider of an active object on a layer in `layer_mask`, within
  // `max_distance` (triggers included).
  std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction,
                                    float max_distance = std::numeric_limits<float>::infinity(),
                                    std::uint32_t layer_mask = kAllLayers) const;
  // Colliders whose bounds overlap `bounds`.
  std::vector<Collider*> overlap(const Bounds& bounds) const;
  // The solid (not trigger) colliders within `bounds` as obstacles, leaving out the subtree of
  // `ignore` (a character's own body and held items). A collider whose object or a parent has
  // an Animation is marked moving: the clips of doors, cupboards and drawers swing them.
  void solids_near(const Bounds& bounds, const SceneObject* ignore,
                   std::vector<Obstacle>& out) const;

  // Finds new overlaps of a trigger with another collider, where at least one of the two has a
  // rigid body, and tells both objects' components once per entry.
  void detect_trigger_enters();
  void add(Collider* c);
  void remove(Collider* c);
  void add_body(Rigidbody* b);
  void remove_body(Rigidbody* b);
  Rigidbody* body_of(const SceneObject& o) const;
  std::size_t collider_count() const { return colliders_.size(); }

 private:
  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> bodies_;
  std::set<std::pair<const Collider*, const Collider*>> touching_;
};

}  // namespace engine

#pragma once
// The player rig of the first-person kit: walker, look, the use reach ray, hit points and the
// player's death. The game connects its own rules to the rig's signals (the per-frame use check,
// the death, weapon hits) instead of subclassing, so one rig serves every level.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/signal.hpp"
#include "platform/fpskit/character_controller.hpp"

namespace fpskit {

class HeldWeapon;

class FirstPersonPlayer : public engine::Component {
 public:
  static constexpr const char* kTypeName = "FirstPersonPlayer";

  float useReach = 2.0f;  // how far the reach ray looks for something to use
  // How far off the view's centre a usable thing may be and still be the reach target, in
  // degrees: when the centre ray finds nothing usable, rays this far around it look again and
  // the nearest usable hit counts (a thumb on a phone does not aim to the pixel). 0: the centre.
  float useAimTolerance = 0.0f;
  float hitPoints = 100.0f;
  float maxHitPoints = 100.0f;
  float walkSpeed = 4.0f;    // units per scaled second at full axis
  float lookSpeed = 120.0f;  // degrees per scaled second at full axis
  float maxPitch = 85.0f;    // how far the view tilts up or down
  // The walker's body: a capsule with its feet at the rig's origin.
  float radius = 0.3f;
  float height = 1.8f;
  float stepOffset = 0.3f;       // the highest ledge it steps onto
  float slopeLimit = 45.0f;      // degrees; steeper slopes hold it back like walls
  bool useGravity = false;       // fall until standing on something (levels need floors for this)
  float fallResetDepth = 5.0f;   // how far below its spawn point a falling player is put back
  engine::ObjectRef view;        // the camera child the reach ray starts from (the rig when unset)
  engine::ObjectRef useReticle;  // optional: shown while the use reticle is

  FirstPersonPlayer() = default;
  // A copy (a respawned rig) takes the scene values and starts alive with no target.
  FirstPersonPlayer(const FirstPersonPlayer& other);
  static void describe(engine::TypeBuilder<FirstPersonPlayer>& t);

  // ---- view ----
  glm::vec3 eye_position() const;
  glm::vec3 view_forward() const;
  // Turns to face a world point: yaw on the rig, pitch on the view (both on the rig without one).
  void look_at(glm::vec3 world_point);
  // Moves the rig (its feet) to a world position; the rotation is kept and a fall under way
  // is forgotten.
  void teleport(glm::vec3 world_position);
  // Where a player that falls more than fallResetDepth below it is put back (the level's spawn).
  void set_spawn_point(glm::vec3 feet, glm::quat rotation);
  CharacterShape body_shape() const { return {radius, height, stepOffset, slopeLimit}; }
  const CharacterMotor& motor() const { return motor_; }

  // ---- the reach ray ----
  // Object of the collider hit by this frame's reach ray, or null (also once it is destroyed).
  engine::SceneObject* reach_target() const;
  engine::Collider* reach_collider() const;
  // Distance to the reach target (meaningful while reach_collider() is set).
  float reach_distance() const { return reach_distance_; }
  // Casts the reach ray now. The per-frame step does this first; tools that aim the player
  // between frames call it to see the new target at once.
  void cast_reach_ray();
  // The centre ray, or around it within useAimTolerance when the centre finds nothing usable.
  std::optional<engine::RaycastHit> cast_with_tolerance() const;
  // The use reticle shows while the reach target carries a usable tag, or when the game asks for
  // it during this frame.
  bool reticle_shown() const { return reticle_shown_ || reticle_forced_; }
  void show_use_reticle();
  // A ray from the eye that passes through the rig's own colliders (body, held items) and
  // through colliders it starts inside. Weapons use it for their hits.
  std::optional<engine::RaycastHit> cast_from_eye(float max_distance) const;

  // ---- hit points ----
  // Lowers hit points; the first time they reach 0 or below the player dies (the death hook,
  // or the kit's own death: log line "Player died", walking and looking stop). Amounts that are
  // not positive, and damage to a dead player, change nothing.
  void ApplyDamage(float amount);
  // Back to full hit points and alive (a revive or a respawn).
  void Revive();
  bool dead() const { return dead_; }

  // ---- the game's rules (a copy of the rig keeps what is connected) ----
  // Emitted in the player's own per-frame step after the reach ray and before walking and
  // looking.
  engine::Signal<FirstPersonPlayer&> each_frame;
  // Emitted once when hit points first reach 0; while anything is connected it replaces the
  // kit's own death (the log line and the frozen rig).
  engine::Signal<FirstPersonPlayer&> died;
  // Emitted at the start of every hit one of this player's held items lands, before the kit's
  // own damage; a slot may change the scene (destroy what was hit).
  engine::Signal<HeldWeapon&, engine::Collider&> weapon_hit;

  // The tags that make the reach target usable (reticle shown), for the running engine (a new
  // run starts with none). Exact string comparison.
  static void set_usable_tags(std::vector<std::string> tags);
  static const std::vector<std::string>& usable_tags();
  static bool is_usable_tag(const std::string& tag);

  // The player of the running scene: the active object tagged "Player" with this component, or
  // else the first active one anywhere; null when there is none.
  static FirstPersonPlayer* find();

  void on_frame() override;

 private:
  void walk_and_look();
  void walk(glm::vec3 displacement, float dt);
  void put_back_after_a_fall();
  void set_pitch(float degrees);
  float pitch() const;
  void update_reticle_object();

  engine::Handle<engine::Collider> reach_collider_;
  float reach_distance_ = 0.0f;
  bool reticle_shown_ = false;
  bool reticle_forced_ = false;
  bool dead_ = false;
  CharacterMotor motor_;
  std::optional<std::pair<glm::vec3, glm::quat>> spawn_;
};

// A ready rig for tests and tools: an active object tagged "Player" with a body BoxCollider
// (feet at the object's origin), a kinematic Rigidbody, a FirstPersonPlayer, a FirstPersonInput
// and a "View" child at eye height that is the player's view.
FirstPersonPlayer& build_player_rig(engine::Engine& engine, const std::string& name = "FPSPlayer",
                                    float eye_height = 1.6f);

// The nearest collider along a ray within max_distance that is enabled, on an active object in
// `layer_mask`, not in the subtree of `ignore` and not one the ray starts inside.
std::optional<engine::RaycastHit> raycast_ignoring(glm::vec3 origin, glm::vec3 direction,
                                                   float max_distance,
                                                   const engine::SceneObject* ignore,
                                                   std::uint32_t layer_mask = engine::kAllLayers);

}  // namespace fpskit

#pragma once
// Opponents with a small behaviour of their own. Both walk through the character controller in
// scaled time, as the player does, and stop once their CharacterDamage (on the same object) is
// dead.
#include <glm/glm.hpp>

#include "platform/engine/core/handle.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/fpskit/character_controller.hpp"

namespace fpskit {

class FirstPersonPlayer;

// Runs away from the player while the player is within fleeRadius, staying inside the box
// boundsMin..boundsMax, so a player can drive it into a corner and catch it.
class FleeingNpc : public engine::Component {
 public:
  static constexpr const char* kTypeName = "FleeingNpc";

  float fleeSpeed = 3.0f;  // units per scaled second (slower than the walker)
  float fleeRadius = 6.0f;
  glm::vec3 boundsMin{-10.0f, -10.0f, -10.0f};
  glm::vec3 boundsMax{10.0f, 10.0f, 10.0f};
  engine::ObjectRef target;  // whom it flees; the scene's player when unset
  float radius = 0.3f;       // its body, a capsule with its feet at the object's origin
  float height = 1.8f;
  bool useGravity = false;

  FleeingNpc() = default;
  FleeingNpc(const FleeingNpc& other);
  static void describe(engine::TypeBuilder<FleeingNpc>& t);
  bool fleeing() const { return fleeing_; }
  void on_frame() override;
  // Which way to run from `pos` to get `away` from the player: straight away, or turned up to
  // 90 degrees where that leaves more room before a wall or the box's side.
  glm::vec3 clear_way(glm::vec3 pos, glm::vec3 away, glm::vec3 lo, glm::vec3 hi) const;

 private:
  bool fleeing_ = false;
  CharacterMotor motor_;
};

// Closes in on the player within aggroRadius and, while within attackRange, hits the player for
// attackDamage every attackSeconds of scaled time spent in range.
class MeleeOpponent : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MeleeOpponent";

  float speed = 2.5f;
  float aggroRadius = 10.0f;
  float attackRange = 1.5f;
  float attackDamage = 10.0f;
  float attackSeconds = 1.0f;
  engine::ObjectRef target;  // whom it attacks (carries a FirstPersonPlayer); the player when unset
  float radius = 0.3f;       // its body, a capsule with its feet at the object's origin
  float height = 1.8f;
  bool useGravity = false;

  MeleeOpponent() = default;
  MeleeOpponent(const MeleeOpponent& other);
  static void describe(engine::TypeBuilder<MeleeOpponent>& t);
  int hits_landed() const { return hits_; }
  void on_frame() override;

 private:
  float in_range_seconds_ = 0.0f;
  int hits_ = 0;
  CharacterMotor motor_;
};

// The object an opponent reacts to: `target` when set, else the scene's player; null when
// there is none.
engine::SceneObject* opponent_target(const engine::ObjectRef& target);

}  // namespace fpskit

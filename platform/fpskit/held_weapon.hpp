#pragma once
// A held item of the player rig. The kit offers only items whose carried flag is set (the game's
// item choice); the drawn one (its object active) swings while the Fire axis reads exactly 1.
#include <functional>

#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

namespace fpskit {

class FirstPersonPlayer;

class HeldWeapon : public engine::Component {
 public:
  static constexpr const char* kTypeName = "HeldWeapon";

  bool carried = false;       // the kit may draw this item
  float damage = 25.0f;       // taken by the character or body part that a hit lands on
  float range = 2.5f;         // how far a hit reaches from the player's eye
  float swingSeconds = 0.5f;  // scaled seconds between two swings

  static void describe(engine::TypeBuilder<HeldWeapon>& t);

  // Every hit the kit resolves first goes to the player's weapon_hit signal.

  // The player rig this item belongs to (a parent), or the scene's player.
  FirstPersonPlayer* player() const;
  bool drawn() const { return object().active_in_hierarchy(); }
  bool swing_ready() const { return cooldown_ <= 0.0f; }
  // Swings now if ready (the Fire axis does this every frame): resolves the hit, if any, and
  // returns the collider hit. Swings that miss still use up the swing time.
  engine::Collider* Swing();
  int swings() const { return swings_; }

  void on_frame() override;

 private:
  float cooldown_ = 0.0f;
  int swings_ = 0;
};

// Gives `amount` of damage to whatever takes damage at `target`: a CharacterDamage or
// BodyPartDamage on it or, failing that, on the nearest parent with one. Returns false when
// nothing there takes damage.
bool apply_kit_damage(engine::SceneObject& target, float amount);

}  // namespace fpskit

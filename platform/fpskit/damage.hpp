#pragma once
// Damage taken by characters: CharacterDamage for a whole opponent (hit points, a death event
// bound in scene data), BodyPartDamage for the parts of guards and NPCs that pass their damage
// on to the character they belong to.
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/statics.hpp"

namespace fpskit {

class CharacterDamage : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CharacterDamage";

  float hitPoints = 100.0f;
  engine::BoundCalls onDeath;  // invoked once, when hit points first reach 0 or below
  // Opponents defeated in the current run of the bullies' level (counted by the game's rule).
  static inline engine::Static<int> DeadCounter_Level9{"CharacterDamage.DeadCounter_Level9", 0};

  CharacterDamage() = default;
  CharacterDamage(const CharacterDamage& other);  // a copy is alive, whatever the original is
  static void describe(engine::TypeBuilder<CharacterDamage>& t);

  // Lowers hit points; at 0 or below, the first time: onDeath, then the object is switched off.
  // Amounts that are not positive, and damage after death, change nothing.
  void ApplyDamage(float amount);
  bool dead() const { return dead_; }

 private:
  bool dead_ = false;
};

class BodyPartDamage : public engine::Component {
 public:
  static constexpr const char* kTypeName = "BodyPartDamage";

  float hitPoints = 100.0f;  // used only when no character is above this part
  float damageScale = 1.0f;  // a head may take more than an arm

  BodyPartDamage() = default;
  BodyPartDamage(const BodyPartDamage& other);
  static void describe(engine::TypeBuilder<BodyPartDamage>& t);

  // damage x damageScale goes to the CharacterDamage on this object or a parent; without one the
  // part loses its own hit points and switches its object off when they reach 0.
  void ApplyDamage(float amount);
  CharacterDamage* character() const;
  bool dead() const { return dead_; }

 private:
  bool dead_ = false;
};

}  // namespace fpskit

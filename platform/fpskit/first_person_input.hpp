#pragma once
// The kit's input component on the player rig. The game's item choice writes weaponWheel
// (the "Mouse Scroll Wheel" axis plus 1); the kit takes a non-zero value as a request to change
// to the next carried item (previous one for a negative value) and sets it back to 0.
#include <vector>

#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

namespace fpskit {

class HeldWeapon;

class FirstPersonInput : public engine::Component {
 public:
  static constexpr const char* kTypeName = "FirstPersonInput";

  float weaponWheel = 0.0f;

  static void describe(engine::TypeBuilder<FirstPersonInput>& t);

  // Serves a pending request now: draws the next carried item after the drawn one (wrapping;
  // the drawn one itself when it is the only carried item), puts every other held item away,
  // puts all away when none is carried, and clears weaponWheel. No request: nothing changes.
  void apply_weapon_wheel();
  // The held items of the rig, in child order (depth first).
  std::vector<HeldWeapon*> held_items() const;
  // The drawn item (the first held item whose object is switched on), or null.
  HeldWeapon* drawn_item() const;

  // Serves the request on the per-frame step after it was made. With a FirstPersonPlayer on the
  // same object the player's step does it (first thing, so a request made by the game's use
  // check is served on the next frame whatever the order of the two components).
  void on_frame() override;
};

}  // namespace fpskit

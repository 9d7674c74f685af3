/*
 * Turns a signed wheel value into a change of which held object is switched on. The drawn item is
 * not stored: it is read from the objects' active flags each time, so switching an object
 * elsewhere is picked up by the next request.
 */
#include "platform/fpskit/first_person_input.hpp"

#include <cmath>

#include "platform/fpskit/first_person_player.hpp"
#include "platform/fpskit/held_weapon.hpp"

namespace fpskit {
namespace {

// Switched-off objects are included, since items put away must still be found.
void collect(const engine::SceneObject& o, std::vector<HeldWeapon*>& out) {
  for (auto& c : o.components())
    if (auto* w = dynamic_cast<HeldWeapon*>(c.get())) out.push_back(w);
  for (auto* child : o.children())
    if (!child->pending_destroy()) collect(*child, out);
}

}  // namespace

void FirstPersonInput::describe(engine::TypeBuilder<FirstPersonInput>& t) {
  t.field("weaponWheel", &FirstPersonInput::weaponWheel);
  t.op("apply_weapon_wheel", &FirstPersonInput::apply_weapon_wheel);
}

std::vector<HeldWeapon*> FirstPersonInput::held_items() const {
  std::vector<HeldWeapon*> out;
  for (auto* child : object().children())
    if (!child->pending_destroy()) collect(*child, out);
  return out;
}

HeldWeapon* FirstPersonInput::drawn_item() const {
  for (HeldWeapon* w : held_items())
    if (w->object().active_self()) return w;
  return nullptr;
}

void FirstPersonInput::apply_weapon_wheel() {
  float wheel = weaponWheel;
  if (wheel == 0.0f) return;
  // Cleared before the NaN test, so a NaN request is dropped instead of staying pending.
  weaponWheel = 0.0f;
  if (std::isnan(wheel)) return;
  std::vector<HeldWeapon*> items = held_items();
  const int n = static_cast<int>(items.size());
  if (n == 0) return;
  int drawn = -1;
  for (int i = 0; i < n; ++i)
    if (items[i]->object().active_self()) {
      drawn = i;
      break;
    }
  const int step = wheel > 0.0f ? 1 : -1;
  // With nothing drawn, the start lies just outside the list: the first step lands on 0 going
  // forward, on n - 1 going back.
  int from = drawn >= 0 ? drawn : (step > 0 ? -1 : n);
  HeldWeapon* chosen = nullptr;
  for (int k = 1; k <= n && !chosen; ++k) {
    // The remainder can be negative, hence the second + n: from 0 back among 3 items, -1 becomes
    // 2. At k == n the drawn item itself is tried.
    int i = ((from + step * k) % n + n) % n;
    if (items[i]->carried) chosen = items[i];
  }
  // Put away first, then draw, so two items are never out together.
  for (HeldWeapon* w : items)
    if (w != chosen && w->object().active_self()) w->object().set_active(false);
  if (chosen && !chosen->object().active_self()) chosen->object().set_active(true);
}

void FirstPersonInput::on_frame() {
  if (auto* p = object().get_component<FirstPersonPlayer>(); p && p->is_active_and_enabled())
    return;
  apply_weapon_wheel();
}

}  // namespace fpskit

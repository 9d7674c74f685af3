/*
 * Steps the look speed through a fixed list and flips the invert setting, one button press at a
 * time. Each press reads the stored value, writes the new one and calls show, which builds both
 * labels from the store again, so the object keeps no copy that could go stale.
 */
#include "game/menus/LookSettings.hpp"

#include <iterator>

#include "game/saved_state/keys.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"

using engine::Prefs;
namespace key = saved_state::key;

void LookSettings::on_enable() {
  show();
}

void LookSettings::NextLookSpeed() {
  const int now = Prefs::get_int(key::kLookSpeed, 100);
  // Stays in force when nothing in the list is higher: 200 wraps to 50, while 100 gives 150 and 60
  // gives 75.
  int next = kSpeeds[0];
  // The first speed above the stored one; a stored value off the list goes to the next above it.
  for (int s : kSpeeds)
    if (s > now) {
      next = s;
      break;
    }
  Prefs::set_int(key::kLookSpeed, next);
  show();
}

void LookSettings::ToggleInvertLook() {
  Prefs::set_int(key::kInvertLook, Prefs::get_int(key::kInvertLook) == 1 ? 0 : 1);
  show();
}

std::string LookSettings::speed_text(int percent) {
  return "Look speed: " + std::to_string(percent) + "%";
}

std::string LookSettings::invert_text(bool inverted) {
  return inverted ? "Invert look: On" : "Invert look: Off";
}

void LookSettings::show() {
  engine::set_text(SpeedLabel, speed_text(Prefs::get_int(key::kLookSpeed, 100)));
  engine::set_text(InvertLabel, invert_text(Prefs::get_int(key::kInvertLook) == 1));
}

void LookSettings::describe(engine::TypeBuilder<LookSettings>& t) {
  t.field("SpeedLabel", &LookSettings::SpeedLabel).field("InvertLabel", &LookSettings::InvertLabel);
  t.op("NextLookSpeed", &LookSettings::NextLookSpeed);
  t.op("ToggleInvertLook", &LookSettings::ToggleInvertLook);
}

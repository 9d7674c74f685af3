/*
 * Names a key's colour through the lookup shared with the doors and saves a flag under the key
 * prefix, such as the one ending in "Red".
 */
#include "game/level_objects/KeysHandler.hpp"

#include "game/level_objects/DoorScript.hpp"
#include "game/saved_state/keys.hpp"
#include "platform/engine/core/runtime.hpp"

void KeysHandler::on_first_frame() {
  if (!Instance.get()) Instance = engine::Handle<KeysHandler>(this);
}

std::string KeysHandler::GetColorHandle() {
  std::string name = level_objects::colour_name(KeyColor, false);
  // An unrecognised colour, white included, returns the earlier name and saves nothing.
  if (name.empty()) return Color;
  Color = name;
  engine::Prefs::set_int(saved_state::key::kKeyColorPrefix + name, 1);
  return Color;
}

void KeysHandler::describe(engine::TypeBuilder<KeysHandler>& t) {
  t.field("KeyColor", &KeysHandler::KeyColor).field("Color", &KeysHandler::Color);
  t.op("GetColorHandle", &KeysHandler::GetColorHandle);
}

/*
 * Drives the room doors and turns a door's colour into a name and a saved flag. Each handler
 * passes the object, DoorStatus and its own clip set to toggle_request, and the door's state
 * follows later through the operations its clips call. The colour lookup is separate from the
 * toggling and is shared with the keys, which use the same names under their own prefix.
 */
#include "game/level_objects/DoorScript.hpp"

#include "game/level_objects/toggle_request.hpp"

namespace level_objects {

// Gives the text that callers append to a saved-state prefix, so changing a returned name also
// changes the keys written to storage. A caller that passes false for with_white gets an empty
// string for white, the same as for an unknown colour.
std::string colour_name(const engine::Color& c, bool with_white) {
  if (c == engine::Color{1, 0, 0, 1}) return "Red";
  if (c == engine::Color{0, 1, 0, 0}) return "Green";
  if (c == engine::Color{0, 0, 1, 0}) return "Blue";
  if (with_white && c == engine::Color{1, 1, 1, 1}) return "White";
  return {};
}

}  // namespace level_objects

namespace {
using level_objects::ToggleClips;
constexpr ToggleClips kRoomDoor{"RoomDoorClosed",
                                "RoomDoorOpen",
                                true,
                                &GamePlay::Audio::Door_Closed_Sound,
                                &GamePlay::Audio::Door_Open_Sound,
                                true};
// Apart from the clip names, the third flag differs from the first room door: it is false here and
// for the theatre door.
constexpr ToggleClips kSecondRoomDoor{"RoomDoorClosed 1",
                                      "RoomDoorOpen 1",
                                      false,
                                      &GamePlay::Audio::Door_Closed_Sound,
                                      &GamePlay::Audio::Door_Open_Sound,
                                      true};
constexpr ToggleClips kTheaterDoor{"RoomDoorClosed Theater",
                                   "RoomDoorOpen Theater",
                                   false,
                                   &GamePlay::Audio::Door_Closed_Sound,
                                   &GamePlay::Audio::Door_Open_Sound,
                                   true};
}  // namespace

void DoorScript::Door_Handler() {
  level_objects::toggle_request(object(), DoorStatus, kRoomDoor);
}
void DoorScript::Door_Handler2() {
  level_objects::toggle_request(object(), DoorStatus, kSecondRoomDoor);
}
void DoorScript::Door_Handler_Theater() {
  level_objects::toggle_request(object(), DoorStatus, kTheaterDoor);
}

// Identifies DoorColor afresh on each call and marks a coloured door in the saved state, so a red
// door stores 1 under the door prefix followed by "Red".
std::string DoorScript::GetColorHandle() {
  std::string name = level_objects::colour_name(DoorColor, true);
  // An unrecognised colour keeps the name found earlier, or the one set in the scene, and stores
  // nothing.
  if (name.empty()) return Color;
  Color = name;
  // A white door is the default room: it has no stored colour.
  if (name == "White")
    engine::Log::info("Default Room");
  else
    engine::Prefs::set_int(saved_state::key::kDoorColorPrefix + name, 1);
  return Color;
}

void DoorScript::describe(engine::TypeBuilder<DoorScript>& t) {
  t.field("DoorColor", &DoorScript::DoorColor)
      .field("Color", &DoorScript::Color)
      .field("DoorIndex", &DoorScript::DoorIndex)
      .field("DoorStatus", &DoorScript::DoorStatus);
  t.op("Door_Handler", &DoorScript::Door_Handler)
      .op("Door_Handler2", &DoorScript::Door_Handler2)
      .op("Door_Handler_Theater", &DoorScript::Door_Handler_Theater)
      .op("RoomDoorOpen", &DoorScript::RoomDoorOpen)
      .op("DoorOpenClosed", &DoorScript::DoorOpenClosed)
      .op("GetColorHandle", &DoorScript::GetColorHandle);
}

#pragma once
// A room door in three variants (room, second room, theatre) that differ only in their clip
// names. The player's use check asks for a toggle; the door's clips report back through
// RoomDoorOpen / DoorOpenClosed, which alone change DoorStatus.
#include <string>

#include "platform/engine/core/reflect.hpp"

class DoorScript : public engine::Component {
 public:
  static constexpr const char* kTypeName = "DoorScript";

  engine::Color DoorColor;
  std::string Color;  // the colour name last identified
  int DoorIndex = 0;
  bool DoorStatus = false;  // open

  void Door_Handler();
  void Door_Handler2();
  void Door_Handler_Theater();
  void RoomDoorOpen() { DoorStatus = true; }
  void DoorOpenClosed() { DoorStatus = false; }
  std::string GetColorHandle();

  static void describe(engine::TypeBuilder<DoorScript>& t);
};

namespace level_objects {
// The colour names that doors and keys recognise: every component compared for equality, so red
// needs alpha 1 and green and blue alpha 0. Empty when the colour has no name; white is named
// only when `with_white`.
std::string colour_name(const engine::Color& c, bool with_white);
}  // namespace level_objects

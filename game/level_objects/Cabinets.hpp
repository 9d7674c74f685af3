#pragma once
// Cupboards (two clip variants) and the morgue drawer. Their toggles are bound to controls,
// triggers or clip events in the scenes; their clips report back through DoorOpen / DoorClosed.
#include "platform/engine/core/reflect.hpp"

class CabardHandler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CabardHandler";
  bool DoorStatus = false;  // open

  void Cabard_Handler();
  void Cabard_Handler2();
  void DoorOpen() { DoorStatus = true; }
  void DoorClosed() { DoorStatus = false; }

  static void describe(engine::TypeBuilder<CabardHandler>& t);
};

// Plays the drawer sounds whether or not its clip started.
class MorgueCabinetHandler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MorgueCabinetHandler";
  bool DoorStatus = false;  // open

  void Cabard_Handler();
  void DoorOpen() { DoorStatus = true; }
  void DoorClosed() { DoorStatus = false; }

  static void describe(engine::TypeBuilder<MorgueCabinetHandler>& t);
};

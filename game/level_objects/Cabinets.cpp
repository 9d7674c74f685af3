/*
 * Hands cupboard and drawer toggles to the shared toggle_request, passing the object, its
 * DoorStatus and a fixed set of clips and options. The handlers contain no write to DoorStatus;
 * the DoorOpen and DoorClosed operations set it, and they are registered by name next to the
 * handlers so that clip events can reach them.
 */
#include "game/level_objects/Cabinets.hpp"

#include "game/level_objects/toggle_request.hpp"

namespace {
using level_objects::ToggleClips;
constexpr ToggleClips kCupboard{"CabardClosed", "CabardOpen", true, nullptr, nullptr, true};
constexpr ToggleClips kCupboard2{"CabardClosed1", "CabardOpen1", true, nullptr, nullptr, true};
// The sounds are pointers to members of GamePlay::Audio: they name a field, not a live sound, so
// the constant needs no GamePlay to exist.
constexpr ToggleClips kDrawer{"DoorClosed",
                              "DoorOpen",
                              true,
                              &GamePlay::Audio::Drawer_Close_Sound,
                              &GamePlay::Audio::Drawer_Open_Sound,
                              false};
}  // namespace

void CabardHandler::Cabard_Handler() {
  level_objects::toggle_request(object(), DoorStatus, kCupboard);
}
void CabardHandler::Cabard_Handler2() {
  level_objects::toggle_request(object(), DoorStatus, kCupboard2);
}

void CabardHandler::describe(engine::TypeBuilder<CabardHandler>& t) {
  t.field("DoorStatus", &CabardHandler::DoorStatus);
  t.op("Cabard_Handler", &CabardHandler::Cabard_Handler)
      .op("Cabard_Handler2", &CabardHandler::Cabard_Handler2)
      .op("DoorOpen", &CabardHandler::DoorOpen)
      .op("DoorClosed", &CabardHandler::DoorClosed);
}

void MorgueCabinetHandler::Cabard_Handler() {
  level_objects::toggle_request(object(), DoorStatus, kDrawer);
}

void MorgueCabinetHandler::describe(engine::TypeBuilder<MorgueCabinetHandler>& t) {
  t.field("DoorStatus", &MorgueCabinetHandler::DoorStatus);
  t.op("Cabard_Handler", &MorgueCabinetHandler::Cabard_Handler)
      .op("DoorOpen", &MorgueCabinetHandler::DoorOpen)
      .op("DoorClosed", &MorgueCabinetHandler::DoorClosed);
}

/*
 * Runs one delayed check per door: the first frame starts Door_Setup_C0, which waits and then
 * calls UnlockDoorForFuture on the DoorScript of the same object.
 */
#include "game/level_objects/UnlockDoors.hpp"

#include "game/level_objects/DoorScript.hpp"
#include "game/level_objects/level_sounds.hpp"

void UnlockDoors::on_first_frame() {
  start_sequence(Door_Setup_C0());
}

engine::TimedSequence UnlockDoors::Door_Setup_C0() {
  co_await engine::Seconds(1);
  UnlockDoorForFuture();
}

void UnlockDoors::UnlockDoorForFuture() {
  GamePlay* gp = level_objects::gameplay();
  if (!gp || gp->currentLevelIndex < 4) return;
  auto* door = object().get_component<DoorScript>();
  if (!door || door->DoorStatus) return;
  engine::Log::info("Door Opened Successfully");
  // Only the colour changes here; DoorStatus stays false and no clip is played.
  door->DoorColor = engine::Color{1, 1, 1, 1};
}

void UnlockDoors::describe(engine::TypeBuilder<UnlockDoors>& t) {
  t.op("Door_Setup_C0", &UnlockDoors::Door_Setup_C0)
      .op("UnlockDoorForFuture", &UnlockDoors::UnlockDoorForFuture);
}

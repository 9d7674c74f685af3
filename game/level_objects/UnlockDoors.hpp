#pragma once
// Placed on a door: from level index 4 on, a door that is still closed one second after the
// level starts turns white, so the use check treats it as the default room door.
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"

class UnlockDoors : public engine::Component {
 public:
  static constexpr const char* kTypeName = "UnlockDoors";

  engine::TimedSequence Door_Setup_C0();
  void UnlockDoorForFuture();
  void on_first_frame() override;

  static void describe(engine::TypeBuilder<UnlockDoors>& t);
};

#pragma once
// Silences everything that obeys the listener's volume while its object is active.
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

class TimerSoundStopper : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TimerSoundStopper";
  void on_frame() override;
  static void describe(engine::TypeBuilder<TimerSoundStopper>&) {}
};

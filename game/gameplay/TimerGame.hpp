#pragma once
// The level clock: counts down from 60 s in game time and marks the run as timed out; the hint
// panel's animation that it starts decides what follows. It counts only while the player has the
// controls: an opening or a cutscene that takes them away does not eat the player's time.
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/statics.hpp"

class TimerGame : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TimerGame";
  static inline engine::Static<engine::Handle<TimerGame>> Instance{"TimerGame.Instance"};

  float currentTimeLeft = 0.0f;
  engine::Handle<engine::Text> TimeValue;
  bool LevelFailedCheck = false;

  void on_first_frame() override;
  void on_frame() override;
  static void describe(engine::TypeBuilder<TimerGame>& t);
};

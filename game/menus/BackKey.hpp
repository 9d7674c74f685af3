#pragma once
// One back key for every screen. The device's back key (the window's Escape, a phone's back
// gesture) closes what was opened last: each panel or pop-up that back should close carries a
// BackKeyTarget, which says what back does there: press one of its buttons (so back sounds and
// counts exactly as the button does) or run its own calls. The open targets form a stack in the
// order they were switched on; a press acts on the newest one that is still open.
//
// A press is taken by at most one target; the main menu's lobby rule (the exit question) reads
// `BackKey::taken()` so a press that closed a panel over the lobby does not also ask to quit.
#include <vector>

#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

class BackKeyTarget : public engine::Component {
 public:
  static constexpr const char* kTypeName = "BackKeyTarget";

  // What back does: the button is pressed when it is set, is on screen and can be pressed;
  // otherwise `onBack` runs. A target with neither only holds the press (a screen on which back
  // must do nothing, such as a loading screen over a panel).
  engine::ObjectRef button;
  engine::BoundCalls onBack;
  // While one of these is on screen (a loading screen over the panel), back does nothing here.
  std::vector<engine::ObjectRef> notWhile;

  void on_enable() override;
  void on_disable() override;
  void on_frame() override;
  static void describe(engine::TypeBuilder<BackKeyTarget>& t);

  // What one press does on this target.
  void act();
};

namespace BackKey {
// Reads the back key once per frame and hands a new press to the newest open target. Every
// caller in a frame gets the same answer, whoever calls first; the targets call it themselves.
void update();
// True from the frame a target took a press until the key is let go: the press is used up.
bool taken();
// The target a press would act on now, or nullptr when nothing is open.
BackKeyTarget* top();
}  // namespace BackKey

#pragma once
// The controls taught on a level's first play: a short hint that names the control for the
// device in hand ("W A S D: move", "E: use", "Left click / F: attack" on a keyboard; the
// button's own icon with "Tap" on a touch screen) and goes once the player has done it. Each
// level remembers in the preference store which of its hints were done ("ControlHints" + level
// index, one bit per control), so a level played again teaches nothing twice.
//
// Which controls a level teaches follows what it shows: walking where the move stick is up,
// Use where the Use button is (and only while something usable is in reach, where the hint
// means something), Fire where a Fire button is (the held tool: bat, mop, extinguisher).
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "apps/presentation/view/ui_layout.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/handle.hpp"

namespace cafe_app {

class ControlHints {
 public:
  enum class Control { Move = 0, Use = 1, Fire = 2 };

  // After each engine step of `dt` real seconds: notes what the player did (done hints are
  // stored) and picks the hint to show. `touch`: the player plays by touch.
  void update(engine::Engine& engine, bool touch, double dt);
  // The hint as interface items over `ui` (whose items hold the buttons' icons), or nothing.
  std::vector<UiItem> items(const UiFrame& ui) const;
  // The control whose hint shows now, if any.
  std::optional<Control> showing() const { return showing_; }
  // The hint's words, for `control` on the device in hand; `fire_label` names what Fire does
  // in the level (the shown Fire button's label, "Attack", "Clean").
  static std::string text(Control control, bool touch, const std::string& fire_label);

 private:
  std::optional<Control> showing_;
  bool touch_ = false;
  std::string fire_label_;
  engine::ObjectRef button_;  // the shown button of the hinted control
  double walked_ = 0.0;       // seconds walked while the move hint showed
};

}  // namespace cafe_app

#include "platform/input/touch_controls.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/replay_recorder.hpp"
#include "platform/input/touch_input.hpp"

namespace input {

void TouchAxisButton::press() {
  engine::ReplayNote note;
  if (note) note->control(engine::replay::Control::ButtonPress, object());
  held_ = true;
  ++presses_;
  pressed_in_frame_ = engine::Engine::current().frame();
  if (!axis.empty()) TouchInput::set_axis(axis, 1.0f);
}

void TouchAxisButton::release() {
  engine::ReplayNote note;
  if (note && held_) note->control(engine::replay::Control::ButtonRelease, object());
  // Only a held button writes on release: an idle one leaves alone what others set the axis to.
  if (!held_) return;
  // Let go before any frame saw the press (a quick tap, or down and up in one batch of events):
  // the axis stays held through the next frame's calls, else the tap would do nothing.
  if (engine::Engine::current().frame() == pressed_in_frame_ && is_active_and_enabled()) {
    start_sequence(ReleaseAfterTheNextFrame_Co(presses_));
    return;
  }
  let_go();
}

engine::TimedSequence TouchAxisButton::ReleaseAfterTheNextFrame_Co(std::uint64_t press) {
  co_await engine::NextFrame{};
  if (presses_ == press) let_go();  // a newer press holds on
}

void TouchAxisButton::let_go() {
  if (!held_) return;
  held_ = false;
  if (!axis.empty()) TouchInput::set_axis(axis, 0.0f);
}

void TouchAxisButton::on_disable() {
  let_go();
}

void TouchAxisButton::describe(engine::TypeBuilder<TouchAxisButton>& t) {
  t.field("axis", &TouchAxisButton::axis);
  t.op("press", &TouchAxisButton::press);
  t.op("release", &TouchAxisButton::release);
}

glm::vec2 TouchStick::deflection_at(glm::vec2 offset, glm::vec2 size) {
  const float radius = std::min(size.x, size.y) * 0.5f;
  if (!(radius > 0.0f) || !std::isfinite(offset.x) || !std::isfinite(offset.y))
    return glm::vec2(0.0f);
  glm::vec2 d = offset / radius;
  const float length = glm::length(d);
  if (length > 1.0f) d /= length;
  return d;
}

void TouchStick::hold(glm::vec2 offset, glm::vec2 size) {
  engine::ReplayNote note;
  if (note) {
    const float values[4] = {offset.x, offset.y, size.x, size.y};
    note->control(engine::replay::Control::StickHold, object(), values);
  }
  held_ = true;
  deflection_ = deflection_at(offset, size);
  TouchInput::set_axis(axis::kHorizontal, deflection_.x);
  TouchInput::set_axis(axis::kVertical, deflection_.y);
}

void TouchStick::release() {
  if (!held_) return;
  engine::ReplayNote note;
  if (note) note->control(engine::replay::Control::StickRelease, object());
  held_ = false;
  deflection_ = glm::vec2(0.0f);
  TouchInput::set_axis(axis::kHorizontal, 0.0f);
  TouchInput::set_axis(axis::kVertical, 0.0f);
}

void TouchStick::on_disable() {
  release();
}

void TouchStick::describe(engine::TypeBuilder<TouchStick>& t) {
  t.op("release", &TouchStick::release);
}

}  // namespace input

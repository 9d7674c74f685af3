#include "platform/input/touch_controls.hpp"

#include <algorithm>
#include <cmath>

#include "platform/input/touch_input.hpp"

namespace input {

void TouchAxisButton::press() {
  held_ = true;
  if (!axis.empty()) TouchInput::set_axis(axis, 1.0f);
}

void TouchAxisButton::release() {
  // Only a held button writes on release: an idle one leaves alone what others set the axis to.
  if (!held_) return;
  held_ = false;
  if (!axis.empty()) TouchInput::set_axis(axis, 0.0f);
}

void TouchAxisButton::on_disable() {
  release();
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
  held_ = true;
  deflection_ = deflection_at(offset, size);
  TouchInput::set_axis(axis::kHorizontal, deflection_.x);
  TouchInput::set_axis(axis::kVertical, deflection_.y);
}

void TouchStick::release() {
  if (!held_) return;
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

#pragma once
// The on-screen controls of the touch-input layer as scene components, so a scene's own button
// and stick elements are the controls the player touches. They hold the finger's state and write
// the virtual axes; whoever reads the pointers (the phone's touch screen, the desktop window)
// finds the element under a finger from its RectTransform and calls press / hold / release. A
// headless run loads them like any other component and simply never presses them.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"

namespace input {

// Holds a virtual axis ("Use", "Fire", ...) at 1 while a pointer is down on the object's
// rectangle; 0 again when it is released. A tap quicker than a frame (down and up before the game
// ran a frame with it) still holds the axis through the next frame, so the game sees the press.
class TouchAxisButton : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TouchAxisButton";
  TouchAxisButton() : Component(engine::Steps::None) {}
  // A copy is a button of its own: no finger is on it yet.
  TouchAxisButton(const TouchAxisButton& other) : Component(other), axis(other.axis) {}

  std::string axis;

  void press();
  void release();
  bool held() const { return held_; }

  // A button hidden under the finger lets go of its axis, so the player does not keep using or
  // firing after the game takes the control away.
  void on_disable() override;

  static void describe(engine::TypeBuilder<TouchAxisButton>& t);

 private:
  void let_go();
  engine::TimedSequence ReleaseAfterTheNextFrame_Co(std::uint64_t press);

  bool held_ = false;
  std::uint64_t pressed_in_frame_ = 0;
  std::uint64_t presses_ = 0;
};

// The move stick: a pointer held inside its rectangle drives "Horizontal" and "Vertical" by its
// offset from the rectangle's centre over the radius (half the smaller side), so the deflection
// never leaves the unit circle. Released: both 0.
class TouchStick : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TouchStick";
  TouchStick() : Component(engine::Steps::None) {}
  TouchStick(const TouchStick& other) : Component(other) {}

  // The deflection a pointer `offset` from the centre gives on a stick of `size` (both in the
  // same units, y up as the canvas's anchors are): offset / radius, clamped to length 1.
  static glm::vec2 deflection_at(glm::vec2 offset, glm::vec2 size);

  // A pointer is down (or moved) at `offset` from the centre of the stick's rectangle of `size`.
  void hold(glm::vec2 offset, glm::vec2 size);
  void release();
  bool held() const { return held_; }
  // (Horizontal, Vertical) as last held; (0, 0) when released.
  glm::vec2 deflection() const { return deflection_; }

  void on_disable() override;  // as the button: a hidden stick stops walking

  static void describe(engine::TypeBuilder<TouchStick>& t);

 private:
  bool held_ = false;
  glm::vec2 deflection_{0.0f};
};

}  // namespace input

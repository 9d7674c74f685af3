#pragma once
// The touch-input layer as a phone shows it, and its desktop keys: an on-screen move stick
// (lower left), Use and Fire buttons (lower right) and a look drag over the rest of the view;
// on a desktop also W A S D, mouse look (right button held, or Tab to capture the mouse),
// E for Use, left click or F for Fire, the wheel for "Mouse Scroll Wheel" and Escape for the
// back key. It writes input::TouchInput's axes once per frame.
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "apps/cafe/ui_layout.hpp"

namespace cafe_app {

class PlayerInput {
 public:
  // Where the on-screen controls sit for a screen of `screen` units.
  struct Layout {
    Rect stick, use, fire;
    float stick_radius = 0;
  };
  static Layout layout(glm::vec2 screen);

  // ---- events, in screen units ----
  void key(int sdl_keycode, bool down);
  // A pointer (finger or mouse) went down where the interface did not take it. Returns whether
  // an on-screen control or the view took it.
  bool pointer_down(int id, glm::vec2 p, glm::vec2 screen, bool controls_shown, bool is_mouse_left);
  void pointer_move(int id, glm::vec2 p, glm::vec2 delta);
  void pointer_up(int id);
  void mouse_look(glm::vec2 delta_pixels);  // captured or right-dragged mouse
  void wheel(float notches);
  void release_all();

  // Writes the axes for the coming frame of `dt` real seconds; `look_speed` is the player's
  // degrees per second at full axis (so a drag turns by the same angle at any frame rate).
  void apply(float dt, float look_speed);
  // After the frame: one-frame inputs (back key, wheel, look) go back to rest.
  void end_frame();

  // The on-screen controls as interface items, drawn over the scene's own interface.
  std::vector<UiItem> controls(glm::vec2 screen) const;

  float horizontal() const;
  float vertical() const;

 private:
  enum class Role { Stick, Use, Fire, Look };
  struct Pointer {
    Role role;
    glm::vec2 origin, at;
  };
  std::set<int> keys_;
  std::map<int, Pointer> pointers_;
  glm::vec2 look_{0.0f};  // degrees this frame
  float wheel_ = 0.0f;
  bool escape_pressed_ = false;
  float stick_radius_ = 60.0f;
};

}  // namespace cafe_app

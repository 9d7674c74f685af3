#pragma once
// The touch-input layer as a phone shows it, and its desktop keys: a move stick, Use and Fire
// buttons and a look drag over the rest of the view; on a desktop also W A S D, mouse look
// (right button held, or Tab to capture the mouse), E for Use, left click or F for Fire, the
// wheel for "Mouse Scroll Wheel" and Escape for the back key. It writes input::TouchInput's axes
// once per frame.
//
// The stick and the buttons are the scene's own elements where the scene has them (objects
// with an input::TouchStick or input::TouchAxisButton, drawn by the scene's interface): a
// pointer that goes down on one holds it. A scene without them (a test scene, a new one) gets
// drawn stand-ins instead, a stick in the lower left and round Use and Fire buttons in the lower
// right, so the player can always move, use and fire.
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "apps/presentation/view/ui_layout.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/input/touch_controls.hpp"

namespace cafe_app {

// Which of the controls a scene brings itself, active or not (the game shows and hides its own):
// those get no drawn stand-in, even while hidden.
struct SceneControls {
  bool stick = false, use = false, fire = false;  // the scene carries one, shown or hidden
  // Whether one of each kind is shown now. The desktop's keys and mouse stand in for the scene's
  // controls, so they act only while the control they stand in for could be touched.
  bool stick_shown = true, use_shown = true, fire_shown = true;
  // The scene's sticks that are shown: at rest each is drawn with its knob in its middle.
  std::vector<engine::Handle<input::TouchStick>> sticks = {};
};

class PlayerInput {
 public:
  // Where the on-screen controls sit for a screen of `screen` units.
  struct Layout {
    Rect stick, use, fire;
    float stick_radius = 0;
  };
  static Layout layout(glm::vec2 screen);

  // Which controls the scene of `engine` brings.
  static SceneControls scene_controls(const engine::Engine& engine);

  // ---- events, in screen units ----
  void key(int sdl_keycode, bool down);
  // A pointer (finger or mouse) went down where the interface did not take it. Returns whether
  // a drawn control or the view took it; the drawn ones are those `scene` does not bring.
  bool pointer_down(int id, glm::vec2 p, glm::vec2 screen, bool controls_shown, bool is_mouse_left,
                    SceneControls scene = {});
  // A pointer went down on one of the scene's controls (`rect`: the stick's rectangle on the
  // screen): it holds the control until it is released.
  void pointer_down_on(int id, input::TouchAxisButton& button);
  void pointer_down_on(int id, glm::vec2 p, input::TouchStick& stick, Rect rect);
  void pointer_move(int id, glm::vec2 p, glm::vec2 delta);
  void pointer_up(int id);
  void mouse_look(glm::vec2 delta_pixels);  // captured or right-dragged mouse
  // How far a mouse move or a drag turns the view: `sensitivity` times the usual (at least a
  // tenth of it), up and down swapped when `invert_y`.
  void set_look(float sensitivity, bool invert_y);
  void wheel(float notches);
  // A game controller: the left stick walks, the right stick looks (deflections -1 … 1, y down
  // as SDL gives them), A holds Use, X holds Fire; B and Start are the back key (see key()).
  void pad_sticks(glm::vec2 move, glm::vec2 look);
  void pad_button(int sdl_button, bool down);
  void release_all();
  // Forgets every pointer without touching the scene controls they held: for when the engine
  // that owned those controls is gone (a restart), so their handles mean nothing any more.
  void forget_pointers();

  // Writes the axes for the coming frame of `dt` real seconds; `look_speed` is the player's
  // degrees per second at full axis (so a drag turns by the same angle at any frame rate).
  void apply(float dt, float look_speed, const SceneControls& scene = {});
  // After the frame: one-frame inputs (back key, wheel, look) go back to rest.
  void end_frame();

  // The drawn controls as interface items, over the scene's own interface: the stand-ins for
  // what `scene` does not bring, and a knob over each held scene stick where the finger pulls it.
  std::vector<UiItem> controls(glm::vec2 screen, SceneControls scene = {}) const;

  float horizontal() const;
  float vertical() const;

 private:
  enum class Role { Stick, Use, Fire, Look, SceneButton, SceneStick };
  struct Pointer {
    Role role;
    glm::vec2 origin, at;
    engine::Handle<input::TouchAxisButton> button;  // SceneButton
    engine::Handle<input::TouchStick> stick;        // SceneStick
    Rect rect;                                      // SceneStick: its rectangle at the press
  };
  // The axes the held scene buttons give "Use" and "Fire", and the held scene sticks' deflection.
  bool scene_button_holds(const char* axis) const;
  glm::vec2 scene_stick_deflection() const;
  static void release(Pointer& p);
  bool key_down(int code) const { return keys_.count(code) || tapped_keys_.count(code); }
  std::set<int> keys_;
  // Keys that went down since the last frame: a tap that is down and up again between two
  // frames still counts for the next one, so the game sees it.
  std::set<int> tapped_keys_;
  bool tapped_use_ = false, tapped_fire_ = false;  // the same for the drawn buttons and clicks
  std::map<int, Pointer> pointers_;
  glm::vec2 pad_move_{0.0f}, pad_look_{0.0f};
  std::set<int> pad_buttons_, tapped_pad_buttons_;
  float degrees_per_pixel_ = 0.2f;  // set_look
  bool invert_y_ = false;
  glm::vec2 look_{0.0f};  // mouse or drag movement this frame, in screen units
  float wheel_ = 0.0f;
  bool escape_pressed_ = false;
  float stick_radius_ = 60.0f;
};

// Whether the on-screen touch controls are drawn. A desktop player on keyboard and mouse does not
// need them over the view: they hide at the first key, mouse look or wheel turn, and show again
// at the first touch. The scene's controls stay switched on meanwhile (the game's rules read
// them, and the keys stand in for them); only their drawing and their presses go.
class TouchControlsPresence {
 public:
  enum class Device { KeyboardOrMouse, Touch };
  void used(Device device) { shown_ = device == Device::Touch; }
  bool shown() const { return shown_; }
  // Drops the items of the scene's touch controls (sticks, axis buttons and what lies under them)
  // from `frame`, so they are neither drawn nor pressed.
  static void hide_from(UiFrame& frame);

 private:
  bool shown_ = true;
};

}  // namespace cafe_app

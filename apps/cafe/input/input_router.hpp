#pragma once
// Input routing: where each of the window's events goes. A press lands on the first of: a modal
// overlay over everything (a full-screen ad, the rate pop-up), the drawn stand-in controls, the
// scene's own touch controls (held while the pointer stays down), the scene's buttons and
// sliders (a click is a press and a release on the same button), and else the view (a shot or a
// look drag; the first click into a level's view captures the mouse for look instead). Keys go to
// the player's input, apart from the window's own keys (Tab captures the mouse, Escape gives it
// back, F9 toggles the network, F11 or Alt+Enter full screen, F12 asks for a screenshot).
#include <glm/glm.hpp>
#include <map>

#include "apps/cafe/input/input_holds.hpp"
#include "apps/cafe/input/player_input.hpp"
#include "apps/presentation/view/ui_layout.hpp"

typedef union SDL_Event SDL_Event;

namespace cafe_app {

// What the router needs from the window it routes for.
class PointerHost {
 public:
  virtual engine::Engine& engine() = 0;
  virtual glm::vec2 screen() const = 0;  // in interface units
  virtual UiFrame current_ui() = 0;      // the interface as drawn and pressed now
  // Whether the player plays now, so the on-screen controls take presses.
  virtual bool controls_shown() = 0;
  // A modal overlay over everything takes the press (true), whatever lies under it.
  virtual bool overlay_takes_press(glm::vec2 point) = 0;
  // A button that cannot act was pressed and released: it still answers the press.
  virtual void press_refused(const engine::SceneObject& button, Rect rect) = 0;

 protected:
  ~PointerHost() = default;
};

class InputRouter {
 public:
  static constexpr int kMousePointer = -1;
  static constexpr int kTapPointer = -2;

  explicit InputRouter(PointerHost& host) : host_(host) {}

  // What an event asks of the window itself.
  enum class WindowRequest { None, Quit, Screenshot, ToggleFullscreen };
  // `window_to_units`: interface units per window point (mouse events come in points).
  WindowRequest handle_event(const SDL_Event& event, glm::vec2 window_to_units);

  void press(int id, glm::vec2 point, bool mouse_left);
  void release(int id, glm::vec2 point);

  // Around each engine step: the held input becomes the frame's axes; `paused` (behind a
  // full-screen ad) lets go of everything held.
  void before_step(float game_dt, float look_speed, bool paused);
  void after_step();
  // The engine was replaced (a restart): pointers held on the old one's controls are forgotten,
  // and so is what the automation port held.
  void forget_engine();
  // What the automation port holds, written over the person's input before each step.
  InputHolds& port_holds() { return port_holds_; }

  bool touch_controls_shown() const { return touch_controls_.shown(); }
  // Gives a captured mouse back (a tool that points with it, the inspector, opens).
  void release_mouse();
  // Holds the pointer for mouse look: moves turn the view and clicks act at the crosshair.
  void capture_mouse();
  bool mouse_captured() const { return mouse_captured_; }
  // The drawn stand-ins and knobs over the scene's interface (nothing while hidden).
  std::vector<UiItem> control_items(bool controls_shown);

 private:
  PointerHost& host_;
  PlayerInput input_;
  InputHolds port_holds_;
  TouchControlsPresence touch_controls_;
  bool mouse_captured_ = false;
  // Open game controllers by their joystick instance, and the last stick positions.
  std::map<int, void*> pads_;
  glm::vec2 pad_move_{0.0f}, pad_look_{0.0f};
  // Which interface element each pointer went down on.
  struct Down {
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Slider> slider;
    Rect slider_rect;
    bool to_controls = false;
  };
  std::map<int, Down> down_;
};

}  // namespace cafe_app

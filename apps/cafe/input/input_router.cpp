#include "apps/cafe/input/input_router.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <iostream>

#include "game/saved_state/keys.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/fpskit/first_person_player.hpp"

namespace cafe_app {
namespace {

// A phone's back button is the game's back key, like Escape on a desktop.
int back_key(SDL_Keycode code) {
  return code == SDLK_AC_BACK ? SDLK_ESCAPE : code;
}

int finger_pointer(SDL_FingerID finger) {
  return static_cast<int>(finger & 0xffff) + 1000;
}

}  // namespace

void InputRouter::before_step(float game_dt, float look_speed, bool paused) {
  if (paused) {
    input_.release_all();
    down_.clear();
  }
  engine::Engine& e = host_.engine();
  // Out of play (a menu, the pause panel, a result screen, an ad) the pointer is the player's
  // again, to press buttons with.
  if (paused || e.time_scale() <= 0.0f || !fpskit::FirstPersonPlayer::find()) release_mouse();
  const int speed = e.prefs().get_int(saved_state::key::kLookSpeed, 100);
  input_.set_look(static_cast<float>(speed) / 100.0f,
                  e.prefs().get_int(saved_state::key::kInvertLook) == 1);
  input_.apply(game_dt, look_speed, PlayerInput::scene_controls(host_.engine()));
  port_holds_.apply();
}

void InputRouter::after_step() {
  input_.end_frame();
}

void InputRouter::forget_engine() {
  input_.forget_pointers();
  down_.clear();
  port_holds_.clear();
}

std::vector<UiItem> InputRouter::control_items(bool controls_shown) {
  if (!controls_shown || !touch_controls_.shown()) return {};
  return input_.controls(host_.screen(), PlayerInput::scene_controls(host_.engine()));
}

void InputRouter::press(int id, glm::vec2 p, bool mouse_left) {
  if (host_.overlay_takes_press(p)) return;
  const glm::vec2 s = host_.screen();
  const bool shown = host_.controls_shown();
  SceneControls scene = PlayerInput::scene_controls(host_.engine());
  // Hidden stand-ins take no presses: a click there is a shot, as anywhere else on the view.
  if (!touch_controls_.shown()) scene.stick = scene.use = scene.fire = true;
  const PlayerInput::Layout l = PlayerInput::layout(s);
  Down d;
  // The drawn stand-ins lie over the interface, so they take the press first.
  if (shown && ((!scene.use && l.use.contains(p)) || (!scene.fire && l.fire.contains(p)))) {
    d.to_controls = input_.pointer_down(id, p, s, shown, mouse_left, scene);
    down_[id] = d;
    return;
  }
  UiFrame ui = host_.current_ui();
  PointerHit hit = pointer_hit(ui, p);
  if (shown && hit.on_control()) {
    // The scene's own control is held while the pointer stays down, not clicked.
    if (hit.axis_button)
      input_.pointer_down_on(id, *hit.axis_button);
    else
      input_.pointer_down_on(id, p, *hit.stick, hit.control_rect);
    d.to_controls = true;
    down_[id] = d;
    return;
  }
  // While the player plays, a plain picture of the HUD (the crosshair in the middle, the health
  // bar) takes no press: a click there is a shot or a look drag, as anywhere on the view.
  if (hit.hit() && (hit.button || hit.slider || !shown)) {
    d.button = engine::Handle<engine::Button>(hit.button);
    d.slider = engine::Handle<engine::Slider>(hit.slider);
    d.slider_rect = hit.slider_rect;
    if (hit.slider && !hit.button) press_at(ui, p);
    down_[id] = d;
    return;
  }
  // A click into the view of a level captures the pointer for mouse look (Escape gives it back),
  // as a desktop game does; that click is not also a shot.
  if (id == kMousePointer && mouse_left && shown && !mouse_captured_) {
    touch_controls_.used(TouchControlsPresence::Device::KeyboardOrMouse);
    capture_mouse();
    return;
  }
  d.to_controls = input_.pointer_down(id, p, s, shown, mouse_left, scene);
  down_[id] = d;
}

void InputRouter::release(int id, glm::vec2 p) {
  auto it = down_.find(id);
  if (it == down_.end()) return;
  Down d = it->second;
  down_.erase(it);
  if (d.to_controls) input_.pointer_up(id);
  if (engine::Button* b = d.button.get()) {
    // A click is a press and a release on the same button, as on a phone.
    UiFrame ui = host_.current_ui();
    PointerHit hit = pointer_hit(ui, p);
    if (hit.button == b && b->interactable) {
      b->Click();
    } else if (hit.button == b) {
      // A button that cannot act still answers the press.
      if (auto r = screen_rect(b->object(), ui.screen)) host_.press_refused(b->object(), *r);
    }
  }
}

InputRouter::WindowRequest InputRouter::handle_event(const SDL_Event& e,
                                                     glm::vec2 window_to_units) {
  const glm::vec2 s = host_.screen();
  switch (e.type) {
    case SDL_QUIT:
      return WindowRequest::Quit;
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      // A phone's back button (or gesture) belongs to the touch screen: it leaves the controls.
      if (e.key.keysym.sym != SDLK_AC_BACK)
        touch_controls_.used(TouchControlsPresence::Device::KeyboardOrMouse);
      if (e.key.keysym.sym == SDLK_F9) {
        engine::Engine& en = host_.engine();
        en.set_reachability(en.reachability() == engine::Reachability::NotReachable
                                ? engine::Reachability::LocalArea
                                : engine::Reachability::NotReachable);
        std::cerr << "cafe: network " << engine::to_string(en.reachability()) << "\n";
      } else if (e.key.keysym.sym == SDLK_TAB) {
        if (mouse_captured_)
          release_mouse();
        else
          capture_mouse();
      } else if (e.key.keysym.sym == SDLK_F12) {
        return WindowRequest::Screenshot;
      } else if (e.key.keysym.sym == SDLK_F11 ||
                 ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                  (e.key.keysym.mod & KMOD_ALT))) {
        return WindowRequest::ToggleFullscreen;
      } else if (e.key.keysym.sym == SDLK_ESCAPE && mouse_captured_) {
        // The first Escape gives the mouse back; the next one is the back key.
        release_mouse();
      } else {
        input_.key(back_key(e.key.keysym.sym), true);
      }
      break;
    case SDL_KEYUP:
      input_.key(back_key(e.key.keysym.sym), false);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as finger events
      if (e.button.button != SDL_BUTTON_LEFT) break;
      const glm::vec2 p =
          mouse_captured_ ? s * 0.5f : glm::vec2(e.button.x, e.button.y) * window_to_units;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        press(kMousePointer, p, true);
      else
        release(kMousePointer, p);
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      const glm::vec2 delta = glm::vec2(e.motion.xrel, e.motion.yrel) * window_to_units;
      if (mouse_captured_ || (e.motion.state & SDL_BUTTON_RMASK)) {
        touch_controls_.used(TouchControlsPresence::Device::KeyboardOrMouse);
        input_.mouse_look(delta);
      }
      const glm::vec2 p = glm::vec2(e.motion.x, e.motion.y) * window_to_units;
      if (!mouse_captured_) input_.pointer_move(kMousePointer, p, delta);
      if (auto it = down_.find(kMousePointer);
          it != down_.end() && it->second.slider && !it->second.button) {
        const Rect& r = it->second.slider_rect;
        engine::Slider* sl = it->second.slider.get();
        if (r.w > 0)
          sl->set_value(sl->minValue +
                        std::clamp((p.x - r.x) / r.w, 0.0f, 1.0f) * (sl->maxValue - sl->minValue));
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        pads_.erase(it);
        input_.pad_sticks({}, {});
      }
      break;
    case SDL_CONTROLLERAXISMOTION: {
      touch_controls_.used(TouchControlsPresence::Device::KeyboardOrMouse);
      const float v = static_cast<float>(e.caxis.value) / 32767.0f;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          pad_move_.x = v;
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          pad_move_.y = v;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
          pad_look_.x = v;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          pad_look_.y = v;
          break;
        default:
          break;
      }
      input_.pad_sticks(pad_move_, pad_look_);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      touch_controls_.used(TouchControlsPresence::Device::KeyboardOrMouse);
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      // B is back, as on every screen; Start pauses a level (the back key there) and resumes.
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
          e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
        input_.key(SDLK_ESCAPE, down);
      else
        input_.pad_button(e.cbutton.button, down);
      break;
    }
    case SDL_MOUSEWHEEL:
      touch_controls_.used(TouchControlsPresence::Device::KeyboardOrMouse);
      input_.wheel(static_cast<float>(e.wheel.y));
      break;
    case SDL_FINGERDOWN:
      touch_controls_.used(TouchControlsPresence::Device::Touch);
      press(finger_pointer(e.tfinger.fingerId), glm::vec2(e.tfinger.x, e.tfinger.y) * s, false);
      break;
    case SDL_FINGERMOTION:
      input_.pointer_move(finger_pointer(e.tfinger.fingerId),
                          glm::vec2(e.tfinger.x, e.tfinger.y) * s,
                          glm::vec2(e.tfinger.dx, e.tfinger.dy) * s);
      break;
    case SDL_FINGERUP:
      release(finger_pointer(e.tfinger.fingerId), glm::vec2(e.tfinger.x, e.tfinger.y) * s);
      break;
    default:
      break;
  }
  return WindowRequest::None;
}

void InputRouter::release_mouse() {
  if (!mouse_captured_) return;
  mouse_captured_ = false;
  SDL_SetRelativeMouseMode(SDL_FALSE);
}

void InputRouter::capture_mouse() {
  mouse_captured_ = true;
  // Where the video driver cannot hide and hold the pointer (offscreen), the moves still turn
  // the view: they arrive as plain motion events.
  SDL_SetRelativeMouseMode(SDL_TRUE);
}

}  // namespace cafe_app

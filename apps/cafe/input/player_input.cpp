/*
 * Turns keys, pointers, the pad and the wheel into the axes and keys of the static TouchInput,
 * once per engine step. Between steps, events mostly change members: pointers_ maps each pointer
 * id to the role it took when it went down, and the tapped sets and flags catch presses that end
 * before the step. apply reads all this and writes the axes; end_frame must follow the step to
 * drop taps, look and wheel, while held keys and pointers stay. controls draws from the same
 * layout and pointers that presses use.
 */
#include "apps/cafe/input/player_input.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

#include "apps/presentation/view/overlay_items.hpp"
#include "platform/input/touch_input.hpp"

namespace cafe_app {
namespace {

constexpr float kDegreesPerPixel = 0.2f;  // mouse and drag look at sensitivity 1
// A stick held over fully turns the view as a mouse moved this many pixels a second would.
constexpr float kPadLookPixelsPerSecond = 700.0f;
constexpr float kPadDeadZone = 0.2f;

// A stick's deflection with the resting wobble taken out, still reaching 1 at the rim.
glm::vec2 past_dead_zone(glm::vec2 d) {
  const float length = glm::length(d);
  if (length < kPadDeadZone) return glm::vec2(0.0f);
  // Stretches the range from the dead zone to the rim onto 0 to 1, so motion starts from 0 without
  // a jump: a length of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The cap holds corner positions longer
  // than 1 to 1, and the return above keeps a zero length out of the division.
  return d / length * std::min((length - kPadDeadZone) / (1.0f - kPadDeadZone), 1.0f);
}

// Both directions held cancel out to 0.
float axis_from(bool minus, bool plus) {
  return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f);
}

}  // namespace

// Sizes follow the shorter side of the screen. At 960 by 540 the unit is 1: the stick's box is 140
// wide at (28, 372), fire starts at (836, 416) and use at x 723.2. Presses and drawing both take
// their rectangles from here, so a change moves them together.
PlayerInput::Layout PlayerInput::layout(glm::vec2 screen) {
  Layout l;
  const float unit = std::min(screen.x, screen.y) / 540.0f;
  l.stick_radius = 70.0f * unit;
  const float button = 96.0f * unit, margin = 28.0f * unit;
  l.stick =
      Rect{margin, screen.y - margin - 2 * l.stick_radius, 2 * l.stick_radius, 2 * l.stick_radius};
  l.fire = Rect{screen.x - margin - button, screen.y - margin - button, button, button};
  l.use = Rect{l.fire.x - margin * 0.6f - button, l.fire.y + button * 0.35f, button, button};
  return l;
}

SceneControls PlayerInput::scene_controls(const engine::Engine& engine) {
  SceneControls scene;
  bool stick_shown = false, use_shown = false, fire_shown = false;
  engine.for_each_object([&](engine::SceneObject& o) {
    if (o.pending_destroy()) return;
    const bool shown = o.active_in_hierarchy();
    if (auto* s = o.get_component<input::TouchStick>()) {
      scene.stick = true;
      stick_shown = stick_shown || shown;
      if (shown) scene.sticks.emplace_back(s);
    }
    if (const auto* b = o.get_component<input::TouchAxisButton>()) {
      if (b->axis == input::axis::kUse) {
        scene.use = true;
        use_shown = use_shown || shown;
      } else if (b->axis == input::axis::kFire) {
        scene.fire = true;
        fire_shown = fire_shown || shown;
      }
    }
  });
  scene.stick_shown = !scene.stick || stick_shown;
  scene.use_shown = !scene.use || use_shown;
  scene.fire_shown = !scene.fire || fire_shown;
  return scene;
}

void PlayerInput::key(int code, bool down) {
  if (down) {
    // Set only on the change from up to down, so a second down event without a release does not
    // ask for back twice. The flag lasts until end_frame even if the key comes up first.
    if (code == SDLK_ESCAPE && !keys_.count(code)) escape_pressed_ = true;
    keys_.insert(code);
    tapped_keys_.insert(code);
  } else {
    keys_.erase(code);
  }
}

bool PlayerInput::pointer_down(int id, glm::vec2 p, glm::vec2 screen, bool controls_shown,
                               bool is_mouse_left, SceneControls scene) {
  if (!controls_shown) return false;
  pointer_up(id);  // a pointer id that went down twice holds only its latest control
  const Layout l = layout(screen);
  // Kept for horizontal and vertical, which divide by it and are not given the screen size.
  stick_radius_ = l.stick_radius;
  Role role;
  // The buttons are tested before the stick's zone, which is the left 40 percent of the screen
  // below 45 percent of its height: at 960 by 540, x under 384 and y over 243.
  if (!scene.use && l.use.contains(p)) {
    role = Role::Use;
  } else if (!scene.fire && l.fire.contains(p)) {
    role = Role::Fire;
  } else if (!scene.stick && p.x < screen.x * 0.4f && p.y > screen.y * 0.45f) {
    role = Role::Stick;
  } else {
    // Elsewhere in the view: a finger drags the look; the mouse's left button fires.
    role = is_mouse_left ? Role::Fire : Role::Look;
  }
  tapped_use_ = tapped_use_ || role == Role::Use;
  tapped_fire_ = tapped_fire_ || role == Role::Fire;
  // The stick centres where the finger lands, as phone sticks do.
  pointers_[id] = Pointer{role, p, p, {}, {}, {}};
  return true;
}

void PlayerInput::pointer_down_on(int id, input::TouchAxisButton& button) {
  pointer_up(id);
  button.press();
  // A tap released before the step leaves no held button for scene_button_holds to find, so the
  // flag carries it to apply.
  tapped_use_ = tapped_use_ || button.axis == input::axis::kUse;
  tapped_fire_ = tapped_fire_ || button.axis == input::axis::kFire;
  pointers_[id] = Pointer{Role::SceneButton, {}, {}, engine::Handle(&button), {}, {}};
}

// Screen y points down; the stick's axes, like the canvas, have y up.
void PlayerInput::pointer_down_on(int id, glm::vec2 p, input::TouchStick& stick, Rect rect) {
  pointer_up(id);
  // Measured from the middle of the drawn stick, not from where the finger landed, so a press off
  // centre deflects it at once. The same centre is stored as the origin for later moves.
  const glm::vec2 offset = p - rect.center();
  stick.hold({offset.x, -offset.y}, {rect.w, rect.h});
  pointers_[id] = Pointer{Role::SceneStick, rect.center(), p, {}, engine::Handle(&stick), rect};
}

void PlayerInput::pointer_move(int id, glm::vec2 p, glm::vec2 delta) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  Pointer& pointer = it->second;
  pointer.at = p;
  if (pointer.role == Role::Look) mouse_look(delta);
  // The held check keeps a move from taking hold again of a stick that was let go in the meantime.
  if (pointer.role == Role::SceneStick)
    if (input::TouchStick* stick = pointer.stick.get(); stick && stick->held()) {
      const glm::vec2 offset = p - pointer.origin;
      stick->hold({offset.x, -offset.y}, {pointer.rect.w, pointer.rect.h});
    }
}

// Only the scene's controls have a hold of their own to end; for the other roles both handles are
// empty and this does nothing.
void PlayerInput::release(Pointer& p) {
  if (input::TouchAxisButton* b = p.button.get()) b->release();
  if (input::TouchStick* stick = p.stick.get()) stick->release();
}

void PlayerInput::pointer_up(int id) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  release(it->second);
  pointers_.erase(it);
}

void PlayerInput::mouse_look(glm::vec2 delta_pixels) {
  look_ += delta_pixels;
}

void PlayerInput::set_look(float sensitivity, bool invert_y) {
  // The floor keeps look usable at a setting of 0: 0.02 degrees per pixel, against 0.2 at
  // sensitivity 1.
  degrees_per_pixel_ = kDegreesPerPixel * std::max(sensitivity, 0.1f);
  invert_y_ = invert_y;
}

void PlayerInput::pad_sticks(glm::vec2 move, glm::vec2 look) {
  pad_move_ = past_dead_zone(move);
  pad_look_ = past_dead_zone(look);
}

void PlayerInput::pad_button(int button, bool down) {
  if (down) {
    pad_buttons_.insert(button);
    tapped_pad_buttons_.insert(button);
  } else {
    pad_buttons_.erase(button);
  }
}

void PlayerInput::wheel(float notches) {
  wheel_ += notches * 0.1f;
}

void PlayerInput::release_all() {
  // The scene's controls keep their own held state, so they must be let go before their handles
  // are dropped.
  for (auto& [_, p] : pointers_) release(p);
  forget_pointers();
}

// Drops the input state without calling into the scene's controls, which suits an engine that has
// been replaced. Look sensitivity and inversion are settings and stay.
void PlayerInput::forget_pointers() {
  keys_.clear();
  tapped_keys_.clear();
  tapped_use_ = tapped_fire_ = false;
  pointers_.clear();
  pad_move_ = pad_look_ = glm::vec2(0.0f);
  pad_buttons_.clear();
  tapped_pad_buttons_.clear();
  look_ = glm::vec2(0.0f);
  wheel_ = 0.0f;
  escape_pressed_ = false;
}

bool PlayerInput::scene_button_holds(const char* axis) const {
  for (const auto& [_, p] : pointers_)
    if (p.role == Role::SceneButton)
      if (const input::TouchAxisButton* b = p.button.get(); b && b->held() && b->axis == axis)
        return true;
  return false;
}

glm::vec2 PlayerInput::scene_stick_deflection() const {
  glm::vec2 d(0.0f);
  for (const auto& [_, p] : pointers_)
    if (p.role == Role::SceneStick)
      if (const input::TouchStick* stick = p.stick.get(); stick && stick->held())
        d += stick->deflection();
  return d;
}

// Sources add up before the clamp, so opposite ones cancel. A finger 35 units right of its origin
// on a stick of radius 70 gives 0.5; with D also held the sum of 1.5 becomes 1.
float PlayerInput::horizontal() const {
  float v =
      axis_from(key_down(SDLK_a) || key_down(SDLK_LEFT), key_down(SDLK_d) || key_down(SDLK_RIGHT));
  v += scene_stick_deflection().x + pad_move_.x;
  for (const auto& [_, p] : pointers_)
    if (p.role == Role::Stick) v += (p.at.x - p.origin.x) / stick_radius_;
  return std::clamp(v, -1.0f, 1.0f);
}

float PlayerInput::vertical() const {
  float v =
      axis_from(key_down(SDLK_s) || key_down(SDLK_DOWN), key_down(SDLK_w) || key_down(SDLK_UP));
  v += scene_stick_deflection().y - pad_move_.y;  // the pad's y, like the screen's, points down
  for (const auto& [_, p] : pointers_)
    if (p.role == Role::Stick) v -= (p.at.y - p.origin.y) / stick_radius_;  // screen y points down
  return std::clamp(v, -1.0f, 1.0f);
}

void PlayerInput::apply(float dt, float look_speed, const SceneControls& scene) {
  using input::TouchInput;
  // The scene's held buttons wrote their axes when pressed; the keys and the other pointers
  // must not take that back. Keys, clicks and drags count only while the scene shows the
  // control they stand in for: in a cutscene a phone's player cannot walk, look, use or fire.
  auto pad = [&](int b) { return pad_buttons_.count(b) || tapped_pad_buttons_.count(b); };
  bool use = tapped_use_ || pad(SDL_CONTROLLER_BUTTON_A);
  bool fire = tapped_fire_ || pad(SDL_CONTROLLER_BUTTON_X);
  for (const auto& [_, p] : pointers_) {
    use = use || p.role == Role::Use;
    fire = fire || p.role == Role::Fire;
  }
  use = (scene.use_shown && (use || key_down(SDLK_e))) || scene_button_holds(input::axis::kUse);
  fire = (scene.fire_shown && (fire || key_down(SDLK_f))) || scene_button_holds(input::axis::kFire);
  const bool moves = scene.stick_shown;
  TouchInput::set_axis(input::axis::kHorizontal, moves ? horizontal() : 0.0f);
  TouchInput::set_axis(input::axis::kVertical, moves ? vertical() : 0.0f);
  TouchInput::set_axis(input::axis::kUse, use ? 1.0f : 0.0f);
  TouchInput::set_axis(input::axis::kFire, fire ? 1.0f : 0.0f);
  // The pad adds to the same pixel sum as drags, scaled by time: full deflection over 0.02 s adds
  // 14 pixels.
  look_ += pad_look_ * kPadLookPixelsPerSecond * std::max(dt, 0.0f);
  // Cleared after the pad's share is added, so neither drags nor the pad turn the view while the
  // stick is hidden.
  if (!moves) look_ = glm::vec2(0.0f);
  TouchInput::set_axis(input::axis::kScrollWheel, wheel_);
  // The kit turns by axis x lookSpeed x dt degrees; this frame's drag asks for `degrees`.
  const glm::vec2 degrees = glm::vec2(look_.x, invert_y_ ? -look_.y : look_.y) * degrees_per_pixel_;
  // Dividing by speed and time cancels the kit's multiplication, so a drag turns the same angle at
  // any frame rate. With look_speed 100 and dt 0.02 this is 2: a 30 pixel drag asks for 6 degrees,
  // writes 3, and turns 3 x 100 x 0.02 = 6. The floors prevent division by zero when dt or the
  // speed is 0.
  const float per_axis = std::max(look_speed * std::max(dt, 1e-4f), 1e-4f);
  TouchInput::set_axis(input::axis::kLookX, degrees.x / per_axis);
  TouchInput::set_axis(input::axis::kLookY, -degrees.y / per_axis);
  TouchInput::set_key(input::key::kEscape, escape_pressed_);
}

void PlayerInput::end_frame() {
  tapped_keys_.clear();
  tapped_pad_buttons_.clear();
  tapped_use_ = tapped_fire_ = false;
  look_ = glm::vec2(0.0f);
  wheel_ = 0.0f;
  escape_pressed_ = false;
  // These act for one step only. The move, use and fire axes are left as they are, since the next
  // apply writes them afresh.
  input::TouchInput::set_key(input::key::kEscape, false);
  input::TouchInput::set_axis(input::axis::kScrollWheel, 0.0f);
  input::TouchInput::set_axis(input::axis::kLookX, 0.0f);
  input::TouchInput::set_axis(input::axis::kLookY, 0.0f);
}

std::vector<UiItem> PlayerInput::controls(glm::vec2 screen, SceneControls scene) const {
  const Layout l = layout(screen);
  std::vector<UiItem> items;
  auto disc = [&](Rect r, engine::Color c) {
    UiItem i;
    i.rect = r;
    i.color = c;
    i.round = true;
    items.push_back(i);
  };
  auto knob_at = [&](glm::vec2 centre, float radius) {
    disc(Rect{centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, {1, 1, 1, 0.45f});
  };
  auto label = [&](Rect r, const char* text) {
    items.push_back(text_item(r, text, static_cast<int>(r.h * 0.22f), {1, 1, 1, 0.9f}));
  };
  bool use = false, fire = false;
  std::optional<Pointer> stick;
  for (const auto& [_, p] : pointers_) {
    use = use || p.role == Role::Use;
    fire = fire || p.role == Role::Fire;
    if (p.role == Role::Stick) stick = p;
    // The scene draws its stick's base; the knob shows where the finger pulls it.
    if (p.role == Role::SceneStick)
      if (const input::TouchStick* s = p.stick.get(); s && s->held()) {
        const float radius = std::min(p.rect.w, p.rect.h) * 0.5f;
        // Deflection has y up, so it is flipped back for the screen.
        const glm::vec2 d = s->deflection();
        knob_at(p.rect.center() + glm::vec2(d.x, -d.y) * radius, radius * 0.45f);
      }
  }
  // A stick no finger holds shows its knob at rest, so a player sees it is a stick.
  for (const auto& handle : scene.sticks)
    if (const input::TouchStick* s = handle.get(); s && !s->held())
      if (auto r = screen_rect(s->object(), screen))
        knob_at(r->center(), std::min(r->w, r->h) * 0.5f * 0.45f);
  if (!scene.stick) {
    Rect base = l.stick;
    glm::vec2 knob = base.center();
    if (stick) {
      // While held, the base moves to where the finger landed, the point the axes are measured
      // from.
      base =
          Rect{stick->origin.x - l.stick_radius, stick->origin.y - l.stick_radius, base.w, base.h};
      glm::vec2 d = stick->at - stick->origin;
      // Only the drawn knob is kept inside the circle; the axes use the full offset and clamp each
      // direction separately.
      if (glm::length(d) > l.stick_radius) d = glm::normalize(d) * l.stick_radius;
      knob = stick->origin + d;
    }
    disc(base, {1, 1, 1, 0.18f});
    knob_at(knob, l.stick_radius * 0.45f);
  }
  if (!scene.use) {
    disc(l.use,
         use ? engine::Color{0.3f, 0.8f, 1.0f, 0.7f} : engine::Color{0.2f, 0.5f, 0.8f, 0.45f});
    label(l.use, "Use");
  }
  if (!scene.fire) {
    disc(l.fire,
         fire ? engine::Color{1.0f, 0.45f, 0.3f, 0.75f} : engine::Color{0.8f, 0.25f, 0.2f, 0.45f});
    label(l.fire, "Fire");
  }
  return items;
}

}  // namespace cafe_app

namespace cafe_app {

// Removes items whose object, or any ancestor of it, carries a touch control, so a button's label
// goes with the button. Items without an object stay.
void TouchControlsPresence::hide_from(UiFrame& frame) {
  auto under_control = [](const engine::SceneObject* o) {
    for (; o; o = o->parent())
      if (o->get_component<input::TouchStick>() || o->get_component<input::TouchAxisButton>())
        return true;
    return false;
  };
  std::vector<UiItem> kept;
  // Maps an old index to the number of kept items before it, with one extra entry for overlays
  // placed after the last item. For A, stick, B it holds 0, 1, 1, 2, so an overlay at index 2
  // moves to 1 and still comes just before B.
  std::vector<std::size_t> kept_before(frame.items.size() + 1, 0);  // by original index
  for (std::size_t i = 0; i < frame.items.size(); ++i) {
    kept_before[i] = kept.size();
    if (!under_control(frame.items[i].object)) kept.push_back(std::move(frame.items[i]));
  }
  kept_before[frame.items.size()] = kept.size();
  // The drawn overlays keep their places among the items that are left.
  for (auto& slot : frame.overlays)
    slot.index = kept_before[std::min(slot.index, frame.items.size())];
  frame.items = std::move(kept);
}

}  // namespace cafe_app

#include "apps/presentation/view/control_hints.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "apps/presentation/view/overlay_items.hpp"
#include "game/gameplay/GamePlay.hpp"
#include "game/level_objects/level_sounds.hpp"
#include "game/saved_state/keys.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/input/touch_input.hpp"

namespace cafe_app {
namespace {

constexpr double kWalkToLearn = 0.4;  // seconds of walking that count as having learnt it
constexpr const char* kHintsKey = "ControlHints";

int bit(ControlHints::Control c) {
  return 1 << static_cast<int>(c);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The shown touch controls of the running scene, by kind.
struct ShownControls {
  bool stick = false;
  engine::SceneObject* use = nullptr;
  engine::SceneObject* fire = nullptr;
};

ShownControls shown_controls(engine::Engine& engine) {
  ShownControls shown;
  engine.for_each_object([&](engine::SceneObject& o) {
    if (o.pending_destroy() || !o.active_in_hierarchy()) return;
    if (o.get_component<input::TouchStick>()) shown.stick = true;
    if (const auto* b = o.get_component<input::TouchAxisButton>()) {
      if (b->axis == input::axis::kUse && !shown.use) shown.use = &o;
      if (b->axis == input::axis::kFire && !shown.fire) shown.fire = &o;
    }
  });
  return shown;
}

// The text of a button's label (the first text under it), else `fallback`.
std::string label_of(const engine::SceneObject* button, const std::string& fallback) {
  const auto* label = button ? button->get_component_in_children<engine::Text>() : nullptr;
  return label && !label->text.empty() ? label->text : fallback;
}

}  // namespace

std::string ControlHints::text(Control control, bool touch, const std::string& fire_label) {
  const std::string what = lower(fire_label);
  switch (control) {
    case Control::Move:
      return touch ? "Drag the stick to walk, the view to look"
                   : "W A S D: walk   Mouse: look (click the view first)";
    case Control::Use:
      return touch ? "Tap to use" : "E: use";
    case Control::Fire:
      return touch ? "Tap or hold to " + what : "Left click / F: " + what;
  }
  return {};
}

void ControlHints::update(engine::Engine& engine, bool touch, double dt) {
  showing_.reset();
  button_ = engine::ObjectRef();
  touch_ = touch;
  GamePlay* gp = level_objects::gameplay();
  auto* player = fpskit::FirstPersonPlayer::find();
  if (!gp || !player || !player->object().active_in_hierarchy() || player->dead() ||
      engine.time_scale() <= 0.0f)
    return;
  const ShownControls shown = shown_controls(engine);
  if (!shown.stick && !shown.use && !shown.fire) return;  // a cutscene: no control to teach
  const std::string key = saved_state::composite(kHintsKey, gp->currentLevelIndex);
  int done = engine.prefs().get_int(key);
  const int before = done;
  using input::TouchInput;
  const bool walking = std::abs(TouchInput::get_axis(input::axis::kHorizontal)) +
                           std::abs(TouchInput::get_axis(input::axis::kVertical)) >
                       0.1f;
  engine::SceneObject* target = player->reach_target();
  // What the player has done counts whether or not its hint showed yet.
  if (shown.stick && walking) {
    walked_ += dt;
    if (walked_ >= kWalkToLearn) done |= bit(Control::Move);
  }
  if (shown.use && target && TouchInput::get_axis(input::axis::kUse) == 1.0f)
    done |= bit(Control::Use);
  if (shown.fire && TouchInput::get_axis(input::axis::kFire) == 1.0f) done |= bit(Control::Fire);
  if (done != before) engine.prefs().set_int(key, done);

  if (shown.stick && !(done & bit(Control::Move))) {
    showing_ = Control::Move;
  } else if (shown.use && target && !(done & bit(Control::Use))) {
    showing_ = Control::Use;
    button_ = shown.use->handle();
  } else if (shown.fire && !(done & bit(Control::Fire))) {
    showing_ = Control::Fire;
    button_ = shown.fire->handle();
    fire_label_ = label_of(shown.fire, "Fire");
  } else {
    walked_ = 0.0;
  }
}

std::vector<UiItem> ControlHints::items(const UiFrame& ui) const {
  std::vector<UiItem> out;
  if (!showing_) return out;
  const std::string words = text(*showing_, touch_, fire_label_);
  // A band across the top of the view under the task text: clear of the crosshair and its
  // prompt, of the goal marker (mostly near the horizon or below it, where the goals stand) and
  // of the corners where the HUD and the touch controls sit.
  const float width = std::min(ui.screen.x * 0.66f, 640.0f), height = 44.0f;
  const bool icon = touch_ && button_;
  Rect band{(ui.screen.x - width) * 0.5f, ui.screen.y * 0.235f, width, height};
  UiItem panel = flat_quad(band, {0.05f, 0.05f, 0.08f, 0.78f});
  panel.corner = 10.0f;
  panel.blocks_pointer = false;  // a hint is read, not pressed: a click there is still a shot
  out.push_back(panel);
  Rect words_rect{band.x + 12.0f, band.y, band.w - 24.0f, band.h};
  if (icon) {
    // The button's own picture leads the words, so the player knows which one to look for.
    for (const UiItem& item : ui.items)
      if (item.object == button_.get() && item.texture) {
        UiItem picture = item;
        picture.rect = Rect{band.x + 10.0f, band.y + 4.0f, height - 8.0f, height - 8.0f};
        picture.blocks_pointer = false;
        out.push_back(picture);
        words_rect.x += height;
        words_rect.w -= height;
        break;
      }
    // And the button itself is ringed where it sits.
    if (auto rect = screen_rect(*button_, ui.screen)) {
      UiItem ring;
      ring.rect = Rect{rect->x - 6.0f, rect->y - 6.0f, rect->w + 12.0f, rect->h + 12.0f};
      ring.color = {1.0f, 0.85f, 0.2f, 0.3f};
      ring.border = {1.0f, 0.85f, 0.2f, 0.95f};
      ring.corner = std::min(ring.rect.w, ring.rect.h) * 0.5f;
      out.push_back(ring);
    }
  }
  out.push_back(text_item(words_rect, words, 20, {1.0f, 1.0f, 1.0f, 1.0f}));
  return out;
}

}  // namespace cafe_app

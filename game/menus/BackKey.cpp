/*
 * Sends each press of the back key to the most recently enabled target that can still act. Targets
 * join a run-wide list when enabled and leave it when disabled. Each calls update every frame, but
 * only the first call in a frame reads the key and runs the top target.
 */
#include "game/menus/BackKey.hpp"

#include <algorithm>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/input/touch_input.hpp"

namespace {

// The run's back-key state: the open targets, oldest first, and the key as last read.
struct BackKeyState {
  std::vector<engine::Handle<BackKeyTarget>> open;
  // The largest value matches no real frame number, so the first update reads the key even in
  // frame 0.
  std::uint64_t read_in_frame = ~std::uint64_t{0};
  bool held = false;
  bool taken = false;
};

BackKeyState& state() {
  return engine::Engine::current().run_state<BackKeyState>();
}

bool on_screen(const engine::ObjectRef& o) {
  return o && o->active_in_hierarchy() && !o->pending_destroy();
}

}  // namespace

void BackKeyTarget::on_enable() {
  auto& open = state().open;
  // Dropping its own old entry moves a target enabled again to the newest end without listing it
  // twice.
  std::erase_if(open, [this](const auto& h) { return !h || h.get() == this; });
  open.emplace_back(this);
}

void BackKeyTarget::on_disable() {
  std::erase_if(state().open, [this](const auto& h) { return !h || h.get() == this; });
}

void BackKeyTarget::on_frame() {
  BackKey::update();
}

void BackKeyTarget::act() {
  // A blocked target does nothing, yet the press still counts as taken, because update sets that
  // before calling act.
  if (std::any_of(notWhile.begin(), notWhile.end(), on_screen)) return;
  if (on_screen(button)) {
    if (auto* b = button->get_component<engine::Button>(); b && b->enabled() && b->interactable) {
      b->Click();
      return;
    }
  }
  // Reached only when the button is hidden, disabled or not interactable.
  const engine::BoundCalls calls = onBack;  // a call may switch this target off
  for (const auto& call : calls) call.invoke();
}

void BackKeyTarget::describe(engine::TypeBuilder<BackKeyTarget>& t) {
  t.field("button", &BackKeyTarget::button)
      .field("onBack", &BackKeyTarget::onBack)
      .field("notWhile", &BackKeyTarget::notWhile);
}

namespace BackKey {

BackKeyTarget* top() {
  auto& open = state().open;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    BackKeyTarget* t = it->get();
    if (t && t->is_active_and_enabled() && !t->object().pending_destroy()) return t;
  }
  return nullptr;
}

void update() {
  BackKeyState& s = state();
  const std::uint64_t frame = engine::Time::frame();
  if (s.read_in_frame == frame) return;
  // Marked before the target acts, so a call to taken() from inside act does not read the key
  // again.
  s.read_in_frame = frame;
  const bool held = input::TouchInput::get_key(input::key::kEscape);
  // A key held from frame 10 to 40 counts as pressed in frame 10 only.
  const bool pressed = held && !s.held;
  s.held = held;
  if (!held) s.taken = false;
  if (!pressed) return;
  if (BackKeyTarget* target = top()) {
    s.taken = true;
    target->act();
  }
}

bool taken() {
  // Updating first makes the answer independent of frame order; this call may itself run the
  // target's action.
  update();
  return state().taken;
}

}  // namespace BackKey

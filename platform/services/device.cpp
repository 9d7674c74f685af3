#include "platform/services/device.hpp"

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/statics.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/persistence/prefs.hpp"

namespace services {
namespace {

struct VibrationState {
  engine::Signal<int> felt;
};

constexpr int kEventsPerPrompt = 3;
engine::Static<int> g_rate_events{"RatePopup.counted", 0};
engine::Static<bool> g_rate_showing{"RatePopup.showing", false};
engine::Static<engine::ObjectRef> g_minimap_target{"Minimap.target"};

void trace(const char* kind, nlohmann::json data) {
  if (auto* e = engine::Engine::current_or_null()) e->trace().emit(kind, std::move(data));
}

}  // namespace

void Vibration::vibrate(int milliseconds) {
  trace("vibrate", {{"ms", milliseconds}});
  if (auto* e = engine::Engine::current_or_null())
    e->run_state<VibrationState>().felt.emit(milliseconds);
}

engine::Signal<int>& Vibration::felt() {
  return engine::Engine::current().run_state<VibrationState>().felt;
}

void RatePopup::count_custom_event() {
  ++g_rate_events.get();
  trace("rate", {{"op", "count"}, {"count", g_rate_events.get()}});
}

void RatePopup::ask_to_show() {
  if (has_rated()) {
    trace("rate", {{"op", "skip"}, {"rated", true}});
    return;
  }
  bool show = g_rate_events.get() > 0 && g_rate_events.get() % kEventsPerPrompt == 0 &&
              !g_rate_showing.get();
  if (show) g_rate_showing = true;
  trace("rate", {{"op", show ? "show" : "skip"}});
}

bool RatePopup::showing() {
  return g_rate_showing.get();
}
void RatePopup::dismiss() {
  g_rate_showing = false;
}

void RatePopup::rated() {
  g_rate_showing = false;
  if (auto* e = engine::Engine::current_or_null()) e->prefs().set_int(kRatedKey, 1);
  trace("rate", {{"op", "rated"}});
}

bool RatePopup::has_rated() {
  auto* e = engine::Engine::current_or_null();
  return e && e->prefs().get_int(kRatedKey, 0) != 0;
}

void Minimap::set_target(engine::ObjectRef target) {
  g_minimap_target = target;
}
engine::ObjectRef Minimap::target() {
  return g_minimap_target.get();
}

}  // namespace services

/*
 * Keeps the rate pop-up's and the minimap's state for the running engine and reports vibrations
 * and pop-up decisions to the trace. What must outlast a run (event total, next thresholds, final
 * answers) goes to the preference store, while whether the pop-up is on screen lives in DeviceRun.
 * Counting raises the total, asking compares it with the thresholds, and "Later" moves those
 * thresholds on.
 */
#include "platform/services/device.hpp"

#include <chrono>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/replay_recorder.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/services/register.hpp"

namespace services {
namespace {

struct VibrationState {
  engine::Signal<int> felt;
};

// What the rate pop-up and the minimap keep for one run; with no engine running there is no run
// to count in, show in or follow in.
struct DeviceRun {
  int rate_events = 0;  // counted in this run
  bool rate_showing = false;
  int days_ahead = 0;
  engine::ObjectRef minimap_target;
};

// Null when no engine is running, so callers test it before use. The state belongs to the engine,
// so the pointer is fetched anew in each call.
DeviceRun* device_run() {
  auto* e = engine::Engine::current_or_null();
  return e ? &e->run_state<DeviceRun>() : nullptr;
}

void trace(const char* kind, nlohmann::json data) {
  if (auto* e = engine::Engine::current_or_null()) e->trace().emit(kind, std::move(data));
}

}  // namespace

void Vibration::vibrate(int milliseconds) {
  trace("vibrate", {{"ms", milliseconds}});
  if (auto* e = engine::Engine::current_or_null())
    e->run_state<VibrationState>().felt.emit(milliseconds);
}

// Unlike vibrate(), this has no fallback for a missing engine: a listener can only be attached
// while a run exists.
engine::Signal<int>& Vibration::felt() {
  return engine::Engine::current().run_state<VibrationState>().felt;
}

void RatePopup::count_custom_event() {
  DeviceRun* run = device_run();
  if (!run) return;
  ++run->rate_events;
  auto& prefs = engine::Engine::current().prefs();
  // The stored total drives the decision to ask; rate_events restarts with each run and is only
  // reported.
  const int total = prefs.get_int(kEventsKey, 0) + 1;
  prefs.set_int(kEventsKey, total);
  trace("rate", {{"op", "count"}, {"count", run->rate_events}, {"total", total}});
}

void RatePopup::ask_to_show() {
  if (has_rated()) {
    trace("rate", {{"op", "skip"}, {"rated", true}});
    return;
  }
  DeviceRun* run = device_run();
  if (!run) return;
  auto& prefs = engine::Engine::current().prefs();
  if (prefs.get_int(kDeclinedKey, 0) != 0) {
    trace("rate", {{"op", "skip"}, {"declined", true}});
    return;
  }
  // Both thresholds must be met. With nothing stored, the third counted event is enough, because
  // the day threshold defaults to 0.
  const bool due = prefs.get_int(kEventsKey, 0) >= prefs.get_int(kNextEventsKey, kFirstAskAfter) &&
                   today() >= prefs.get_int(kNextDayKey, 0);
  const bool show = due && !run->rate_showing;
  if (show) run->rate_showing = true;
  trace("rate", {{"op", show ? "show" : "skip"}});
}

bool RatePopup::showing() {
  DeviceRun* run = device_run();
  return run && run->rate_showing;
}

void RatePopup::dismiss() {
  engine::ReplayNote note;
  // Noted before the check below, so a "Later" with no pop-up showing is still recorded.
  if (note) note->service(engine::replay::Service::RateLater, "");
  DeviceRun* run = device_run();
  if (!run || !run->rate_showing) return;
  run->rate_showing = false;
  auto& prefs = engine::Engine::current().prefs();
  // Counted from now, not from the last threshold: dismissed at 4 events on day 100, it is due
  // again from 9 events and day 103.
  prefs.set_int(kNextEventsKey, prefs.get_int(kEventsKey, 0) + kLaterEvents);
  prefs.set_int(kNextDayKey, today() + kLaterDays);
  trace("rate", {{"op", "later"}});
}

void RatePopup::rated() {
  engine::ReplayNote note;
  if (note) note->service(engine::replay::Service::RateRated, "");
  // Unlike dismiss(), the answer is stored even when no pop-up is showing.
  if (DeviceRun* run = device_run()) run->rate_showing = false;
  if (auto* e = engine::Engine::current_or_null()) e->prefs().set_int(kRatedKey, 1);
  trace("rate", {{"op", "rated"}});
}

void RatePopup::declined() {
  engine::ReplayNote note;
  if (note) note->service(engine::replay::Service::RateDeclined, "");
  if (DeviceRun* run = device_run()) run->rate_showing = false;
  if (auto* e = engine::Engine::current_or_null()) e->prefs().set_int(kDeclinedKey, 1);
  trace("rate", {{"op", "declined"}});
}

bool RatePopup::has_rated() {
  auto* e = engine::Engine::current_or_null();
  return e && e->prefs().get_int(kRatedKey, 0) != 0;
}

int RatePopup::today() {
  using namespace std::chrono;
  // Whole days since the clock's epoch, rounded down: 47 hours give day 1, 48 hours give day 2.
  const int device_day =
      static_cast<int>(duration_cast<hours>(system_clock::now().time_since_epoch()).count() / 24);
  DeviceRun* run = device_run();
  return device_day + (run ? run->days_ahead : 0);
}

void Minimap::set_target(engine::ObjectRef target) {
  if (DeviceRun* run = device_run()) run->minimap_target = target;
}
engine::ObjectRef Minimap::target() {
  DeviceRun* run = device_run();
  return run ? run->minimap_target : engine::ObjectRef();
}

void register_device_values() {
  engine::NamedValues::add(engine::run_value("RatePopup.counted", &DeviceRun::rate_events));
  engine::NamedValues::add(engine::run_value("RatePopup.showing", &DeviceRun::rate_showing));
  engine::NamedValues::add(engine::run_value("RatePopup.daysAhead", &DeviceRun::days_ahead));
  engine::NamedValues::add(engine::run_value("Minimap.target", &DeviceRun::minimap_target));
}

}  // namespace services

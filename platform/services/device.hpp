#pragma once
// Small device services the game calls: vibration, the rate-the-app pop-up and the minimap's
// followed object. Each records what it was asked in the event trace; a frontend may also act on
// it (a screen shake for a vibration).
#include "platform/engine/core/handle.hpp"
#include "platform/engine/core/signal.hpp"

namespace services {

class Vibration {
 public:
  static void vibrate(int milliseconds);
  // Every vibration of the running engine, in milliseconds, for the frontend's own reaction (a
  // short screen shake). The signal belongs to the run: a new run starts with no listener.
  static engine::Signal<int>& felt();
};

// The rate-the-app package: the game counts custom events and asks it to show its pop-up; the
// package decides by its own rules, kept in the preference store so they hold across runs:
//   - the first time once kFirstAskAfter events were counted;
//   - after "Later", again only once kLaterEvents more events were counted and kLaterDays days
//     have passed;
//   - after a rating or "No", never again.
class RatePopup {
 public:
  static constexpr int kFirstAskAfter = 3;
  static constexpr int kLaterEvents = 5;
  static constexpr int kLaterDays = 3;
  static constexpr const char* kRatedKey = "RatePopup.Rated";
  static constexpr const char* kDeclinedKey = "RatePopup.Declined";
  static constexpr const char* kEventsKey = "RatePopup.Events";       // counted in every run
  static constexpr const char* kNextEventsKey = "RatePopup.AskAt";    // asks from this count on
  static constexpr const char* kNextDayKey = "RatePopup.AskFromDay";  // and from this day on
  static void count_custom_event();
  static void ask_to_show();
  static bool showing();
  static void dismiss();   // "Later": asked again after more events and days
  static void rated();     // "Rate": dismissed, and never asked again
  static void declined();  // "No": dismissed, and never asked again
  static bool has_rated();
  // Today as a day number: the device's date, plus the run value "RatePopup.daysAhead" that
  // tests set to let days pass.
  static int today();
};

// The minimap package: the object the map follows.
class Minimap {
 public:
  static void set_target(engine::ObjectRef target);
  static engine::ObjectRef target();
};

}  // namespace services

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
// package decides by its own rule (here: every third counted event) whether the pop-up shows.
// Once the player has rated, the package remembers it in the preference store and never asks
// again, in this run or a later one.
class RatePopup {
 public:
  static constexpr const char* kRatedKey = "RatePopup.Rated";
  static void count_custom_event();
  static void ask_to_show();
  static bool showing();
  static void dismiss();  // "Later": asked again at a later count
  static void rated();    // "Rate": dismissed, and never asked again
  static bool has_rated();
};

// The minimap package: the object the map follows.
class Minimap {
 public:
  static void set_target(engine::ObjectRef target);
  static engine::ObjectRef target();
};

}  // namespace services

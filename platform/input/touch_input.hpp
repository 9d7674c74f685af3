#pragma once
// The touch-input layer: virtual axes that on-screen controls (or the runner, or a desktop
// keyboard) hold at a value until changed — "Use", "Fire", "Mouse Scroll Wheel", and the move
// and look axes — and the device's back key, read as the Escape key.
#include <string>
#include <string_view>

namespace input {

namespace axis {
inline constexpr const char* kUse = "Use";
inline constexpr const char* kFire = "Fire";
inline constexpr const char* kScrollWheel = "Mouse Scroll Wheel";
inline constexpr const char* kHorizontal = "Horizontal";
inline constexpr const char* kVertical = "Vertical";
inline constexpr const char* kLookX = "Mouse X";
inline constexpr const char* kLookY = "Mouse Y";
}  // namespace axis

namespace key {
inline constexpr const char* kEscape = "Escape";
}

// Held by the running engine: a new run starts with nothing held.
class TouchInput {
 public:
  // 0 for an axis that was never set.
  static float get_axis(std::string_view name);
  static void set_axis(std::string_view name, float value);
  static bool get_key(std::string_view name);
  static void set_key(std::string_view name, bool held);
  // Everything released (a new run starts with no input held).
  static void reset();
};

}  // namespace input

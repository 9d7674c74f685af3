#include "platform/input/touch_input.hpp"

#include <map>

#include "platform/engine/core/statics.hpp"

namespace input {
namespace {

struct State {
  std::map<std::string, float, std::less<>> axes;
  std::map<std::string, bool, std::less<>> keys;
};

State& state() {
  static State s;
  return s;
}

// Input held by one run must not leak into the next: the runtime's reset of statics clears it.
const bool registered = [] {
  engine::StaticRegistry::add({"TouchInput", [] { TouchInput::reset(); }, [] { return std::string("null"); },
                               [](std::string_view) { return false; }});
  return true;
}();

}  // namespace

float TouchInput::get_axis(std::string_view name) {
  auto& axes = state().axes;
  auto it = axes.find(name);
  return it == axes.end() ? 0.0f : it->second;
}

void TouchInput::set_axis(std::string_view name, float value) { state().axes[std::string(name)] = value; }

bool TouchInput::get_key(std::string_view name) {
  auto& keys = state().keys;
  auto it = keys.find(name);
  return it != keys.end() && it->second;
}

void TouchInput::set_key(std::string_view name, bool held) { state().keys[std::string(name)] = held; }

void TouchInput::reset() {
  (void)registered;
  state().axes.clear();
  state().keys.clear();
}

}  // namespace input

#include "platform/input/touch_input.hpp"

#include <map>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/replay_recorder.hpp"

namespace input {
namespace {

struct State {
  std::map<std::string, float, std::less<>> axes;
  std::map<std::string, bool, std::less<>> keys;
};

// Input held by one run must not leak into the next: each run holds its own.
State& state() {
  return engine::Engine::current().run_state<State>();
}

}  // namespace

float TouchInput::get_axis(std::string_view name) {
  auto& axes = state().axes;
  auto it = axes.find(name);
  return it == axes.end() ? 0.0f : it->second;
}

void TouchInput::set_axis(std::string_view name, float value) {
  // Frontends write every axis every frame; a replay keeps the changes alone.
  engine::ReplayNote note;
  if (note && get_axis(name) != value) note->axis(name, value);
  state().axes[std::string(name)] = value;
}

bool TouchInput::get_key(std::string_view name) {
  auto& keys = state().keys;
  auto it = keys.find(name);
  return it != keys.end() && it->second;
}

void TouchInput::set_key(std::string_view name, bool held) {
  engine::ReplayNote note;
  if (note && get_key(name) != held) note->key(name, held);
  state().keys[std::string(name)] = held;
}

void TouchInput::reset() {
  state().axes.clear();
  state().keys.clear();
}

}  // namespace input

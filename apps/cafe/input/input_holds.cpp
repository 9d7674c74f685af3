/*
 * Keeps two maps that note fills from answered requests and apply replays into the static touch
 * input; the router calls apply right after PlayerInput::apply, so on an axis both write, the held
 * value is the one that stays.
 */
#include "apps/cafe/input/input_holds.hpp"

#include "platform/input/touch_input.hpp"

namespace cafe_app {

void InputHolds::note(const nlohmann::json& request, const nlohmann::json& reply) {
  if (!request.is_object() || !reply.is_object() || reply.value("ok", false) != true) return;
  if (!reply.contains("name") || !reply["name"].is_string()) return;
  const std::string cmd = request.value("cmd", "");
  const std::string& name = reply["name"].get_ref<const std::string&>();
  if (cmd == "axis" && reply.contains("value") && reply["value"].is_number()) {
    const float value = reply["value"].get<float>();
    // Zero ends the hold instead of being stored, since a stored 0 would overwrite the player's
    // axis on each step.
    if (value == 0.0f) {
      axes_.erase(name);
    } else {
      axes_[name] = value;
    }
  } else if (cmd == "key" && reply.contains("held") && reply["held"].is_boolean()) {
    if (reply["held"].get<bool>()) {
      keys_[name] = true;
    } else {
      keys_.erase(name);
    }
  }
}

void InputHolds::apply() const {
  for (const auto& [name, value] : axes_) input::TouchInput::set_axis(name, value);
  for (const auto& [name, held] : keys_) input::TouchInput::set_key(name, held);
}

void InputHolds::clear() {
  axes_.clear();
  keys_.clear();
}

}  // namespace cafe_app

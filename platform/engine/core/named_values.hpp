#pragma once
// The run's named values, in one registry: the game's statics ("MainMenuGame.WhichLevelLoad")
// and the values a layer keeps in the run state (Engine::run_state: the random sequence's seed,
// the simulated ad network's behaviour, the rate pop-up's count). The automation protocol reads
// and writes each by name as JSON text in the running engine.
//
// Each layer adds its names in its registration call (engine::register_engine,
// services::register_services, ..., game::register_all), which start-up makes once; adding a
// name twice keeps the first. A new run starts the run-state values fresh by itself (a new
// engine, a new run state) and the statics from their initial values (reset_statics).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/statics.hpp"

namespace engine {

struct NamedValue {
  std::string name;
  std::function<std::string(Engine&)> read;              // JSON text
  std::function<bool(Engine&, std::string_view)> write;  // JSON text; false when refused
  std::function<void()> reset;  // a static's way back to its initial value; empty otherwise
};

class NamedValues {
 public:
  static void add(NamedValue value);
  // A static of a game class, under the name it was declared with.
  template <class T>
  static void add_static(Static<T>& value) {
    add({value.name(), [&value](Engine&) { return static_read(value.get()); },
         [&value](Engine&, std::string_view text) { return static_write(text, value.get()); },
         [&value] { value.reset(); }});
  }
  // Every static back to its initial value, for a new run.
  static void reset_statics();
  static const NamedValue* find(std::string_view name);
  static const std::vector<NamedValue>& all();
};

// A member of a run state, read and written as a static of its type is (a handle reads as its
// object's path and cannot be written).
template <class State, class T>
NamedValue run_value(std::string name, T State::*member) {
  return {std::move(name),
          [member](Engine& e) { return static_read(e.run_state<State>().*member); },
          [member](Engine& e, std::string_view text) {
            return static_write(text, e.run_state<State>().*member);
          },
          {}};
}

}  // namespace engine

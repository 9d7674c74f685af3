#pragma once
// Named values of one run that are not the game's statics: the random generator's seed, the
// simulated ad network's behaviour, the rate pop-up's count. Each layer names its values once;
// the values themselves live in the engine's run state (Engine::run_state), so a new run starts
// from their initial values with no reset list and two engines in one process never share them.
// The automation protocol reads and writes them by name, as JSON text, in the running engine,
// exactly as it does the game's statics (StaticRegistry).
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/statics.hpp"

namespace engine {

struct RunValueEntry {
  std::string name;
  std::function<std::string(Engine&)> read;              // JSON text
  std::function<bool(Engine&, std::string_view)> write;  // JSON text; false when refused
};

class RunValues {
 public:
  static void add(RunValueEntry entry);
  static const RunValueEntry* find(std::string_view name);
};

// A member of a run state, read and written as a static of its type is (a handle reads as its
// object's path and cannot be written).
template <class State, class T>
RunValueEntry run_value(std::string name, T State::*member) {
  return {std::move(name),
          [member](Engine& e) { return static_read(e.run_state<State>().*member); },
          [member](Engine& e, std::string_view text) {
            return static_write(text, e.run_state<State>().*member);
          }};
}

}  // namespace engine

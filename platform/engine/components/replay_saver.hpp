#pragma once
// The "Save replay" control a scene places (the pause panel's button calls its Save): it asks
// whoever owns the run's replay to save it. The engine keeps no file itself; the session hears the
// ask through asked() and saves where its platform keeps the player's files (docs/replays.md).
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/signal.hpp"

namespace engine {

class ReplaySaver : public Component {
 public:
  static constexpr const char* kTypeName = "ReplaySaver";
  ReplaySaver() : Component(Steps::None) {}
  ReplaySaver(const ReplaySaver& other) : Component(other) {}

  void Save();
  // The running engine's asks; a new run starts with no listener.
  static Signal<>& asked();

  static void describe(TypeBuilder<ReplaySaver>& t);
};

}  // namespace engine

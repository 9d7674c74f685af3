/*
 * Passes a save request from a scene control to the listeners of one signal held in the current
 * engine's run state.
 */
#include "platform/engine/components/replay_saver.hpp"

#include "platform/engine/core/engine.hpp"

namespace engine {
namespace {
struct ReplaySaveAsks {
  Signal<> asked;
};
}  // namespace

void ReplaySaver::Save() {
  asked().emit();
}

Signal<>& ReplaySaver::asked() {
  return Engine::current().run_state<ReplaySaveAsks>().asked;
}

void ReplaySaver::describe(TypeBuilder<ReplaySaver>& t) {
  t.op("Save", &ReplaySaver::Save);
}

}  // namespace engine

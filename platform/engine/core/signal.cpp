#include "platform/engine/core/signal.hpp"

#include "platform/engine/core/object.hpp"

namespace engine::signal_detail {

bool SlotLife::owner_alive() const {
  // The object's id, not the pointer, says whether the owner lives: a freed component's
  // address may be reused, an id's generation never is within a run.
  SceneObject* object = resolve_object(owner_object);
  if (!object || object->pending_destroy()) return false;
  for (const auto& c : object->components())
    if (c.get() == owner) return true;
  return false;
}

}  // namespace engine::signal_detail

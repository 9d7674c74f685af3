#include "game/level_objects/FollowTarget.hpp"

bool FollowTarget::follow() {
  engine::SceneObject* t = target.get();
  if (!t || !t->active_in_hierarchy()) return false;
  // World axes, not the target's: an arrow over a turning customer must not swing about.
  transform().set_position(t->transform().position() + offset);
  return true;
}

void FollowTarget::describe(engine::TypeBuilder<FollowTarget>& t) {
  t.field("target", &FollowTarget::target).field("offset", &FollowTarget::offset);
}

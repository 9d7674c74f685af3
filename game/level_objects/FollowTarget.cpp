#include "game/level_objects/FollowTarget.hpp"

bool FollowTarget::follow() {
  engine::SceneObject* t = target.get();
  if (!t || !t->active_in_hierarchy()) return false;
  // World axes, not the target's: an arrow over a turning customer must not swing about.
  transform().set_position(t->transform().position() + offset);
  return true;
}

void FollowTarget::step() {
  const bool there = follow();
  if (!hideWhenTargetGone || !target.raw()) return;
  for (engine::SceneObject* part : object().children())
    if (part->active_self() != there) part->set_active(there);
}

void FollowTarget::describe(engine::TypeBuilder<FollowTarget>& t) {
  t.field("target", &FollowTarget::target)
      .field("offset", &FollowTarget::offset)
      .field("hideWhenTargetGone", &FollowTarget::hideWhenTargetGone);
}

#pragma once
// Keeps its object at a fixed offset from another object's place, so a guide arrow stays over a
// goal that moves (the customer of level 8 who runs from the player).
#include <glm/glm.hpp>

#include "platform/engine/core/reflect.hpp"

class FollowTarget : public engine::Component {
 public:
  static constexpr const char* kTypeName = "FollowTarget";
  engine::ObjectRef target;            // what to stay with; none: the object stays where it is
  glm::vec3 offset{0.0f, 2.3f, 0.0f};  // metres from the target's place, in world axes
  // Hides the object's parts (its children) while the target is gone or switched off, so an
  // arrow does not point at where a defeated bully stood; they show again if it comes back.
  bool hideWhenTargetGone = false;

  // Moves the object to the target (while the target is there and active) and returns whether
  // it did; a target gone or switched off leaves the object where it last was.
  bool follow();
  void on_first_frame() override { step(); }
  void on_frame() override { step(); }
  static void describe(engine::TypeBuilder<FollowTarget>& t);

 private:
  void step();
};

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

  // Moves the object to the target (while the target is there and active) and returns whether
  // it did; a target gone or switched off leaves the object where it last was.
  bool follow();
  void on_first_frame() override { follow(); }
  void on_frame() override { follow(); }
  static void describe(engine::TypeBuilder<FollowTarget>& t);
};

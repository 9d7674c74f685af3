#pragma once
// Course checkpoints: the last one passed is where the player respawns, and Reset decides between
// a respawn and a failed level by the lives left.
#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/statics.hpp"

class Checkpoint : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Checkpoint";
  // The checkpoint passed last (its object stands for its transform).
  static inline engine::Static<engine::ObjectRef> lastPoint{"Checkpoint.lastPoint"};
  static inline engine::Static<engine::ObjectRef> moto{"Checkpoint.moto"};
  static inline engine::Static<int> scoreAtLastPoint{"Checkpoint.scoreAtLastPoint", 0};
  static inline engine::Static<engine::Handle<Checkpoint>> Instance{"Checkpoint.Instance"};
  static inline engine::Static<bool> isOneTime{"Checkpoint.isOneTime", true};

  void Reset();
  void on_first_frame() override;
  void on_frame() override;
  void on_trigger_enter(engine::Collider& other) override;

  static void describe(engine::TypeBuilder<Checkpoint>& t);
};

// The finish line: completes the level once per scene load, and only when the scene has an
// active object tagged "Camera Handler".
class Finish : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Finish";
  bool isOne = false;

  void on_trigger_enter(engine::Collider& other) override;

  static void describe(engine::TypeBuilder<Finish>& t);
};

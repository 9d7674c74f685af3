#pragma once
// Small course components: the tutorial marker of level indexes 1 and 2, the air check that slows
// the game while the vehicle is airborne, and the upright correction about the forward axis.
#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/reflect.hpp"

class TutorialController : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TutorialController";
  bool isOneTime = false;
  void on_trigger_enter(engine::Collider& other) override;
  static void describe(engine::TypeBuilder<TutorialController>& t);
};

class RaycastHandler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "RaycastHandler";
  static constexpr int kIgnoredLayer = 8;  // the vehicle's own layer
  bool isOneTime = false;                  // airborne
  void on_physics_step() override;
  static void describe(engine::TypeBuilder<RaycastHandler>& t);
};

class RotationHandler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "RotationHandler";
  bool isTrue = false;
  void on_physics_step() override;
  static void describe(engine::TypeBuilder<RotationHandler>& t);
};

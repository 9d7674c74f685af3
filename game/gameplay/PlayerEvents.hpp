#pragma once
// On the player: reaching a level's waypoint marker ends the level or starts the PC mini game.
#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

class PlayerEvents : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PlayerEvents";
  void on_trigger_enter(engine::Collider& other) override;
  static void describe(engine::TypeBuilder<PlayerEvents>&) {}
};

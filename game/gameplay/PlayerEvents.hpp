#pragma once
// On the player: reaching a level's waypoint marker ends the level or starts the PC mini game.
#include "platform/engine/object.hpp"
#include "platform/engine/physics.hpp"
#include "platform/engine/reflect.hpp"

class PlayerEvents : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PlayerEvents";
  void on_trigger_enter(engine::Collider& other) override;
  static void describe(engine::TypeBuilder<PlayerEvents>&) {}
};

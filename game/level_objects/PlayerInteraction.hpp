#pragma once
// The game's rules hooked into the first-person kit: every frame the health bar and the use check
// (what the reach ray hits, by tag, while Use or Fire is held), the player's death, the opponents'
// defeat rules (bound to their CharacterDamage.onDeath in scene data) and the pipe rule run at the
// start of every weapon hit.
//
// An active PlayerInteraction anywhere in the scene connects these rules to every player rig of the
// run while it is enabled (a copied rig keeps them); the newest one serves them.
#include <array>
#include <string>
#include <vector>

#include "game/register.hpp"
#include "game/tags.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/signal.hpp"
#include "platform/engine/core/statics.hpp"
#include "platform/fpskit/damage.hpp"

namespace fpskit {
class FirstPersonPlayer;
class HeldWeapon;
}  // namespace fpskit

class PlayerInteraction : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PlayerInteraction";
  // The tags the use check acts on; the kit shows its use reticle for them.
  static constexpr std::array<const char*, 18> kInteractionTags = {
      tags::kUsable,         tags::kDoor,           tags::kDoor2,          tags::kSwitchBoard,
      tags::kChairs[0],      tags::kChairs[1],      tags::kChairs[2],      tags::kChairs[3],
      tags::kWayPoint,       tags::kChairPlaces[0], tags::kChairPlaces[1], tags::kChairPlaces[2],
      tags::kChairPlaces[3], tags::kGarbage,        tags::kStartCpu,       tags::kFlesh,
      tags::kFire,           tags::kDoorTheater};

  PlayerInteraction() = default;
  PlayerInteraction(const PlayerInteraction& other) : engine::Component(other) {}

  // Sets the carried chair N (1..4) at its place: the use rule for "Level4WayPoint<N>", also
  // run when the player steps onto the shown place (PropPlace).
  static void SetChairAtPlace(int n);
  // N for the tags "Level4WayPoint1" .. "Level4WayPoint4", else 0.
  static int chair_place_number(const std::string& tag);

  // Defeat rules, bound to opponents' death events: operations of the kit's CharacterDamage
  // (where an opponent's death event names them) and, as before, of this component.
  static void Dead_Level9();
  static void Die_Complete();
  static void describe_defeat_rules(engine::TypeBuilder<fpskit::CharacterDamage>& t);

  // The rules' bodies (public for the rig's signals and for tests that drive them directly).
  void on_player_frame(fpskit::FirstPersonPlayer& player);
  void on_player_death(fpskit::FirstPersonPlayer& player);
  void on_weapon_hit(fpskit::HeldWeapon& weapon, engine::Collider& hit);

  void on_enable() override;
  void on_disable() override;

  static void describe(engine::TypeBuilder<PlayerInteraction>& t);

 private:
  friend void game::register_level_objects();  // names serving_ among the run's values
  static inline engine::Static<engine::Handle<PlayerInteraction>> serving_{
      "PlayerInteraction.serving"};
  void hook_player(fpskit::FirstPersonPlayer& player);
  void release_players();
  void update_health_bar(const fpskit::FirstPersonPlayer& player);
  std::vector<engine::Connection> hooked_;  // to the players' signals, while serving
  void use_check(fpskit::FirstPersonPlayer& player, engine::SceneObject& hit);
};

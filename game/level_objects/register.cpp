/*
 * Makes the level object classes known to the engine in one call. The shared statics go to the
 * named values first, then the component types go to the registry, and one type from another
 * library is extended with this folder's rules. The function keeps no state of its own.
 */
#include "game/register.hpp"

#include "game/level_objects/Cabinets.hpp"
#include "game/level_objects/Checkpoint.hpp"
#include "game/level_objects/CourseHelpers.hpp"
#include "game/level_objects/CutSceneBike.hpp"
#include "game/level_objects/DoorScript.hpp"
#include "game/level_objects/FollowTarget.hpp"
#include "game/level_objects/Hazards.hpp"
#include "game/level_objects/HintText.hpp"
#include "game/level_objects/HitReaction.hpp"
#include "game/level_objects/KeysHandler.hpp"
#include "game/level_objects/LevelScripting.hpp"
#include "game/level_objects/ObstacleController.hpp"
#include "game/level_objects/PlayerInteraction.hpp"
#include "game/level_objects/SmallBehaviours.hpp"
#include "game/level_objects/Spawners.hpp"
#include "game/level_objects/TextAnimated.hpp"
#include "game/level_objects/Text_Handler.hpp"
#include "game/level_objects/UnlockDoors.hpp"
#include "game/level_objects/WorldCues.hpp"
#include "platform/engine/core/named_values.hpp"

namespace game {
// Registers this folder's component types with the scene registry and its classes' statics
// with the run's named values.
void register_level_objects() {
  // Each static is passed by itself, so a class with several, such as Checkpoint, takes several
  // lines, and a new static needs its own.
  engine::NamedValues::add_static(Text_Handler::Instance);
  engine::NamedValues::add_static(RandomSpawner::Instance);
  engine::NamedValues::add_static(HintText::Instance);
  engine::NamedValues::add_static(Checkpoint::lastPoint);
  engine::NamedValues::add_static(Checkpoint::moto);
  engine::NamedValues::add_static(Checkpoint::scoreAtLastPoint);
  engine::NamedValues::add_static(Checkpoint::Instance);
  engine::NamedValues::add_static(Checkpoint::isOneTime);
  engine::NamedValues::add_static(KeysHandler::isKeyInHand);
  engine::NamedValues::add_static(KeysHandler::Instance);
  // All keypad buttons share this one signal, so it is registered once for the class and not per
  // button.
  engine::NamedValues::add_static(PushTheButton::ButtonPressed);
  engine::NamedValues::add_static(LightingHandler::Instance);
  engine::NamedValues::add_static(PlayerInteraction::serving_);
  // Held by reference, so the calls below fill the shared registry and not a copy.
  auto& r = engine::Registry::instance();
  r.add<DoorScript>();
  r.add<CabardHandler>();
  r.add<MorgueCabinetHandler>();
  r.add<KeysHandler>();
  r.add<UnlockDoors>();
  r.add<Text_Handler>();
  r.add<HintText>();
  r.add<TextAnimated>();
  r.add<Checkpoint>();
  r.add<Finish>();
  r.add<Destroyer>();
  r.add<DestroyMines>();
  r.add<Detection>();
  r.add<ObstacleController>();
  r.add<TutorialController>();
  r.add<RaycastHandler>();
  r.add<RotationHandler>();
  r.add<RandomSpawner>();
  r.add<RandomNumber_Manager>();
  r.add<CutSceneBike>();
  r.add<Animation_Events_Handler>();
  r.add<MopSounds>();
  r.add<SweepWhileHeld>();
  r.add<HitReaction>();
  r.add<Garage_Power>();
  r.add<PushTheButton>();
  r.add<LightingHandler>();
  r.add<CameraMovement>();
  // SoundManager, EndLevel and CheckLevelFifteen ask for no engine steps, yet they are added like
  // the rest so that the registry knows their types.
  r.add<SoundManager>();
  r.add<EndLevel>();
  r.add<CheckLevelFifteen>();
  r.add<PlayerInteraction>();
  // CharacterDamage belongs to fpskit and is not added in this function; extend attaches the
  // defeat rules that PlayerInteraction describes to that type instead of making a new one.
  r.extend<fpskit::CharacterDamage>(&PlayerInteraction::describe_defeat_rules);
  // FireFlames looks for its Garage_Power on the scene objects at run time, so it does not depend
  // on the order of these two lines.
  r.add<FireFlames>();
  r.add<MarkerPulse>();
  r.add<FollowTarget>();
  r.add<PropPlace>();
  r.add<LevelStartPoint>();
  r.add<UseActions>();
  r.add<ZoneTrigger>();
  r.add<KeyLock>();
  r.add<ObjectiveWatch>();
  r.add<HazardZone>();
  r.add<CodeLock>();
}
}  // namespace game

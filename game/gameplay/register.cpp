/*
 * Makes the gameplay components known to the engine by type name, and their shared statics known
 * as named values. The statics are handed over on each call, but the types are added only once.
 */
#include "game/register.hpp"

#include "game/gameplay/ActiveForLevels.hpp"
#include "game/gameplay/CurrentLevelDetection.hpp"
#include "game/gameplay/GamePlay.hpp"
#include "game/gameplay/LevelTable.hpp"
#include "game/gameplay/Level_N_TaskManager.hpp"
#include "game/gameplay/PlayerEvents.hpp"
#include "game/gameplay/Task_Bar_Handler.hpp"
#include "game/gameplay/TimerGame.hpp"
#include "game/gameplay/TimerSoundStopper.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/reflect.hpp"

namespace game {
// Registers this folder's component types with the scene registry and its classes' statics
// with the run's named values.
void register_gameplay() {
  engine::NamedValues::add_static(GamePlay::Instance);
  engine::NamedValues::add_static(GamePlay::Counter);
  engine::NamedValues::add_static(Level_N_TaskManager::Instance);
  engine::NamedValues::add_static(TimerGame::Instance);
  engine::NamedValues::add_static(Task_Bar_Handler::Instance);
  auto& registry = engine::Registry::instance();
  // GamePlay stands for the whole list: once its name is found, the types below are taken as
  // registered too. A new component type belongs after this check, and a new static before it.
  if (registry.find(GamePlay::kTypeName)) return;
  registry.add<GamePlay>();
  registry.add<Level_N_TaskManager>();
  registry.add<LevelTable>();
  registry.add<TimerGame>();
  registry.add<TimerSoundStopper>();
  registry.add<PlayerEvents>();
  registry.add<Task_Bar_Handler>();
  registry.add<CurrentLevelDetection>();
  registry.add<ActiveForLevels>();
}
}  // namespace game

/*
 * Makes the menus known by name at start-up, in one function that register_all runs after the
 * engine's own registration. The lists are kept by hand, so a new menu component or static has to
 * be added here.
 */
#include "game/register.hpp"

#include "game/menus/BackKey.hpp"
#include "game/menus/CreditsPages.hpp"
#include "game/menus/EconomySystem.hpp"
#include "game/menus/LookSettings.hpp"
#include "game/menus/MainMenuGame.hpp"
#include "game/menus/PictureSettings.hpp"
#include "game/menus/PurchasingSelection.hpp"
#include "game/menus/Turntable.hpp"
#include "game/menus/menu_effects.hpp"
#include "platform/engine/core/named_values.hpp"

namespace game {
// Registers this folder's component types with the scene registry and its classes' statics
// with the run's named values.
void register_menus() {
  engine::NamedValues::add_static(EconomySystem::Coins);
  engine::NamedValues::add_static(EconomySystem::Instance);
  engine::NamedValues::add_static(PurchasingSelection::Instance);
  engine::NamedValues::add_static(MainMenuGame::Instance);
  engine::NamedValues::add_static(MainMenuGame::WhichLevelLoad);
  auto& registry = engine::Registry::instance();
  registry.add<MainMenuGame>();
  registry.add<PurchasingSelection>();
  registry.add<EconomySystem>();
  registry.add<CreditsPages>();
  registry.add<LookSettings>();
  registry.add<PictureSettings>();
  registry.add<Turntable>();
  registry.add<BackKeyTarget>();
  // Both effect types carry their name in kTypeName and list what scene data can reach in
  // describe; SparklesHandler has no fields there, just its one operation.
  registry.add<UISlideIn>();
  registry.add<SparklesHandler>();
}
}  // namespace game

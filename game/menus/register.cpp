#include "game/register.hpp"

#include "game/menus/BackKey.hpp"
#include "game/menus/CreditsPages.hpp"
#include "game/menus/EconomySystem.hpp"
#include "game/menus/MainMenuGame.hpp"
#include "game/menus/PurchasingSelection.hpp"
#include "game/menus/Turntable.hpp"
#include "game/menus/menu_effects.hpp"

namespace game {
// Registers this folder's component types with the scene registry.
void register_menus_types() {
  auto& registry = engine::Registry::instance();
  registry.add<MainMenuGame>();
  registry.add<PurchasingSelection>();
  registry.add<EconomySystem>();
  registry.add<CreditsPages>();
  registry.add<Turntable>();
  registry.add<BackKeyTarget>();
  registry.add<UISlideIn>();
  registry.add<SparklesHandler>();
}
}  // namespace game

#include "game/menus/EconomySystem.hpp"

#include <string>

#include "game/saved_state/keys.hpp"
#include "platform/engine/core/runtime.hpp"

void EconomySystem::on_first_frame() {
  // An instance left from an earlier scene reads empty once its object is gone.
  if (!Instance.get()) Instance = engine::Handle<EconomySystem>(this);
}

void EconomySystem::on_frame() {
  Coins = engine::Prefs::get_int(saved_state::key::kCoins);
  if (auto* text = CoinsText.get()) text->text = std::to_string(Coins.get());
}

void EconomySystem::describe(engine::TypeBuilder<EconomySystem>& t) {
  t.field("CoinsText", &EconomySystem::CoinsText);
}

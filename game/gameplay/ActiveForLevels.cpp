#include "game/gameplay/ActiveForLevels.hpp"

#include "game/menus/MainMenuGame.hpp"

void ActiveForLevels::on_create() {
  // The level index is the one the menu chose; GamePlay copies the same value when it is created.
  if (!covers(MainMenuGame::WhichLevelLoad)) object().set_active(false);
}

void ActiveForLevels::describe(engine::TypeBuilder<ActiveForLevels>& t) {
  t.field("fromIndex", &ActiveForLevels::fromIndex).field("toIndex", &ActiveForLevels::toIndex);
}

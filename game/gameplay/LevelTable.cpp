#include "game/gameplay/LevelTable.hpp"

namespace {
const std::vector<std::string> kSwitchNames = {"Keep", "On", "Off"};
}  // namespace

void LevelTable::Level::describe(engine::StructBuilder<Level>& s) {
  s.field("storyStart", &Level::storyStart)
      .field("task", &Level::task)
      .field("taskDelay", &Level::taskDelay)
      .field("selector", &Level::selector)
      .field("attackButton", &Level::attackButton, kSwitchNames)
      .field("useButton", &Level::useButton, kSwitchNames)
      .field("cleaningButton", &Level::cleaningButton, kSwitchNames)
      .field("crossHair", &Level::crossHair, kSwitchNames)
      .field("useReach", &Level::useReach)
      .field("heldItem", &Level::heldItem,
             {"Keep", "Bat", "Mop", "Chairs", "Nothing", "Extinguisher"})
      .field("level7Doors", &Level::level7Doors, kSwitchNames)
      .field("shopDoors", &Level::shopDoors, kSwitchNames)
      .field("monitors", &Level::monitors, {"Blank", "Games"})
      .field("newHouse", &Level::newHouse)
      .field("music", &Level::music, {"Old", "New"})
      .field("minimap", &Level::minimap)
      .field("lastLevel", &Level::lastLevel)
      .field("objective", &Level::objective, {"None", "Garbage", "Fires"});
}

const LevelTable::Level* LevelTable::level(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= levels.size()) return nullptr;
  return &levels[static_cast<std::size_t>(index)];
}

void LevelTable::describe(engine::TypeBuilder<LevelTable>& t) {
  t.field("levels", &LevelTable::levels);
}

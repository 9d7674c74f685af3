/*
 * Ties the fields of a level row to their names in the table data, looks rows up by index and
 * builds the story's built-in table. The built-in rows start from the defaults of Level, and loops
 * over index ranges then overwrite what differs, so one row can be shaped by several loops. To
 * learn what a level does, follow its index through all of them.
 */
#include "game/gameplay/LevelTable.hpp"

namespace {
// Listed in the order of the Switch enumerators, so a name's position equals its value; the name
// lists written out below follow their enums likewise.
const std::vector<std::string> kSwitchNames = {"Keep", "On", "Off"};
}  // namespace

void LevelTable::Level::describe(engine::StructBuilder<Level>& s) {
  s.field("storyStart", &Level::storyStart)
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
  // Points into levels, so the pointer is good only until that vector is resized or replaced.
  return &levels[static_cast<std::size_t>(index)];
}

const std::vector<LevelTable::Level>& LevelTable::story() {
  // Built on the first call and shared by all later ones.
  static const std::vector<Level> rows = [] {
    std::vector<Level> r(15);
    // No opening has selector 3: index 3 takes 4 and index 9 takes 10. Rows 10 to 14 keep the
    // default 0.
    const int selectors[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10};  // the openings, by index
    for (std::size_t i = 0; i < 10; ++i) {
      r[i].selector = selectors[i];
      // Only indexes 0 and 1 of these ten show the minimap; rows 10 to 14 keep the default true.
      r[i].minimap = i < 2;
    }
    // The bat levels and the fires (the extinguisher is worked with Fire) keep the Attack button.
    for (std::size_t i : {0, 1, 2, 3, 4, 5, 6}) r[i].attackButton = Switch::Off;
    Level& cleaning = r[4];
    cleaning.useReach = 3;
    cleaning.crossHair = Switch::Off;
    cleaning.cleaningButton = Switch::On;
    cleaning.useButton = Switch::Off;
    cleaning.heldItem = HeldItem::Mop;
    cleaning.objective = Objective::Garbage;
    for (std::size_t i : {7, 8, 9}) {
      r[i].heldItem = HeldItem::Bat;
      r[i].level7Doors = Switch::Off;
      // Of the three bat levels, only index 9, the one with the fires, has the Use button.
      r[i].useButton = i == 9 ? Switch::On : Switch::Off;
    }
    r[7].shopDoors = r[8].shopDoors = Switch::Off;
    r[9].taskDelay = 1;
    r[9].objective = Objective::Fires;
    r[9].lastLevel = true;
    // The refitted cafe from index 6 and the customers' games on its monitors from 7; the
    // levels from 10 start themselves.
    for (std::size_t i = 6; i < r.size(); ++i) {
      r[i].newHouse = true;
      r[i].music = Music::New;
      // Row 6 has the new house and music but still blank screens.
      if (i >= 7) r[i].monitors = Monitors::Games;
      if (i >= 10) r[i].storyStart = false;
    }
    return r;
  }();
  return rows;
}

void LevelTable::describe(engine::TypeBuilder<LevelTable>& t) {
  t.field("levels", &LevelTable::levels);
}

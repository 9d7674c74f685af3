#pragma once
// What each level of the gameplay scene sets up, one row per level index, as the designer writes
// it in content/scenes/Cafe/level-table.json: the buttons and the item the player starts with,
// the doors and dressing of the cafe, the opening cutscene, the music and the level's own
// objective. GamePlay reads only this table at the level's start and in its frame step; no game
// code compares the level index for these rules. The texts of the tasks are the task manager's
// (Level_N_TaskManager.Task_Descriptions). A gameplay scene without a table of its own plays the
// story's table, LevelTable::story().
//
// "Keep" leaves what the scene (or an earlier step) set. Names are checked when the scene loads:
// a misspelt value is reported with the file, the object and the row.
#include <string>
#include <vector>

#include "platform/engine/core/reflect.hpp"

class LevelTable : public engine::Component {
 public:
  static constexpr const char* kTypeName = "LevelTable";

  enum class Switch { Keep, On, Off };
  // The held items in GamePlay::SelectWeapon's numbering, after Keep.
  enum class HeldItem { Keep, Bat, Mop, Chairs, Nothing, Extinguisher };
  enum class Monitors { Blank, Games };  // what the three PC screens of the cafe show
  enum class Music { Old, New };         // the gameplay track: before and after the cafe's move
  enum class Objective { None, Garbage, Fires };  // what the frame step counts to complete

  struct Level {
    // Story start: the player is put on the level's start marker 0.1 s in, the task is written
    // and the opening plays. Levels that start themselves (their own start point) leave it off.
    bool storyStart = true;
    float taskDelay = 0.0f;  // seconds after the placement before the task, doors and opening
    // GamePlay.Coroutine_Handler, which picks the opening GamePlay::Level_Handler plays.
    int selector = 0;
    Switch attackButton = Switch::Keep;
    Switch useButton = Switch::Keep;
    Switch cleaningButton = Switch::Keep;  // GamePlay.AttackButtonLevel5
    Switch crossHair = Switch::Keep;       // the crosshair's picture
    float useReach = 0.0f;                 // metres; 0 keeps the kit's reach
    HeldItem heldItem = HeldItem::Keep;
    Switch level7Doors = Switch::Keep;  // GamePlay.Door_1_Level7 and Door_2_Level7
    // Set on the first frame, before the placement:
    Switch shopDoors = Switch::Keep;  // GamePlay.NewShop_Door1 and NewShop_Door2
    Monitors monitors = Monitors::Blank;
    bool newHouse = false;  // the new house instead of the old one
    Music music = Music::Old;
    // While the level runs:
    bool minimap = true;     // the minimap shows with the controls
    bool lastLevel = false;  // the result screens offer no next level
    Objective objective = Objective::None;

    static void describe(engine::StructBuilder<Level>& s);
  };

  std::vector<Level> levels;  // by level index

  // The row of level `index`, or null when the table has none.
  const Level* level(int index) const;

  // The story's own table: the ten story levels (indexes 0 to 9) and the five levels that start
  // themselves (10 to 14), as the cafe's story sets them up.
  static const std::vector<Level>& story();

  static void describe(engine::TypeBuilder<LevelTable>& t);
};

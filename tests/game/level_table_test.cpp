// The level table is the only source of what a level sets up: a level plays whatever its row says,
// a level without a row is reported and left alone, and a misspelt row is refused at load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/gameplay/GamePlay.hpp"
#include "game/gameplay/LevelTable.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace {

using gameplay_test::GameplayTest;
using ::testing::HasSubstr;

// Tests here change the built scene through the `customize_` hook and then start a level by its
// index. Level index and table row are separate numbers, so a test can pair level 2 with row 9 and
// see which of the two a behaviour follows.
class LevelTableTest : public GameplayTest {
 protected:
  // The level at `index` gets the shipped row of level `row`, and both objectives' objects (the
  // garbage and the fires) stand in its container.
  void give_row(int index, int row) {
    // Call this before start_level, since it stores a hook and changes nothing itself; a second
    // call replaces the first hook. `index` and `row` are captured by value because the lambda
    // runs after give_row has returned.
    customize_ = [index, row](engine::Engine& e) {
      GamePlay& g = gameplay_test::built_gameplay(e);
      // The row is copied over the one at `index`, and the source row stays as it was. give_row(2,
      // 9) leaves levels[2] and levels[9] equal.
      g.levelTable->levels[static_cast<std::size_t>(index)] =
          g.levelTable->levels[static_cast<std::size_t>(row)];
      // Whichever objective the row names, its objects then share the container of the level being
      // started, so a hidden container of another level cannot make them look cleared.
      engine::SceneObject* container = g.Levels_Container[static_cast<std::size_t>(index)].get();
      for (auto& piece : g.levelObjects.Garbage_Level5) piece->set_parent(container, false);
      for (auto* fire : fires(g)) (*fire)->set_parent(container, false);
    };
  }
  // The pointers lead to the ObjectRef members themselves, so callers dereference twice: `*fire`
  // is the reference and `(*fire)->` reaches the object. They are valid while this GamePlay lives.
  static std::vector<engine::ObjectRef*> fires(GamePlay& g) {
    return {&g.levelObjects.Fire1, &g.levelObjects.Fire2, &g.levelObjects.Fire3,
            &g.levelObjects.Fire4, &g.levelObjects.Fire5};
  }
};

// Each line ends with a newline, including the last, and an empty list gives an empty string. One
// string lets HasSubstr search all problems at once, whatever their order.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST_F(LevelTableTest, TheCafeLevelPlaysTheFireRowItIsGiven) {
  // Level 2 and row 9 differ on purpose: the checks below tell what comes from the index (start
  // marker, task text) from what comes from the row (cut scene, extinguisher, result screens,
  // objective).
  give_row(2, 9);
  start_level(2);
  run_until(0.12);
  EXPECT_EQ(gp().allCar[0]->transform().position(), gameplay_test::spawn_position(2))
      << "the level's own start marker";
  EXPECT_TRUE(carried(gp().levelObjects.Bat_FPS));
  EXPECT_TRUE(active(gp().hud.UseButton));
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), "") << "the row's task waits its second";
  // One second after the check at 0.12, which found the text still empty, so the two checks
  // enclose the row's task delay.
  run_until(1.12);
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), cafe_test::story_tasks()[2])
      << "the text is the task manager's task of the level";
  // 10 goes with row 9, just as 5 goes with level 4 on its own row further down. A value taken
  // from the index in the same way would be 3.
  EXPECT_EQ(gp().Coroutine_Handler, 10);
  EXPECT_TRUE(active(gp().story.FireAI_CutScene));
  EXPECT_FALSE(active(gp().story.Door_1_Level7));
  run_until(6.12);
  EXPECT_TRUE(carried(gp().levelObjects.Fire_Extinghser))
      << "the fire briefing hands over the extinguisher";
  EXPECT_FALSE(active(gp().hud.MiniMap_UI));
  EXPECT_TRUE(active(gp().outcome.LastLevelMainMenu)) << "the row's last-level result screens";
  EXPECT_FALSE(active(gp().outcome.nextButtonGO));

  // The fires still burn here, so this shows that the level does not complete by time alone before
  // the next lines put them out.
  EXPECT_FALSE(gp().outcome.isComplete);
  for (auto* fire : fires(gp())) (*fire)->set_active(false);
  // Completion is found in the frame step, so switching the fires off needs one more frame before
  // the outcome can be read.
  frames(1);
  EXPECT_TRUE(gp().outcome.isComplete) << "the row's objective: the fires";
}

TEST_F(LevelTableTest, TheObjectiveThatCompletesALevelIsItsRows) {
  // The first flag is the outcome once the garbage is gone, the second once the fires are gone
  // too. For {4, 9} the garbage changes nothing and the fires then complete the level; for {9, 4}
  // the garbage is enough and the second flag merely stays true.
  struct Case {
    int index, row;
    bool complete_without_garbage, complete_without_fires_too;
  };
  const Case cases[] = {
      {4, 4, true, true},    // the cleaning level as shipped
      {4, 9, false, true},   // the cleaning level given the fire row
      {9, 4, true, true},    // the fire level given the cleaning row
      {4, 3, false, false},  // given the set-up row: nothing in the frame step completes it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + " row " + std::to_string(c.row));
    give_row(c.index, c.row);
    start_level(c.index);
    run_until(1.2);
    // A level already complete at this point would make both later checks meaningless. As an
    // ASSERT in the test body, a failure also ends the loop, so the remaining cases do not run.
    ASSERT_FALSE(gp().outcome.isComplete);
    for (auto& piece : gp().levelObjects.Garbage_Level5) piece->set_active(false);
    frames(1);
    EXPECT_EQ(gp().outcome.isComplete, c.complete_without_garbage);
    for (auto* fire : fires(gp())) (*fire)->set_active(false);
    frames(1);
    EXPECT_EQ(gp().outcome.isComplete, c.complete_without_fires_too);
  }
}

TEST_F(LevelTableTest, ALevelWithoutARowIsReportedAndLeftAsTheSceneBuiltIt) {
  customize_ = [](engine::Engine& e) {
    // Five rows remain, for indexes 0 to 4, so index 6 lies beyond the end of a table that does
    // exist. That differs from having no table, which the next test covers.
    gameplay_test::built_gameplay(e).levelTable->levels.resize(5);
  };
  start_level(6);
  // These two values are taken right after the start and held as copies, so the checks after a
  // second compare against the scene as built rather than against fixed expectations.
  const bool new_house = active(gp().story.New_House);
  const glm::vec3 rig_at = gp().allCar[0]->transform().position();
  run_until(1.0);
  EXPECT_TRUE(logged("the level table has no row for level index 6; the level is not set up"));
  EXPECT_TRUE(active(gp().Levels_Container[6])) << "the level itself still starts";
  EXPECT_EQ(gp().allCar[0]->transform().position(), rig_at) << "nobody is placed";
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), "");
  EXPECT_EQ(gp().Coroutine_Handler, 0);
  EXPECT_EQ(active(gp().story.New_House), new_house) << "no dressing";
  EXPECT_FALSE(gp().audio.OldGameplaySound->get_component<engine::AudioSource>()->isPlaying());
  EXPECT_FALSE(gp().audio.NewGameplaySound->get_component<engine::AudioSource>()->isPlaying());
  // The controls are switched on by hand, so the minimap check does not depend on a briefing that
  // a level without a row does not get.
  gp().ControlsActive(true);
  EXPECT_TRUE(active(gp().hud.MiniMap_UI)) << "without a row the minimap shows";
}

TEST_F(LevelTableTest, AGameplaySceneWithoutATablePlaysTheStorysOwn) {
  // The table itself is dropped here, not just its rows, and level 4 must still get its task, mop
  // and buttons.
  customize_ = [](engine::Engine& e) { gameplay_test::built_gameplay(e).levelTable.reset(); };
  start_level(4);
  run_until(0.12);
  EXPECT_EQ(gp().allCar[0]->transform().position(), gameplay_test::spawn_position(4));
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), "Clean the Cafe Garbage");
  EXPECT_TRUE(carried(gp().levelObjects.Mop_FPS));
  EXPECT_TRUE(active(gp().hud.AttackButtonLevel5));
  EXPECT_FALSE(active(gp().hud.UseButton));
  EXPECT_EQ(gp().Coroutine_Handler, 5);
  for (auto& piece : gp().levelObjects.Garbage_Level5) piece->set_active(false);
  frames(1);
  EXPECT_TRUE(gp().outcome.isComplete) << "the cleaning level's objective";

  // A second start in the same test: the hook is still set, so this level is played without a
  // table as well.
  start_level(12);
  run_until(0.5);
  EXPECT_TRUE(active(gp().Levels_Container[12]));
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), "") << "a level that starts itself";
  EXPECT_TRUE(active(gp().story.New_House));
}

// Validation needs no running game, so this fixture has just a scratch folder and the registered
// types.
class LevelTableFile : public ::testing::Test {
 protected:
  LevelTableFile() {
    // The scene below names its component by the string "LevelTable", so the game's types are
    // registered before a file is validated.
    game::register_all();
    std::filesystem::create_directories(dir_);
  }
  // The folder goes away after each test, even a failed one, so the next test in the same process
  // can use the same name again.
  ~LevelTableFile() override { std::filesystem::remove_all(dir_); }
  // Wraps the rows in the smallest scene that can hold them, one object with one LevelTable, and
  // returns the problems found; an empty list means the file was accepted.
  std::vector<std::string> validate(const nlohmann::json& rows) {
    // In nlohmann::json a braced list made up of pairs that start with a string becomes an object,
    // and any other list becomes an array. The extra pair of braces around the object and the
    // component therefore makes each a one-element array.
    const nlohmann::json scene = {
        {"objects",
         {{{"id", "levelTable"},
           {"name", "levelTable"},
           {"components", {{{"type", "LevelTable"}, {"fields", {{"levels", rows}}}}}}}}}};
    const auto file = dir_ / "Table.json";
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file before validate_file reads it.
    std::ofstream(file) << scene.dump();
    return engine::SceneLibrary::validate_file(file);
  }
  // The process id keeps test processes that run at the same time out of each other's folders.
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("level-table-" + std::to_string(::getpid()));
};

TEST_F(LevelTableFile, EveryMisspeltOrMistypedValueIsNamedWithItsRowAndTheNamesThereAre) {
  EXPECT_THAT(validate({{{"selector", 2}, {"heldItem", "Mop"}, {"attackButton", "Off"}}}),
              ::testing::IsEmpty());
  // Row 0 is valid, so every message must point to levels[1], which shows that rows are counted
  // from zero and that a good row adds no problem. Near misses are refused too: "of" is not "Off",
  // the text "1" is not a number and 0 is not false.
  const auto problems = validate({{{"selector", 2}},
                                  {{"heldItem", "Broom"},
                                   {"attackButton", "of"},
                                   {"taskDelay", "1"},
                                   {"objective", "Dishes"},
                                   {"minimap", 0},
                                   {"tsak", "typo"}}});
  // Six bad fields give six problems, so validation carries on after the first one. On a mismatch
  // the joined list is printed.
  ASSERT_EQ(problems.size(), 6u) << joined(problems);
  const std::string all = joined(problems);
  EXPECT_THAT(all, HasSubstr("Table.json: object 'levelTable' LevelTable.levels[1].heldItem: "
                             R"(expected one of "Keep", "Bat", "Mop", "Chairs", "Nothing", )"
                             R"("Extinguisher", got "Broom")"));
  EXPECT_THAT(
      all, HasSubstr(R"(levels[1].attackButton: expected one of "Keep", "On", "Off", got "of")"));
  EXPECT_THAT(all, HasSubstr("levels[1].taskDelay: expected"));
  EXPECT_THAT(all, HasSubstr(R"(levels[1].objective: expected one of "None", "Garbage", "Fires")"));
  EXPECT_THAT(all, HasSubstr("levels[1].minimap: expected a boolean"));
  EXPECT_THAT(all, HasSubstr("levels[1]: unknown field 'tsak'"));
}

}  // namespace

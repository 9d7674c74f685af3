// The shipped "Cafe" scene: it loads, meets the limits the controller relies on, and each story
// level's start behaves as its row says.
#include <gtest/gtest.h>

#include <map>

#include "game/gameplay/LevelTable.hpp"
#include "game/gameplay/Level_N_TaskManager.hpp"
#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "tests/game/gameplay_fixture.hpp"
#include "tests/support/story_tasks.hpp"

namespace {

using gameplay_test::GameplayTest;
using gameplay_test::SceneSource;

// Runs the fixture on the shipped scene file instead of a scene built in code, so a failure here
// points at the content as well as at the controller.
class CafeScene : public GameplayTest {
 protected:
  CafeScene() : GameplayTest(SceneSource::Shipped) {}
};

TEST_F(CafeScene, LoadsWithoutProblems) {
  auto problems =
      engine::SceneLibrary::validate_file(gameplay_test::content_folder() / "scenes" / "Cafe.json");
  // Each problem is added as a failure of its own, so one run lists them all instead of stopping
  // at the first.
  for (auto& p : problems) ADD_FAILURE() << p;
}

// Checks counts, tags and components that the controller takes from the scene. The sizes matter
// because the level index selects a container directly: 15 containers serve indices 0 to 14.
TEST_F(CafeScene, MeetsTheLimitsTheControllerReliesOn) {
  start_level(0);
  GamePlay& g = gp();
  EXPECT_EQ(g.Levels_Container.size(), 15u);
  for (auto& c : g.Levels_Container) EXPECT_TRUE(c);
  ASSERT_FALSE(g.allCar.empty());
  EXPECT_TRUE(g.allCar[0]->compare_tag("Player"));
  EXPECT_TRUE(g.allCar[0]->get_component<fpskit::FirstPersonPlayer>());
  EXPECT_TRUE(g.allCar[0]->get_component<fpskit::FirstPersonInput>());
  EXPECT_EQ(g.levelObjects.Garbage_Level5.size(), 9u);
  for (auto& piece : g.levelObjects.Garbage_Level5)
    EXPECT_TRUE(piece && piece->compare_tag("Garbage"));
  for (auto* marker : {&g.LevelSpawnPosition0, &g.LevelSpawnPosition9}) EXPECT_TRUE(*marker);
  EXPECT_TRUE(Level_N_TaskManager::Instance.get());
  for (auto* item : {&g.levelObjects.Bat_FPS, &g.levelObjects.Mop_FPS, &g.levelObjects.Chairs_FPS,
                     &g.levelObjects.Nothing_FPS, &g.levelObjects.Fire_Extinghser})
    EXPECT_TRUE((*item)->get_component<fpskit::HeldWeapon>()) << (*item)->name();
  // One row per level container, the story's own rows; the task manager holds the tasks the
  // player reads, one per story level.
  ASSERT_TRUE(g.levelTable);
  // The table's rows and the containers are matched by index, so their numbers must agree before
  // the contents are compared.
  ASSERT_EQ(g.levelTable->levels.size(), g.Levels_Container.size());
  EXPECT_EQ(Level_N_TaskManager::Instance.get()->Task_Descriptions, cafe_test::story_tasks());
  const auto& story = LevelTable::story();
  ASSERT_EQ(story.size(), g.levelTable->levels.size());
  // The registered description of the "levels" field supplies the type by which both tables are
  // encoded.
  const engine::FieldInfo* rows =
      engine::Registry::instance().find(LevelTable::kTypeName)->find_field("levels");
  auto encoded = [&](const std::vector<LevelTable::Level>& levels) {
    // Encoding both lists compares them through their registered fields, so Level needs no
    // comparison operator. The cast removes const just to fit the encoder's pointer parameter.
    return engine::encode_value(rows->type, const_cast<std::vector<LevelTable::Level>*>(&levels));
  };
  EXPECT_EQ(encoded(story), encoded(g.levelTable->levels))
      << "a scene without a table plays the one the cafe's scene writes out";
}

// Walks the controller's registered fields instead of a written list, so a newly registered field
// of a kind handled below is checked without a change here. Objects, components, materials and
// lists of objects are covered; other kinds pass through unchecked.
TEST_F(CafeScene, EveryObjectFieldOfTheControllerIsAssignedAndNamedAfterItsField) {
  start_level(0);
  GamePlay& g = gp();
  const engine::TypeInfo* type = engine::Registry::instance().find(GamePlay::kTypeName);
  void* self = type->self(g);
  // Fields several objects share, or that hold run-time state, keep the first field's name.
  const std::map<std::string, std::string> shared = {{"CurrentController", "allCar[0]"},
                                                     {"FPSPlayer_Obj", "allCar[0]"},
                                                     {"OldGameplaySound", "GamePlaySound"}};
  for (const auto& f : type->fields) {
    if (f.type.kind == engine::FieldKind::Object) {
      auto* ref = static_cast<engine::ObjectRef*>(f.of(self));
      // Asserts rather than expects, because the next check reads the name through the reference.
      ASSERT_TRUE(*ref) << f.name << " is unset";
      auto it = shared.find(f.name);
      EXPECT_EQ((*ref)->name(), it == shared.end() ? f.name : it->second) << f.name;
    } else if (f.type.kind == engine::FieldKind::ComponentRef) {
      engine::Component* c = f.type.get_component(f.of(self));
      ASSERT_TRUE(c) << f.name << " is unset";
      EXPECT_EQ(c->object().name(), f.name);
    } else if (f.type.kind == engine::FieldKind::Material) {
      EXPECT_TRUE(*static_cast<std::shared_ptr<engine::Material>*>(f.of(self))) << f.name;
    } else if (f.type.kind == engine::FieldKind::List &&
               f.type.element->kind == engine::FieldKind::Object) {
      auto* list = static_cast<std::vector<engine::ObjectRef>*>(f.of(self));
      EXPECT_FALSE(list->empty()) << f.name;
      for (std::size_t i = 0; i < list->size(); ++i) {
        ASSERT_TRUE((*list)[i]) << f.name << "[" << i << "]";
        // Elements are expected to be called after the list and their position, such as
        // "Garbage_Level5[0]" if the field is registered under that name. The vehicles are checked
        // only for being set.
        if (f.name != "allCar") {
          EXPECT_EQ((*list)[i]->name(), f.name + "[" + std::to_string(i) + "]");
        }
      }
    }
  }
}

struct ShippedRow {
  int index;
  const char* opening;  // the cutscene the opening shows, or "" when the controls come at once
};

class ShippedLevelStart : public CafeScene, public ::testing::WithParamInterface<ShippedRow> {};

// Starts a story level of the shipped scene and checks the container, the spawn place, the texts
// and either the opening or the controls.
TEST_P(ShippedLevelStart, StartsAsItsRowSays) {
  const ShippedRow row = GetParam();
  // The start event takes its number from this saved value, not from the level that is loaded, so
  // both are set alike for the final check.
  engine().prefs().set_int("SaveLevelValue", row.index);
  start_level(row.index);
  GamePlay& g = gp();
  for (int i = 0; i < 15; ++i) EXPECT_EQ(active(g.Levels_Container[i]), i == row.index) << i;
  // Index 9 writes its task a second later than the other levels, at 1.1 s instead of 0.1 s, so
  // its checks have to wait longer.
  run_until(row.index == 9 ? 1.12 : 0.12);
  const engine::ObjectRef markers[] = {
      g.LevelSpawnPosition0, g.LevelSpawnPosition1, g.LevelSpawnPosition2, g.LevelSpawnPosition3,
      g.LevelSpawnPosition4, g.LevelSpawnPosition5, g.LevelSpawnPosition6, g.LevelSpawnPosition7,
      g.LevelSpawnPosition8, g.LevelSpawnPosition9};
  EXPECT_EQ(g.allCar[0]->transform().position(), markers[row.index]->transform().position());
  EXPECT_EQ(text_of("Task_Descriptions_Text"),
            cafe_test::story_tasks()[static_cast<std::size_t>(row.index)]);
  EXPECT_EQ(text_of("Level_Number_Text"), "Level Number: " + std::to_string(row.index + 1));
  if (*row.opening) {
    EXPECT_TRUE(active(row.opening));
    EXPECT_FALSE(active(g.hud.PauseButton));
  } else {
    EXPECT_TRUE(active(g.hud.PauseButton));
    EXPECT_TRUE(active(g.hud.TouchControlPanel));
  }
  EXPECT_EQ(analytics().front(),
            "progression start GamePlay Level " + std::to_string(row.index + 1));
}

INSTANTIATE_TEST_SUITE_P(StoryLevels, ShippedLevelStart,
                         ::testing::Values(ShippedRow{0, "Dreaming_CutScene"},
                                           ShippedRow{1, "ComingBackFromHome_CutScene"},
                                           ShippedRow{2, ""}, ShippedRow{3, ""}, ShippedRow{4, ""},
                                           ShippedRow{5, ""}, ShippedRow{6, ""}, ShippedRow{7, ""},
                                           ShippedRow{8, ""}, ShippedRow{9, "FireAI_CutScene"}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique within the suite; the index satisfies both.
                           return "Index" + std::to_string(info.param.index);
                         });

// Plays the chain from the marker to the credited coins: the player enters, the marker reports the
// completion, and the screen and the coins follow two seconds later.
TEST_F(CafeScene, WalkingIntoTheFirstMarkerCompletesTheLevelAndCreditsTheCoinsOnce) {
  start_level(0);
  run_until(0.2);
  GamePlay& g = gp();
  // The opening of level 0 would keep the controls hidden until about 34 s; skipping it puts the
  // level into play at once.
  g.Stop_Dreaming_CutScene_Co();
  engine::SceneObject& marker = find("Level1WayPoint1");
  // Earlier coins are read instead of assumed, so the check holds for any starting balance.
  const int coins_before = engine().prefs().get_int("Coins");
  g.allCar[0]->get_component<fpskit::FirstPersonPlayer>()->teleport(marker.transform().position() -
                                                                    glm::vec3(0, 1, 0));
  frames(2);
  EXPECT_FALSE(marker.active_self()) << "the marker switches itself off";
  EXPECT_TRUE(logged("How Much Time Level Complete"));
  // The time is taken after the two frames in which the marker reacts, so the completion may have
  // been called slightly earlier. The check at 1.9 s leaves room for that.
  const double entered = since_start();
  run_until(entered + 1.9);
  EXPECT_FALSE(active(g.outcome.LevelComplete));
  run_until(entered + 2.05);
  EXPECT_TRUE(active(g.outcome.LevelComplete));
  EXPECT_EQ(engine::Time::time_scale(), 0.0f);
  EXPECT_EQ(engine().prefs().get_int("Coins"), coins_before + g.outcome.Final_Coins);
  frames(80);
  // Written without grouping or padding, so this comparison fits rewards from 10 to 999. A reward
  // of 1000 would be displayed as "+1,000" and not match.
  EXPECT_EQ(text(g.outcome.LevelCompleteCoinsText), "+" + std::to_string(g.outcome.Final_Coins));
  EXPECT_EQ(engine().prefs().get_int("Coins"), coins_before + g.outcome.Final_Coins)
      << "credited once";
}

}  // namespace

namespace {

// The shared story world (apartment, street, cafe) stands in the story levels only: the levels
// from index 10 have their own places, where its walls would stand in the way.
TEST_F(CafeScene, TheStoryWorldStandsInTheStoryLevelsOnly) {
  struct Case {
    int index;
    bool stands;
  } cases[] = {{0, true}, {2, true}, {9, true}, {10, false}, {14, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level index " + std::to_string(c.index));
    start_level(c.index);
    EXPECT_EQ(active("Story_World"), c.stands);
    EXPECT_EQ(active("Cafe Floor"), c.stands);
    // The house looks follow the world: neither shows its walls outside it.
    EXPECT_EQ(active("Old_House") || active("New_House"), c.stands);
  }
}

}  // namespace

// The HUD's cues read from the level: the use prompt and crosshair over what the reach ray hits,
// and the current goal among a level's marked objectives.
#include <gtest/gtest.h>

#include "game/cues/LevelGoals.hpp"
#include "game/cues/ObjectiveCount.hpp"
#include "game/cues/UseCue.hpp"
#include "game/level_objects/DoorScript.hpp"
#include "game/level_objects/LevelScripting.hpp"
#include "game/level_objects/PlayerInteraction.hpp"
#include "platform/engine/components/ui.hpp"
#include "tests/game/level_objects_fixture.hpp"

namespace {

using level_objects_test::LevelObjectsTest;

class UseCueTest : public LevelObjectsTest {
 protected:
  UseCueTest() {
    rig();
    make("PlayerInteraction").add_component<PlayerInteraction>();  // the game's usable tags
    engine::SceneObject& hud = make("CrossHair_Handler");
    cue = hud.add_component<UseCue>();
    engine::SceneObject& cross = make("CrossHair", &hud);
    cross.add_component<engine::RectTransform>();
    cue->CrossHair = engine::Handle<engine::Image>(cross.add_component<engine::Image>());
    cue->Prompt =
        engine::Handle<engine::Text>(make("UsePrompt", &hud).add_component<engine::Text>());
    cue->prompts = {{"Door", "Use: open door", "Use: close door"}, {"Garbage", "Fire: clean", ""}};
    frames(1);
  }
  std::string prompt() const { return cue->Prompt->text; }
  glm::vec2 cross_size() const {
    return cue->CrossHair->object().get_component<engine::RectTransform>()->sizeDelta;
  }
  UseCue* cue;
};

TEST_F(UseCueTest, ThePromptNamesTheActionOfWhatIsInReach) {
  const struct {
    const char* tag;
    float distance;
    bool door_open;
    const char* prompt;
    const char* own = nullptr;  // the UseActions' own prompt, when it has one
  } cases[] = {
      {"Door", 1.0f, false, "Use: open door"},
      {"Door", 1.0f, true, "Use: close door"},
      {"Garbage", 1.5f, false, "Fire: clean"},
      {"WayPoint", 1.0f, false, "Use"},  // usable, but no text of its own
      {"Untagged", 1.0f, false, ""},     // nothing to do with it
      {"Door", 3.0f, false, ""},         // beyond the 2 m reach
      {"WayPoint", 1.0f, false, "Use: open drawer", "Use: open drawer"},
      {"Door", 1.0f, true, "Use: ring", "Use: ring"},  // before its tag's, open or not
      {"Door", 1.0f, false, "Use: open door", ""},     // an empty one keeps the tag's
      {"WayPoint", 3.0f, false, "", "Use: open drawer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.distance) + " m" +
                 (c.own ? std::string(", own prompt '") + c.own + "'" : std::string()));
    engine::SceneObject& thing = box_ahead("Thing", c.tag, c.distance);
    if (c.door_open) thing.add_component<DoorScript>()->DoorStatus = true;
    if (c.own) thing.add_component<UseActions>()->prompt = c.own;
    frames(2);
    EXPECT_EQ(prompt(), c.prompt);
    const bool usable = *c.prompt != '\0';
    EXPECT_EQ(cross_size(), usable ? cue->usableSize : cue->idleSize);
    EXPECT_EQ(cue->CrossHair->color, usable ? cue->usableColor : cue->idleColor);
    engine().destroy(thing);
    frames(2);
    EXPECT_EQ(prompt(), "") << "the prompt stays after the view left the target";
    EXPECT_EQ(cross_size(), cue->idleSize);
  }
}

class LevelGoalsTest : public LevelObjectsTest {
 protected:
  LevelGoalsTest() {
    level = &make("Levels_Container[2]");
    door = &make("CafeDoor", level);
    door->transform().set_position({0, 0, 5});  // the hinge, at the floor
    engine::SceneObject& leaf = make("CafeDoor Leaf", door);
    leaf.transform().set_local_position({0.5f, 0, 0});
    leaf.add_component<engine::BoxCollider>()->center = {0, 1, 0};
    door_open = &make("CafeDoor Open", door);
    door_open->set_active(false);
    // Step 2: two things that only count, near and far, and one the player can use, farther.
    near_box = &make("Near", level);
    near_box->transform().set_position({1, 0, 2});
    far_box = &make("Far", level);
    far_box->transform().set_position({0, 0, 9});
    usable_box = &make("Switch", level);
    usable_box->set_tag("SwitchBoard");
    usable_box->transform().set_position({-6, 0, 6});
    goals = make("Level3 Goals", level).add_component<LevelGoals>();
    goals->steps = {{{door->handle()}, door_open->handle(), {}},
                    {{near_box->handle(), far_box->handle(), usable_box->handle()}, {}, {}}};
    fpskit::FirstPersonPlayer::set_usable_tags({"SwitchBoard"});
    frames(1);
  }
  ~LevelGoalsTest() override { fpskit::FirstPersonPlayer::set_usable_tags({}); }
  engine::SceneObject* goal() {
    auto g = LevelGoals::current(glm::vec3(0.0f));
    return g ? g->target : nullptr;
  }
  engine::SceneObject *level, *door, *door_open, *near_box, *far_box, *usable_box;
  LevelGoals* goals;
};

TEST_F(LevelGoalsTest, TheGoalFollowsTheStepsAndPrefersWhatCanBeUsedNow) {
  EXPECT_EQ(goal(), door);
  EXPECT_EQ(LevelGoals::current({0, 0, 0})->position, glm::vec3(0.5f, 1, 5))
      << "the marker points at the middle of the door's leaf, not at its hinge";
  door_open->set_active(true);  // the door's open leaf: step 1 is done
  EXPECT_EQ(goal(), usable_box) << "a usable objective comes before nearer ones that only count";
  EXPECT_EQ(LevelGoals::current({0, 0, 0})->step, 1);
  usable_box->set_active(false);
  EXPECT_EQ(goal(), near_box);
  EXPECT_EQ(LevelGoals::current({0, 0, 8})->target, far_box) << "the nearest from where one stands";
  door_open->set_active(false);  // the door closed again: back to it
  EXPECT_EQ(goal(), door);
  door_open->set_active(true);
  near_box->set_active(false);
  engine().destroy(*far_box);
  frames(1);
  EXPECT_EQ(goal(), nullptr) << "every step is done";
}

TEST_F(LevelGoalsTest, ViaPointsLeadAroundWallsOnceAndInOrder) {
  engine::SceneObject& hall = make("Hall Doorway", level);
  hall.transform().set_position({0, 1, 3});
  engine::SceneObject& turn = make("Turn", level);
  turn.transform().set_position({-4, 1, 3});
  goals->steps[1].via = {hall.handle(), turn.handle()};
  door_open->set_active(true);
  auto goal_at = [&](glm::vec3 p) {
    auto g = LevelGoals::current(p);
    return g ? g->target : nullptr;
  };
  EXPECT_EQ(goal_at({0, 0, 0}), &hall);
  EXPECT_EQ(goal_at({5, 0, 8}), &hall) << "not passed from afar";
  EXPECT_EQ(goal_at({0.5f, 0, 2.5f}), &turn) << "the doorway is passed: on to the next point";
  EXPECT_EQ(goal_at({0, 0, 0}), &turn) << "a passed point stays passed";
  EXPECT_EQ(goal_at({-4, 5, 3.5f}), usable_box) << "height does not count";
  EXPECT_EQ(goal_at({0, 0, 0}), usable_box);
  // Playing the level again leads through them again.
  level->set_active(false);
  level->set_active(true);
  frames(1);
  EXPECT_EQ(goal_at({0, 0, 0}), &hall);
  // And the door's step, which has none, is not held up by them.
  door_open->set_active(false);
  EXPECT_EQ(goal_at({0, 0, 0}), door);
}

TEST_F(LevelGoalsTest, OnlyTheLevelBeingPlayedHasAGoal) {
  level->set_active(false);
  EXPECT_EQ(goal(), nullptr);
  engine::SceneObject& other = make("Levels_Container[3]");
  engine::SceneObject& chair = make("Chair", &other);
  other.add_component<LevelGoals>()->steps = {{{chair.handle()}, {}, {}}};
  frames(1);
  EXPECT_EQ(goal(), &chair);
  other.set_active(false);
  level->set_active(true);
  frames(1);
  EXPECT_EQ(goal(), door);
}

}  // namespace

namespace {

// The HUD's count of a level's objects: the row of the level being played, counting what is on
// (or, for garbage, what is off), and nothing at a level without a row.
TEST_F(LevelObjectsTest, TheObjectiveCountSaysHowManyOfTheLevelsObjectsAreDone) {
  std::vector<engine::SceneObject*> chairs, garbage;
  for (int i = 0; i < 4; ++i) chairs.push_back(&make("Chair " + std::to_string(i)));
  for (int i = 0; i < 3; ++i) garbage.push_back(&make("Garbage " + std::to_string(i)));
  engine::SceneObject& hud = make("Count");
  auto* label = hud.add_component<engine::Text>();
  auto* backing = hud.add_component<engine::Image>();
  auto* count = hud.add_component<ObjectiveCount>();
  count->Label = engine::Handle<engine::Text>(label);
  count->Backing = engine::Handle<engine::Image>(backing);
  ObjectiveCount::Row placed{3, {}, false, "{n} / {total} chairs"};
  for (auto* c : chairs) placed.items.push_back(c->handle());
  ObjectiveCount::Row cleaned{4, {}, true, "{n} / {total} garbage"};
  for (auto* g : garbage) cleaned.items.push_back(g->handle());
  count->rows = {placed, cleaned};

  struct Case {
    int level;
    int chairs_on, garbage_off;
    const char* text;
  } cases[] = {
      {3, 0, 0, "0 / 4 chairs"},
      {3, 2, 0, "2 / 4 chairs"},
      {4, 4, 0, "0 / 3 garbage"},
      {4, 4, 3, "3 / 3 garbage"},
      {5, 4, 3, ""},  // a level without a count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    gp().currentLevelIndex = c.level;
    for (int i = 0; i < 4; ++i) chairs[i]->set_active(i < c.chairs_on);
    for (int i = 0; i < 3; ++i) garbage[i]->set_active(i >= c.garbage_off);
    frames(1);
    EXPECT_EQ(label->text, c.text);
    EXPECT_EQ(backing->enabled(), std::string(c.text) != "") << "a backing without a count";
  }
}

}  // namespace

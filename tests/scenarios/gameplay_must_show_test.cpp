// The gameplay scene end to end through cafe-sim: each story level's start on the clock with
// MainMenuGame.WhichLevelLoad set and "Cafe" loaded, the level-start events in analytics.jsonl,
// and a level's life: completion with the coin count-up, Next, failure and the revive video,
// pause, resume, restart and the way back to the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scenarios/sim_client.hpp"
#include "tests/support/story_tasks.hpp"

namespace {

using nlohmann::json;

using cafe_test::ok;

// gtest builds a new fixture for each test, so each starts with its own client and shares no state
// through this class. An ASSERT that fails inside a void helper ends that helper alone; the test
// that called it goes on.
class GameplaySim : public ::testing::Test {
 protected:
  // An unknown object fails the test here instead of reading as inactive, so
  // EXPECT_FALSE(active(...)) cannot pass on a misspelt name.
  bool active(const std::string& object) {
    json r = sim.get(object);
    EXPECT_TRUE(ok(r)) << object << ": " << r.dump();
    return r.value("active", false);
  }
  std::string text(const std::string& object) { return sim.get(object).value("text", "<none>"); }
  // Positions are compared as whole JSON values, with no tolerance. Where the rig may still
  // settle, compare axis by axis with EXPECT_NEAR, as the level 12 test does.
  json position(const std::string& object) { return sim.get(object)["position"]; }
  int pref(const std::string& key) {
    json v = sim.pref(key)["value"];
    // Anything else that is not an integer reads 0 as well, so a check against 0 does not tell a
    // stored 0 from an absent one.
    return v.is_number_integer() ? v.get<int>() : 0;  // a missing key reads 0
  }
  bool carried(const std::string& item) {
    // A reply without a value also counts as not carried, so a false result says more when the
    // same item is seen carried elsewhere in the test.
    return sim.field("HeldWeapon", "carried", item).value("value", false);
  }
  // Take the mark before the action under test: the log's "next" position, passed as `since`,
  // leaves out what was logged earlier.
  std::uint64_t mark() { return sim.events()["next"].get<std::uint64_t>(); }
  json events_of(const std::string& kind, std::uint64_t since) {
    return sim.send({{"cmd", "events"}, {"since", since}, {"kind", kind}})["events"];
  }
  // Flattens events to strings in log order, so one vector comparison checks content, order and
  // that no further design or progression event was sent. A progression event with status "start"
  // and score 3 becomes "start 3"; a design event gives its id; other types are dropped.
  std::vector<std::string> analytics_since(std::uint64_t since) {
    std::vector<std::string> out;
    for (auto& e : events_of("analytics", since)) {
      if (e.value("type", "") == "design") out.push_back(e.value("id", ""));
      if (e.value("type", "") == "progression")
        out.push_back(e.value("status", "") + " " + std::to_string(e.value("score", -1)));
    }
    return out;
  }
  // Loads "Cafe" for `index` and steps to its first frame: the load takes effect at the end of
  // the frame it was asked in, and the new scene's first frame is the next one.
  void start_level(int index) {
    // The static carries the choice of level across the scene change, so it has to be set before
    // the load is asked for.
    ASSERT_TRUE(ok(sim.set_static("MainMenuGame.WhichLevelLoad", index)));
    ASSERT_TRUE(ok(sim.send({{"cmd", "load"}, {"scene", "Cafe"}})));
    sim.frames(2);
    ASSERT_EQ(sim.send({{"cmd", "scene"}}).value("name", ""), "Cafe");
  }
  // Accepts the consent screen so the ad manager starts and loads its formats.
  void accept_consent() {
    sim.seconds(2.1);
    ASSERT_TRUE(ok(sim.press("MainMenuGame.OnAccept")));
    // Gives the ad formats time to load; the revive video and the pause interstitial depend on it.
    sim.seconds(1.0);
  }

  cafe_test::SimClient sim;
};

// The opening as a timeline: set-up at 0.1 s, then, counted from the set-up, skip buttons at 5 s,
// the waking-up scene at 5 + 22 = 27 s and the controls at 27 + 7 = 34 s.
TEST_F(GameplaySim, LevelZeroOpeningOnTheClock) {
  sim.frames(1);
  start_level(0);
  EXPECT_TRUE(active("Levels_Container[0]"));
  EXPECT_FALSE(active("Levels_Container[1]"));
  // At 60 frames a second five frames make 0.083 s, still short of the set-up; the sixth reaches
  // 0.1 s.
  sim.frames(5);
  EXPECT_EQ(text("Task_Descriptions_Text"), "") << "before 0.1 s";
  sim.frames(1);
  EXPECT_EQ(position("allCar[0]"), position("LevelSpawnPosition0"));
  EXPECT_EQ(text("Task_Descriptions_Text"), cafe_test::story_tasks()[0]);
  EXPECT_EQ(text("Level_Number_Text"), "Level Number: 1");
  EXPECT_FALSE(active("PauseButton"));
  EXPECT_FALSE(active("TouchControlPanel"));
  EXPECT_TRUE(active("Dreaming_CutScene"));
  // Each wait is split in two, here 4.95 + 0.05 s, to pin the moment from both sides: the first
  // check catches a change that comes early, the second one that comes more than three frames
  // late.
  sim.seconds(4.95);
  EXPECT_FALSE(active("SkipCutSceneButton1"));
  sim.seconds(0.05);
  EXPECT_TRUE(active("SkipCutSceneButton1"));
  EXPECT_TRUE(active("SkipCutSceneButton2"));
  sim.seconds(21.95);
  EXPECT_FALSE(active("WakingUp_CutScene"));
  sim.seconds(0.05);
  EXPECT_TRUE(active("WakingUp_CutScene"));
  EXPECT_FALSE(active("Dreaming_CutScene"));
  sim.seconds(6.95);
  EXPECT_FALSE(active("PauseButton"));
  sim.seconds(0.05);
  EXPECT_TRUE(active("PauseButton"));
  EXPECT_TRUE(active("MiniMap_UI"));
  EXPECT_TRUE(active("Old_House"));
  EXPECT_FALSE(active("New_House"));
}

TEST_F(GameplaySim, SkipButtonEndsTheDreamAndHandsBackTheControls) {
  sim.frames(1);
  start_level(0);
  // The skip button appears 5 s after the 0.1 s set-up, so 5.1 s is the earliest time it can be
  // clicked.
  sim.seconds(5.1);
  ASSERT_TRUE(ok(sim.click("SkipCutSceneButton1")));
  EXPECT_TRUE(active("PauseButton"));
  EXPECT_FALSE(active("Dreaming_CutScene"));
  EXPECT_TRUE(active("Old_House"));
  // Runs to about 35 s, well past the 27.1 s at which an opening still running would have switched
  // to the waking-up scene.
  sim.seconds(30);
  EXPECT_FALSE(active("WakingUp_CutScene")) << "the opening was stopped";
}

TEST_F(GameplaySim, LevelOneComingBackCutsceneHandsBackTheControlsAfterEightSeconds) {
  sim.frames(1);
  sim.set_pref("SaveLevelValue", 1);
  start_level(1);
  sim.seconds(0.1);
  EXPECT_TRUE(active("ComingBackFromHome_CutScene"));
  EXPECT_FALSE(active("TouchControlPanel"));
  // The opening starts with the per-level set-up, 0.1 s after the load.
  sim.seconds(7.9);
  EXPECT_TRUE(active("ComingBackFromHome_CutScene"));
  EXPECT_FALSE(active("PauseButton"));
  // The opening ends at 0.1 + 8 = 8.1 s: the checks above ran at 8.0 s, the ones below run at 8.2
  // s.
  sim.seconds(0.2);
  EXPECT_FALSE(active("ComingBackFromHome_CutScene"));
  EXPECT_TRUE(active("PauseButton"));
  EXPECT_TRUE(active("TouchControlPanel"));
}

// One client plays all the rows in turn, so each level must also set itself up correctly after the
// one before it. Indexes count from 0, while the label and the analytics count from 1: index 4 is
// "Level Number: 5".
TEST_F(GameplaySim, EachStoryLevelStartsAsItsRowSays) {
  struct Row {
    int index;
    const char* opening;
  };
  const Row rows[] = {{1, "ComingBackFromHome_CutScene"},
                      {2, ""},
                      {3, ""},
                      {4, ""},
                      {5, ""},
                      {6, ""},
                      {7, ""},
                      {8, ""}};
  sim.frames(1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    sim.set_pref("SaveLevelValue", row.index);
    // Marked before the load because the start events are sent within the two frames of
    // start_level, ahead of the 0.1 s set-up.
    const auto since = mark();
    start_level(row.index);
    EXPECT_EQ(
        analytics_since(since),
        (std::vector<std::string>{"start " + std::to_string(row.index + 1),
                                  "LevelStart:levelNumber:" + std::to_string(row.index + 1)}));
    sim.seconds(0.1);
    const std::string marker = "LevelSpawnPosition" + std::to_string(row.index);
    EXPECT_EQ(position("allCar[0]"), position(marker));
    EXPECT_EQ(text("Task_Descriptions_Text"), cafe_test::story_tasks()[row.index]);
    EXPECT_EQ(text("Level_Number_Text"), "Level Number: " + std::to_string(row.index + 1));
    // An empty opening means there is no cutscene, so the controls must be there as soon as the
    // set-up has run.
    if (*row.opening) {
      EXPECT_TRUE(active(row.opening));
      EXPECT_FALSE(active("PauseButton"));
    } else {
      EXPECT_TRUE(active("PauseButton"));
      EXPECT_FALSE(active("MiniMap_UI")) << "levels 2 to 9 play without the minimap";
    }
    EXPECT_EQ(active("New_House"), row.index >= 6);
    // The cleaning level swaps the bat for the mop and has its own attack button, so the usual one
    // must be off.
    if (row.index == 4) {
      EXPECT_TRUE(carried("Mop_FPS"));
      EXPECT_FALSE(carried("Bat_FPS"));
      EXPECT_FALSE(sim.get("CrossHair").value("image_enabled", true));
      EXPECT_TRUE(active("AttackButtonLevel5"));
      EXPECT_FALSE(active("AttackButton"));
      EXPECT_FALSE(active("UseButton"));
      EXPECT_EQ(sim.field("FirstPersonPlayer", "useReach", "allCar[0]").value("value", 0.0), 3.0);
      EXPECT_EQ(text("TimeValue"), "00:59") << "the cleaning level is timed";
    }
    if (row.index >= 7) {
      EXPECT_TRUE(carried("Bat_FPS"));
      EXPECT_FALSE(active("Door_1_Level7"));
    }
  }
}

TEST_F(GameplaySim, FireLevelShowsItsTaskAfterOneSecondAndHandsOverTheExtinguisher) {
  sim.frames(1);
  start_level(9);
  // The task is due at 0.1 + 1 = 1.1 s, and the cutscene ends 5 s after that, at 6.1 s; both
  // moments are checked from just before and just after.
  sim.seconds(1.05);
  EXPECT_EQ(text("Task_Descriptions_Text"), "");
  sim.seconds(0.05);
  EXPECT_EQ(text("Task_Descriptions_Text"), cafe_test::story_tasks()[9]);
  EXPECT_TRUE(active("FireAI_CutScene"));
  EXPECT_FALSE(active("PauseButton"));
  sim.seconds(4.95);
  EXPECT_FALSE(carried("Fire_Extinghser"));
  sim.seconds(0.05);
  EXPECT_FALSE(active("FireAI_CutScene"));
  EXPECT_TRUE(active("PauseButton"));
  EXPECT_TRUE(carried("Fire_Extinghser"));
  EXPECT_FALSE(carried("Bat_FPS"));
  // Being carried and being drawn are separate states: the item is marked as carried first, and
  // its object is switched on within the next two frames.
  sim.frames(2);
  EXPECT_TRUE(active("Fire_Extinghser")) << "the kit drew the extinguisher";
}

TEST_F(GameplaySim, LevelTwelveOnlySwitchesOnItsContainer) {
  sim.frames(1);
  const json before = position("allCar[0]");
  (void)before;
  start_level(12);
  const json rig = position("allCar[0]");
  sim.seconds(1.0);
  // Goes through the containers 0 to 14, so a neighbour left switched on fails as surely as a
  // missing level 12.
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(active("Levels_Container[" + std::to_string(i) + "]"), i == 12) << i;
  // This key is not the "UnlockLevelValue" that the story levels' progress is read from.
  EXPECT_EQ(pref("UnlockLevel"), 12);
  (void)rig;
  // The start sequence places no one at these indexes and writes no task: the level's own start
  // point does both, at the level's own place rather than at a story level's marker (the rig then
  // only settles the last millimetres onto the floor).
  const json now = position("allCar[0]"), start = position("L13 Start");
  for (int axis = 0; axis < 3; ++axis)
    EXPECT_NEAR(now[axis].get<double>(), start[axis].get<double>(), 0.05) << "not at its start";
  for (int i = 0; i <= 9; ++i)
    EXPECT_NE(now, position("LevelSpawnPosition" + std::to_string(i))) << i;
  // The rescue levels keep their texts in a list of their own: index 12 takes entry 2.
  EXPECT_EQ(text("Task_Descriptions_Text"), cafe_test::rescue_tasks()[2]);
}

TEST_F(GameplaySim, LevelStartEventsReachAnalyticsJsonl) {
  sim.frames(1);
  sim.set_pref("SaveLevelValue", 2);
  start_level(2);
  sim.frames(5);
  // The file is read after the client has quit, when nothing is still writing to it.
  ASSERT_EQ(sim.quit(), 0);
  std::ifstream in(sim.data_folder() / "analytics.jsonl");
  ASSERT_TRUE(in) << "no analytics.jsonl in " << sim.data_folder();
  bool progression = false, design = false;
  for (std::string line; std::getline(in, line);) {
    json e = json::parse(line, nullptr, false);
    // A line that does not parse is skipped, but a line that does must carry a session and a
    // timestamp.
    if (e.is_discarded()) continue;
    EXPECT_TRUE(e.contains("session") && e.contains("ts")) << line;
    // Some line has to match, not every one, hence the |=. The expected score is the level's
    // number, index 2 + 1 = 3.
    progression |= e.value("type", "") == "progression" && e.value("status", "") == "start" &&
                   e.value("score", 0) == 3;
    design |= e.value("type", "") == "design" && e.value("id", "") == "LevelStart:levelNumber:3";
  }
  EXPECT_TRUE(progression);
  EXPECT_TRUE(design);
}

// One run through all the stages, each building on the state the last one left: coins, saved
// progress, lives and the current level. Moving or dropping a stage changes what the later ones
// start from.
TEST_F(GameplaySim, ALevelsLifeCompletionNextFailureReviveAndTheWayBack) {
  accept_consent();
  sim.set_pref("SaveLevelValue", 0);
  ASSERT_EQ(pref("UnlockLevelValue"), 1);
  // Coins are checked as a difference from this balance, so the test does not depend on what the
  // store starts with.
  const int coins = pref("Coins");
  start_level(0);
  sim.seconds(0.2);

  // Walking into the level-0 marker: the complete screen 2 s later, coins counted and credited
  // once.
  auto since = mark();
  ASSERT_TRUE(ok(sim.send({{"cmd", "walk"}, {"object", "Level1WayPoint1"}}))) << "walk";
  sim.frames(2);
  EXPECT_FALSE(active("Level1WayPoint1"));
  // With the two frames above this makes about 1.93 s, just short of the 2 s delay; the next step
  // passes it.
  sim.seconds(1.9);
  EXPECT_FALSE(active("LevelComplete"));
  sim.seconds(0.2);
  EXPECT_TRUE(active("LevelComplete"));
  sim.frames(1);
  EXPECT_TRUE(active("LevelCompleteImage")) << "only the last level says Well Done";
  EXPECT_FALSE(active("WellDoneImage"));
  EXPECT_EQ(sim.send({{"cmd", "scene"}}).value("timescale", -1.0), 0.0);
  // The timescale is 0 here, yet the count-up must finish within these 60 frames, so it cannot
  // depend on scaled game time.
  sim.frames(60);
  const int final_coins = sim.field("GamePlay", "Final_Coins").value("value", -1);
  EXPECT_EQ(text("LevelCompleteCoinsText"), "+" + std::to_string(final_coins));
  EXPECT_EQ(pref("Coins"), coins + final_coins);
  EXPECT_EQ(pref("Level_Number"), 1);
  EXPECT_EQ(analytics_since(since),
            (std::vector<std::string>{"complete 1", "LevelComplete:levelNumber:1"}));

  // Next plays level 1 with the progress saved.
  since = mark();
  ASSERT_TRUE(ok(sim.press("GamePlay.NextButtonMain")));
  EXPECT_TRUE(active("LoadingScreenPanel"));
  // The finished level's scene is called "Cafe" too, so the name does not prove that the next
  // level is up; the index and the container checked below do.
  ASSERT_TRUE(ok(sim.send({{"cmd", "until"}, {"scene", "Cafe"}})));
  sim.seconds(2.1);
  EXPECT_EQ(pref("SaveLevelValue"), 1);
  EXPECT_EQ(pref("UnlockLevelValue"), 2);
  EXPECT_EQ(sim.static_value("MainMenuGame.WhichLevelLoad").value("value", -1), 1);
  EXPECT_EQ(sim.field("GamePlay", "currentLevelIndex").value("value", -1), 1);
  EXPECT_TRUE(active("Levels_Container[1]"));
  EXPECT_EQ(pref("Coins"), coins + final_coins) << "credited once";

  // A failure shows the game-over screen; the revive video brings the player back with 3 lives.
  sim.seconds(9);
  // Starting from 0 lives shows that the 3 read after the video come from the revive.
  sim.set_field("GamePlay", "Lives", 0);
  since = mark();
  ASSERT_TRUE(ok(sim.call("GamePlay", "LevelFailedAction")));
  sim.seconds(2.1);
  EXPECT_TRUE(active("GameOver"));
  EXPECT_EQ(analytics_since(since),
            (std::vector<std::string>{"fail 2", "LevelFail:levelNumber:2"}));
  sim.seconds(1.0);
  since = mark();
  ASSERT_TRUE(ok(sim.press("GamePlay.Reward")));
  EXPECT_FALSE(active("NoAdAvailable")) << "a video was ready";
  ASSERT_TRUE(
      ok(sim.send({{"cmd", "until"}, {"object", "GameOver"}, {"active", false}, {"timeout", 5}})));
  EXPECT_EQ(sim.field("GamePlay", "Lives").value("value", -1), 3);
  EXPECT_TRUE(active("PauseButton"));
  EXPECT_EQ(sim.send({{"cmd", "scene"}}).value("timescale", -1.0), 1.0);
  EXPECT_EQ(analytics_since(since).back(), "Gameplay:RewardGiven On LevelFailed:1");

  // Pause and resume.
  since = mark();
  ASSERT_TRUE(ok(sim.click("PauseButton")));
  EXPECT_TRUE(active("PausePanel"));
  EXPECT_EQ(sim.send({{"cmd", "scene"}}).value("timescale", -1.0), 0.0);
  sim.frames(5);
  ASSERT_TRUE(ok(sim.click("ResumeButton")));
  EXPECT_FALSE(active("PausePanel"));
  EXPECT_EQ(sim.send({{"cmd", "scene"}}).value("timescale", -1.0), 1.0);
  auto sent = analytics_since(since);
  EXPECT_EQ(sent, (std::vector<std::string>{"Gameplay:Paused:1", "Gameplay:Resume:1"}));
  int interstitials = 0;
  // Each comparison adds 0 or 1, so this counts the interstitials shown since the mark.
  for (auto& e : events_of("ad", since))
    interstitials += e.value("format", "") == "interstitial" && e.value("op", "") == "show";
  EXPECT_EQ(interstitials, 1) << "the pause asks for an interstitial";

  // Restart from the pause panel: the same level again, nothing written.
  ASSERT_TRUE(ok(sim.click("PauseButton")));
  since = mark();
  ASSERT_TRUE(ok(sim.click("PauseRestartButton")));
  // As in start_level, the reload takes effect at the end of one frame and the new scene runs its
  // first frame in the next. It must also undo the pause's timescale of 0.
  sim.frames(2);
  EXPECT_EQ(sim.send({{"cmd", "scene"}}).value("timescale", -1.0), 1.0);
  EXPECT_EQ(sim.field("GamePlay", "currentLevelIndex").value("value", -1), 1);
  EXPECT_EQ(pref("SaveLevelValue"), 1);
  EXPECT_EQ(pref("UnlockLevelValue"), 2);

  // The way back to the menu: online, 2 s, an interstitial, 2 s, then "MainMenu" (after level
  // 1's 8-s opening has handed the controls back).
  sim.seconds(8.5);
  ASSERT_TRUE(ok(sim.click("PauseButton")));
  since = mark();
  ASSERT_TRUE(ok(sim.click("PauseMainMenuButton")));
  EXPECT_TRUE(active("LoadingAdImage"));
  EXPECT_EQ(analytics_since(since),
            (std::vector<std::string>{"Gameplay:MoveToMainMenuFromGameplay:1"}));
  // The two waits add up to 4 s: at 3.9 s the gameplay scene must still be up, at 4.1 s the menu.
  sim.seconds(3.9);
  EXPECT_EQ(sim.send({{"cmd", "scene"}}).value("name", ""), "Cafe");
  sim.seconds(0.2);
  EXPECT_EQ(sim.send({{"cmd", "scene"}}).value("name", ""), "MainMenu");
}

}  // namespace

// A gameplay scene as its controller's and task manager's fields describe it: the tasks in
// Level_N_TaskManager.Task_Descriptions and no level table, so the story's own table sets each
// level up.
TEST(GameplaySceneWithoutLevelTable, LoadsAndPlaysTheFirstLevelFromTheTaskManagersTexts) {
  namespace fs = std::filesystem;
  // The scene is edited in a temporary copy, so the content the other tests use stays as it is.
  cafe_test::TempFolder folder;
  const fs::path content = folder.path() / "content";
  fs::copy(cafe_test::sim_content(), content, fs::copy_options::recursive);
  const fs::path cafe = content / "scenes" / "Cafe.json";
  json scene = json::parse(std::ifstream(cafe));
  auto& includes = scene["include"];
  // The table has to go in two places: the include that brings in its object, and the controller's
  // field that refers to it.
  includes.erase(std::remove(includes.begin(), includes.end(), "Cafe/level-table.json"),
                 includes.end());
  for (auto& o : scene["objects"])
    if (o.contains("components"))
      for (auto& c : o["components"])
        if (c.value("type", "") == "GamePlay") c["fields"].erase("levelTable");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // client opens it.
  std::ofstream(cafe, std::ios::trunc) << scene.dump();

  cafe_test::SimClient::Options options;
  options.content = content;
  cafe_test::SimClient sim(options);
  sim.frames(1);
  sim.load_level(0);
  // Confirms that the edit took effect; otherwise the rest could pass with the table still in use.
  EXPECT_FALSE(ok(sim.get("levelTable"))) << "the scene has no level table";
  const json tasks = sim.field("Level_N_TaskManager", "Task_Descriptions")["value"];
  EXPECT_EQ(tasks, json({"Go Out of Apartment.", "Go To Quillon Internet Cafe.",
                         "Open the Cafe Door and Switch on the Lights",
                         "Setting up the Cafe things. (Set Props to their Positions)",
                         "Clean the Cafe Garbage", "Order PC. (Mouse, Keyboard, Monitor & CPU)",
                         "Start Pc & Open Cafe for the Customer",
                         "1 Customer Leave without Paying the Bill go and Caught the Customer.",
                         "Fight with Bullies to Stop Damage your Cafe",
                         "Stop the fire in your cafe using fire Extinguisher"}));
  sim.seconds(0.2);
  EXPECT_EQ(sim.get("Task_Descriptions_Text").value("text", ""), "Go Out of Apartment.");
  EXPECT_EQ(sim.get("Level_Number_Text").value("text", ""), "Level Number: 1");
  EXPECT_EQ(sim.get("allCar[0]")["position"], sim.get("LevelSpawnPosition0")["position"]);
  EXPECT_TRUE(sim.get("Dreaming_CutScene").value("active", false)) << "level 1's opening";
  EXPECT_FALSE(sim.get("AttackButton").value("active", true));
  // Reaches 34.2 s, just past the 34.1 s at which the first level's opening hands over the
  // controls.
  sim.seconds(34.0);
  EXPECT_TRUE(sim.get("TouchControlPanel").value("active", false)) << "the player plays";
}

// The defeat rules are the opponents' damage component's own operations; the components' own
// state is read through `field` and never written.
TEST(GameplayNames, DefeatRulesOnTheDamageComponentAndPrivateStateReadOnly) {
  cafe_test::SimClient sim;
  sim.frames(1);
  json temp = sim.field("MainMenuGame", "temp");
  ASSERT_TRUE(ok(temp)) << temp;
  EXPECT_EQ(temp["value"], 0);
  EXPECT_TRUE(ok(sim.field("MainMenuGame", "isFinalButtonPress")));
  json refused = sim.set_field("MainMenuGame", "temp", 3);
  EXPECT_FALSE(ok(refused));
  EXPECT_NE(refused.dump().find("can be read, not set"), std::string::npos) << refused;
  // The refused write must also leave the value untouched.
  EXPECT_EQ(sim.field("MainMenuGame", "temp")["value"], 0);

  sim.load_level(8);
  sim.seconds(0.5);
  // isComplete is read before each call, so it must still be false after none, one and two
  // defeats. All three calls go to Bully1: the counter counts defeats, not different opponents.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(sim.field("GamePlay", "isComplete")["value"].get<bool>()) << i;
    ASSERT_TRUE(ok(sim.call("CharacterDamage", "Dead_Level9", nullptr, "Bully1")));
  }
  EXPECT_EQ(sim.static_value("CharacterDamage.DeadCounter_Level9")["value"], 3);
  // The defeat raises the counter at once; the controller gets one frame to act on it.
  sim.frames(1);
  EXPECT_TRUE(sim.field("GamePlay", "isComplete")["value"].get<bool>())
      << "the third defeat completes the bullies' level";
}

// Levels 11 to 15 (indexes 10 to 14) played through cafe-sim by a player's actions, and the
// doors, cupboards, drawer, keys, hints, pipe, guards, keypad, checkpoints, hazards, finish and
// bike cutscene they are built from: each level finished the way its hint list says, and each
// failed, both through the level outcome of the story levels.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/scenarios/player_actions.hpp"

namespace {

using nlohmann::json;

using cafe_test::ok;

class RescuePlay : public cafe_test::PlayerActions {
 protected:
  void start_level(int index) {
    sim.frames(1);
    level_started_ = sim.events()["next"].get<std::uint64_t>();
    sim.load_level(index);
    sim.seconds(0.2);  // the level's start point has placed the player
  }
  json field(const std::string& component, const std::string& name, const std::string& object) {
    json r = sim.field(component, name, object);
    EXPECT_TRUE(ok(r)) << r.dump();
    return r["value"];
  }
  // A preference key's value; 0 when it is missing, as the game reads it.
  int stored(const std::string& key) {
    json v = sim.pref(key)["value"];
    return v.is_number_integer() ? v.get<int>() : 0;
  }
  bool logged(const std::string& text) {
    for (auto& e : sim.events_of("log"))
      if (e.value("text", "") == text) return true;
    return false;
  }
  std::string text_of(const std::string& object) { return sim.get(object).value("text", ""); }
  // Presses Use once while looking at `object`.
  void use(const std::string& object) {
    aim(object);
    hold("Use", 1);
    sim.frames(1);
  }
  int outcomes(const char* status) {
    int n = 0;
    for (auto& e : sim.events_of("analytics", level_started_))
      if (e.value("type", "") == "progression" && e.value("status", "") == status) ++n;
    return n;
  }
  void expect_complete(double timeout) {
    json r = sim.until_active("LevelComplete", true, timeout);
    EXPECT_TRUE(ok(r)) << "the complete screen did not open: " << r.dump();
    EXPECT_FALSE(active("GameOver"));
    EXPECT_EQ(outcomes("complete"), 1) << "one completion per level run";
  }
  void expect_failed(double timeout) {
    json r = sim.until_active("GameOver", true, timeout);
    EXPECT_TRUE(ok(r)) << "the game-over screen did not open: " << r.dump();
    EXPECT_FALSE(active("LevelComplete"));
    EXPECT_EQ(outcomes("fail"), 1) << "one failure per level run";
  }
  std::uint64_t level_started_ = 0;
  // Level 11 up to the open laundry door: the drawer, the key and the locked door.
  void open_the_laundry() {
    use("MorgueDrawer");
    sim.seconds(0.9);
    use("RedKey");
    walk("L11 Checkpoint");
    use("LaundryDoor");
    sim.seconds(1.1);
    ASSERT_TRUE(active("LaundryDoor Open"));
  }
  // Level 14 up to the wire in hand: the ambulance seen, the yard guards beaten, the box opened.
  void take_the_wire() {
    walk("First Right Marker");
    walk("Ambulance Bay Entry");
    sim.frames(2);
    for (const char* guard : {"Yard Guard 1", "Yard Guard 2"}) strike_until_gone(guard, 6);
    use("TrashBox");
    sim.seconds(0.9);
    use("Wire");
    ASSERT_TRUE(active("Ambulance Driver Door")) << "the wire does not let the player drive";
  }
};

// ---- each level finished as its hint list says ----

TEST_F(RescuePlay, Level11FindTheClothesInTheLaundryTrashCan) {
  start_level(10);
  EXPECT_EQ(
      text_of("L11 Hint List"),
      "1 : Go To Laundry Room near Ground Floor Washroom.\n2 : Get the Clothes From Trash Can");
  use("LaundryDoor");
  EXPECT_EQ(text_of("L11 Hint Line"), "The Door Is Locked Find The Main Door Key To Escape");
  sim.seconds(1.2);
  EXPECT_FALSE(active("LaundryDoor Open")) << "the laundry opened without its key";
  EXPECT_EQ(text_of("L11 Hint Line"), "") << "the hint is cleared a second later";
  open_the_laundry();
  EXPECT_FALSE(active("Clothes")) << "the clothes lie in the closed trash can";
  use("TrashCan");
  sim.seconds(0.9);
  use("Clothes");
  expect_complete(3);
}

TEST_F(RescuePlay, Level12TheCrowbarTheCodeDoorAndTheWashroomGuard) {
  start_level(11);
  EXPECT_EQ(text_of("L12 Hint List"),
            "1 : Go To 1st Floor Washroom.\n2 : Hit the Guard with the Crowbar");
  use("Crowbar");
  sim.frames(2);
  EXPECT_TRUE(active("Bat_FPS")) << "the crowbar is not in hand";
  use("StoreRoomDoor");
  sim.seconds(1.1);
  use("WashroomGuardDoor");
  EXPECT_FALSE(active("WashroomGuardDoor Open"));
  use("Code Machine");
  ASSERT_TRUE(active("KeypadCanvas"));
  sim.frames(1);
  const std::string code = text_of("RandomText1") + text_of("RandomText2") +
                           text_of("RandomText3") + text_of("RandomText4");
  EXPECT_EQ(code, "1705");
  for (char digit : std::string("31") + code) click(std::string(1, digit) + "_Key");
  EXPECT_TRUE(logged("ButtonPressed"));
  sim.seconds(1.1);
  EXPECT_FALSE(active("KeypadCanvas"));
  EXPECT_TRUE(active("WashroomGuardDoor Open")) << "the typed code did not open the door";
  strike_until_gone("Washroom Guard", 6);
  expect_complete(3);
}

TEST_F(RescuePlay, Level13RunPastTheHazardsToTheMainDoor) {
  start_level(12);
  EXPECT_EQ(text_of("L13 Hint List"), "1 : Run to the Main Door.");
  const std::uint64_t since = sim.events()["next"].get<std::uint64_t>();
  walk("Checkpoint1");
  sim.frames(2);
  EXPECT_FALSE(active("Checkpoint1"));
  EXPECT_TRUE(sim.events_of("vibrate", since).empty()) << "the first checkpoint is silent";
  walk("Checkpoint2");
  sim.frames(2);
  EXPECT_EQ(sim.events_of("vibrate", since).size(), 1u);
  EXPECT_TRUE(logged("Checkpoint Sound Play"));
  EXPECT_EQ(sim.field("GamePlay", "LastCheckPointPosition").value("value", ""),
            "Levels_Container[12]/Level 13 Area/Checkpoint2");
  walk("Checkpoint3");
  walk("Finish");
  sim.frames(2);
  EXPECT_TRUE(active("FinishConfetti"));
  EXPECT_TRUE(active("FinishCamera"));
  expect_complete(3);
}

TEST_F(RescuePlay, Level14TheWireFromTheTrashBoxStartsTheAmbulance) {
  start_level(13);
  EXPECT_EQ(text_of("L14 Hint List"),
            "1 : Take the First Right and go to Ambulance.\n2 : Now Take the First Right from "
            "Starting point and go to the Trash Box.\n3 : Hit the Guards and find the wire from "
            "Trash Box.");
  EXPECT_FALSE(active("Ambulance Driver Door")) << "the ambulance starts without its wire";
  take_the_wire();
  walk("Ambulance Driver Door");
  sim.frames(3);  // the trigger meets the player, then the cutscene's first frame
  ASSERT_TRUE(active("BikeCutScene"));
  EXPECT_TRUE(active("CutBike1"));
  int cameras = 0;
  for (const char* c : {"CutCamera1", "CutCamera2", "CutCamera3", "CutCamera4"})
    cameras += active(c);
  EXPECT_EQ(cameras, 1);
  sim.seconds(3.8);
  EXPECT_FALSE(active("LevelComplete")) << "the cutscene completes the level four seconds on";
  expect_complete(3);
}

TEST_F(RescuePlay, Level15ThreeGuardsOpenTheGateToTheAmbulance) {
  start_level(14);
  EXPECT_EQ(text_of("L15 Hint List"), "1 : Hit 3 Guards and go to Ambulance.");
  for (const char* guard : {"Gate Guard 2", "Gate Guard 1"}) strike_until_gone(guard, 6);
  sim.frames(2);
  EXPECT_TRUE(active("LevelFifteenGate")) << "the gate opened with a guard still standing";
  strike_until_gone("Gate Guard 3", 6);
  sim.frames(2);
  EXPECT_FALSE(active("LevelFifteenGate"));
  walk("L15 Finish");
  sim.frames(2);
  EXPECT_TRUE(active("EndingCanvas"));
  expect_complete(3);
}

// ---- and each failed ----

TEST_F(RescuePlay, Level11ThreeStepsIntoTheLiveWirePuddleFail) {
  start_level(10);
  walk("Live Wire Puddle");
  sim.frames(2);
  EXPECT_EQ(field("GamePlay", "Lives", "GamePlayController"), 2);
  const std::string player = field("GamePlay", "CurrentController", "GamePlayController");
  EXPECT_NEAR(sim.get(player)["position"][2].get<double>(), 1.5, 1e-3)
      << "not respawned at the level's start, the only respawn point not yet passed";
  EXPECT_FALSE(active("allCar[0]")) << "two player rigs stand in the level";
  walk("Live Wire Puddle");
  sim.frames(2);
  EXPECT_EQ(field("GamePlay", "Lives", "GamePlayController"), 1);
  EXPECT_FALSE(active("GameOver"));
  walk("Live Wire Puddle");
  expect_failed(3);
}

TEST_F(RescuePlay, LevelsWithGuardsFailWhenTheGuardsWin) {
  for (auto [level, guard] : {std::pair{11, "Washroom Guard"}, std::pair{13, "Yard Guard 1"},
                              std::pair{14, "Gate Guard 2"}}) {
    SCOPED_TRACE(guard);
    start_level(level);
    if (level == 11) {  // the washroom guard waits behind the code door
      sim.send(
          {{"cmd", "call"}, {"object", "WashroomGuardDoor"}, {"op", "set_active"}, {"arg", false}});
    }
    walk(guard);  // and stand there without fighting back
    expect_failed(60);
  }
}

TEST_F(RescuePlay, Level13HazardsCostALifeAndRespawnAtTheLastCheckpoint) {
  start_level(12);
  walk("Checkpoint1");
  walk("Checkpoint2");
  sim.frames(2);
  walk("Mine1");
  sim.frames(2);
  EXPECT_EQ(field("GamePlay", "Lives", "GamePlayController"), 2);
  const std::string player = field("GamePlay", "CurrentController", "GamePlayController");
  EXPECT_NEAR(sim.get(player)["position"][2].get<double>(), 16.0, 1e-3) << "not at Checkpoint2";
  EXPECT_FALSE(active("allCar[0]")) << "two player rigs stand in the level";
  // The mine went off: until it is re-armed three seconds later nothing can step on it.
  EXPECT_FALSE(ok(sim.send({{"cmd", "walk"}, {"object", "Mine1"}}))) << "the mine stays armed";
  sim.seconds(3.2);
  walk("Mine1");
  sim.frames(2);
  EXPECT_EQ(field("GamePlay", "Lives", "GamePlayController"), 1) << "the mine was not re-armed";
  walk("SlidingWall Body");
  expect_failed(3);
}

// ---- the objects they are built from ----

TEST_F(RescuePlay, DoorsOfTheThreeVariantsOpenAndCloseWithTheirClips) {
  struct Case {
    int level;
    const char* door;
    std::vector<const char*> doors_on_the_way;
  };
  const Case cases[] = {
      {10, "WashroomDoor", {}}, {10, "StallDoor", {"WashroomDoor"}}, {11, "StoreRoomDoor", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.door);
    start_level(c.level);
    if (c.level == 10) walk("L11 Checkpoint");  // the corridor by the washroom
    for (const char* on_the_way : c.doors_on_the_way) {
      use(on_the_way);
      sim.seconds(1.1);
      aim("Washroom Sink");  // and in through it
    }
    use(c.door);
    EXPECT_FALSE(field("DoorScript", "DoorStatus", c.door).get<bool>())
        << "not before its clip reports";
    sim.seconds(1.1);
    EXPECT_TRUE(field("DoorScript", "DoorStatus", c.door).get<bool>());
    EXPECT_TRUE(active(std::string(c.door) + " Open"));
    use(c.door);
    sim.seconds(1.1);
    EXPECT_FALSE(field("DoorScript", "DoorStatus", c.door).get<bool>());
    EXPECT_TRUE(active(std::string(c.door) + " Closed"));
  }
  EXPECT_EQ(stored("Color: Green"), 1);
}

TEST_F(RescuePlay, TheRedWardDoorTurnsWhiteAfterASecondAndIsThenTheDefaultRoom) {
  start_level(10);
  EXPECT_EQ(field("DoorScript", "DoorColor", "WardDoor"), json({1, 0, 0, 1}));
  sim.seconds(1.1);
  EXPECT_EQ(field("DoorScript", "DoorColor", "WardDoor"), json({1, 1, 1, 1}));
  use("WardDoor");
  EXPECT_EQ(field("DoorScript", "Color", "WardDoor"), "White");
  EXPECT_TRUE(logged("Default Room"));
  EXPECT_EQ(stored("Color: Red"), 0);
}

TEST_F(RescuePlay, WardrobeTrashCanDrawerAndKey) {
  start_level(10);
  use("Ward Wardrobe");  // the second cupboard variant
  sim.seconds(0.9);
  EXPECT_TRUE(field("CabardHandler", "DoorStatus", "Ward Wardrobe").get<bool>());
  use("Ward Wardrobe");
  sim.seconds(0.9);
  EXPECT_FALSE(field("CabardHandler", "DoorStatus", "Ward Wardrobe").get<bool>());

  EXPECT_FALSE(active("RedKey")) << "the key lies in the closed drawer";
  use("MorgueDrawer");
  sim.seconds(0.9);
  EXPECT_TRUE(field("MorgueCabinetHandler", "DoorStatus", "MorgueDrawer").get<bool>());
  bool drawer_sound = false;
  for (auto& e : sim.events_of("audio"))
    if (e.value("source", "") == "Sounds/Drawer_Open_Sound" && e.value("op", "") == "play")
      drawer_sound = true;
  EXPECT_TRUE(drawer_sound);
  EXPECT_EQ(text_of("L11 Hint Line"), "PickUp The Key");
  ASSERT_TRUE(active("RedKey"));
  use("RedKey");
  EXPECT_FALSE(active("RedKey"));
  EXPECT_EQ(stored("Key: Red"), 1);
  EXPECT_EQ(sim.static_value("KeysHandler.Instance").value("value", ""),
            "Levels_Container[10]/Level 11 Area/RedKey");
  EXPECT_EQ(sim.get("KeyDisplayImage").value("color", json()), json({1.0, 1.0, 1.0, 1.0}))
      << "the key picture is not shown in full colour";
}

TEST_F(RescuePlay, PipeBreaksOnTheFifthHitAndStruckGuardsFall) {
  start_level(11);
  use("Crowbar");
  sim.frames(2);
  ASSERT_TRUE(active("Bat_FPS"));
  for (int hit = 1; hit <= 5; ++hit) {
    aim("Pipe");
    hold("Fire", 1);
    EXPECT_NEAR(field("Slider", "value", "PipeSlider").get<double>(), 100 - 20 * hit, 1e-3);
    sim.seconds(0.5);
  }
  EXPECT_TRUE(active("ComingBackFromHome_CutScene"));
  EXPECT_EQ(field("GamePlay", "Coroutine_Handler", "GamePlayController"), 1);
  sim.seconds(8.2);  // the cutscene hands the controls back
  use("StoreRoomDoor");
  sim.seconds(1.1);

  aim("Guard_Alex");
  hold("Fire", 1);
  sim.seconds(0.4);
  EXPECT_FALSE(active("Guard_Alex"));
  EXPECT_TRUE(ok(sim.get("Ragdoll_Alex(Clone)"))) << "the ragdoll stands where the guard was";

  aim("Nurse");  // the kit's own character: only remembered
  hold("Fire", 1);
  sim.seconds(0.4);
  EXPECT_TRUE(active("Nurse"));
}

// What a player sees at these levels' start: the player stands in the level's own rooms, and
// no button stands on the screen that the story levels do not have.
TEST_F(RescuePlay, TheLevelsStartInTheirOwnRoomsWithNoTestButtons) {
  auto shown_buttons = [&] {
    std::set<std::string> shown;
    // The reply must outlive the loop over its paths.
    const json found = sim.send({{"cmd", "find"}, {"component", "Button"}});
    for (auto& path : found["paths"])
      if (sim.get(path.get<std::string>()).value("active", false))
        shown.insert(path.get<std::string>());
    return shown;
  };
  // The story levels' own buttons: each story level's, once its opening cutscene (if any) is
  // over and the controls are back. Levels 1 and 2 open on cutscenes that hide the controls, and
  // only some levels show the attack button.
  std::set<std::string> story;
  for (int level = 0; level <= 9; ++level) {
    SCOPED_TRACE("story level index " + std::to_string(level));
    start_level(level);
    const json controls_back = sim.until_active("PauseButton", true, 40);
    ASSERT_TRUE(ok(controls_back)) << controls_back.dump();
    story.merge(shown_buttons());
  }
  ASSERT_TRUE(story.count("Canvas/PauseButton")) << "the story levels' pause button was not found";
  for (int level = 10; level <= 14; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    start_level(level);
    for (const std::string& b : shown_buttons())
      EXPECT_TRUE(story.count(b)) << "a button the story levels do not show: " << b;
    const std::string player = field("GamePlay", "CurrentController", "GamePlayController");
    const json at = sim.get(player)["position"];
    const json start = sim.get("L" + std::to_string(level + 1) + " Start")["position"];
    EXPECT_EQ(at, start) << "the player is not at the level's start";
    EXPECT_EQ(field("GamePlay", "LastCheckPointPosition", "GamePlayController"),
              sim.get("L" + std::to_string(level + 1) + " Start")["path"]);
  }
}

// The bike cutscene's camera is the game's one random choice at its start: the same seed picks
// the same camera every run, and the seeds between them reach more than one camera.
TEST(SeededRun, TheSameSeedMakesTheSameRandomChoices) {
  auto camera_with_seed = [](std::uint64_t seed) {
    cafe_test::SimClient::Options options;
    options.seed = seed;
    cafe_test::SimClient sim(options);
    sim.frames(1);
    sim.load_level(13);
    sim.frames(2);
    sim.send({{"cmd", "call"}, {"object", "BikeCutScene"}, {"op", "set_active"}, {"arg", true}});
    sim.frames(2);
    std::string shown;
    for (const char* c : {"CutCamera1", "CutCamera2", "CutCamera3", "CutCamera4"})
      if (sim.get(c).value("active", false)) shown += c;
    return shown;
  };
  std::set<std::string> cameras;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const std::string first = camera_with_seed(seed);
    EXPECT_EQ(camera_with_seed(seed), first) << "seed " << seed;
    cameras.insert(first);
  }
  EXPECT_GT(cameras.size(), 1u) << "every seed picked the same camera";
}

}  // namespace

// The rescue and course objects of level containers 10 to 14 through cafe-sim: doors of the three
// variants with their clips, the white recolouring, cupboards and the morgue drawer on their
// buttons, keys and hints, the pipe and its slider, struck guards, the keypad, checkpoints and the
// finish, and the bike cutscene.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/scenarios/player_actions.hpp"

namespace {

using nlohmann::json;

using cafe_test::ok;

class RescuePlay : public cafe_test::PlayerActions {
 protected:
  void start_level(int index) {
    sim.frames(1);
    sim.load_level(index);
    sim.frames(2);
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
};

TEST_F(RescuePlay, DoorsOfTheThreeVariantsOpenAndCloseWithTheirClips) {
  start_level(10);
  for (const char* door : {"SecondRoomDoor", "TheaterDoor", "GreenDoor"}) {
    SCOPED_TRACE(door);
    aim(door);
    hold("Use", 1);
    EXPECT_FALSE(field("DoorScript", "DoorStatus", door).get<bool>())
        << "not before its clip reports";
    sim.seconds(1.1);
    EXPECT_TRUE(field("DoorScript", "DoorStatus", door).get<bool>());
    EXPECT_TRUE(active(std::string(door) + " Open"));
    hold("Use", 1);
    sim.seconds(1.1);
    EXPECT_FALSE(field("DoorScript", "DoorStatus", door).get<bool>());
    EXPECT_TRUE(active(std::string(door) + " Closed"));
  }
  EXPECT_EQ(stored("Color: Green"), 1);
}

TEST_F(RescuePlay, RedDoorTurnsWhiteAfterASecondAndIsThenTheDefaultRoom) {
  start_level(10);
  EXPECT_EQ(field("DoorScript", "DoorColor", "RoomDoor"), json({1, 0, 0, 1}));
  sim.seconds(1.1);
  EXPECT_EQ(field("DoorScript", "DoorColor", "RoomDoor"), json({1, 1, 1, 1}));
  aim("RoomDoor");
  hold("Use", 1);
  EXPECT_EQ(field("DoorScript", "Color", "RoomDoor"), "White");
  EXPECT_TRUE(logged("Default Room"));
  EXPECT_EQ(stored("Color: Red"), 0);
}

TEST_F(RescuePlay, CupboardWardrobeDrawerKeysAndHints) {
  start_level(10);
  sim.seconds(0.6);
  EXPECT_EQ(sim.get("RescueHintText").value("text", ""),
            "The Door Is Locked Find The Main Door Key To Escape");
  EXPECT_EQ(
      sim.get("RescueHintList").value("text", ""),
      "1 : Go To Laundry Room near Ground Floor Washroom.\n2 : Get the Clothes From Trash Can");
  sim.seconds(1.0);
  EXPECT_EQ(sim.get("RescueHintText").value("text", "x"), "") << "cleared a second later";

  click("CupboardButton");
  sim.seconds(0.9);
  EXPECT_TRUE(field("CabardHandler", "DoorStatus", "Cupboard").get<bool>());
  click("WardrobeButton");  // the second variant's close clip
  sim.seconds(0.9);
  EXPECT_FALSE(field("CabardHandler", "DoorStatus", "Cupboard").get<bool>());

  click("DrawerButton");
  sim.seconds(0.9);
  EXPECT_TRUE(field("MorgueCabinetHandler", "DoorStatus", "MorgueDrawer").get<bool>());
  bool drawer_sound = false;
  for (auto& e : sim.events_of("audio"))
    if (e.value("source", "") == "Sounds/Drawer_Open_Sound" && e.value("op", "") == "play")
      drawer_sound = true;
  EXPECT_TRUE(drawer_sound);

  click("PickUpKeysButton");
  EXPECT_EQ(sim.get("RescueHintText").value("text", ""), "PickUp The Key");
  for (const char* colour : {"Red", "Green", "Blue"})
    EXPECT_EQ(stored(std::string("Key: ") + colour), 1) << colour;
  EXPECT_FALSE(active("RedKey"));
  EXPECT_EQ(sim.static_value("KeysHandler.Instance").value("value", ""),
            "Levels_Container[10]/RedKey");
}

TEST_F(RescuePlay, PipeBreaksOnTheFifthHitAndStruckGuardsFall) {
  start_level(11);
  EXPECT_EQ(sim.get("RandomText1").value("text", "") + sim.get("RandomText2").value("text", "") +
                sim.get("RandomText3").value("text", "") + sim.get("RandomText4").value("text", ""),
            "1705");
  click("7_Key");
  EXPECT_TRUE(logged("ButtonPressed"));

  click("TakeCrowbarButton");
  sim.frames(2);
  EXPECT_TRUE(active("Bat_FPS"));
  for (int hit = 1; hit <= 5; ++hit) {
    aim("Pipe");
    hold("Fire", 1);
    EXPECT_NEAR(field("Slider", "value", "PipeSlider").get<double>(), 100 - 20 * hit, 1e-3);
    sim.seconds(0.5);
  }
  EXPECT_TRUE(active("ComingBackFromHome_CutScene"));
  EXPECT_EQ(field("GamePlay", "Coroutine_Handler", "GamePlayController"), 1);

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

TEST_F(RescuePlay, CheckpointsThenTheFinishCompleteTheCourse) {
  start_level(12);
  const std::uint64_t since = sim.events()["next"].get<std::uint64_t>();
  walk("Checkpoint1");
  sim.frames(2);
  EXPECT_FALSE(active("Checkpoint1"));
  EXPECT_TRUE(sim.events_of("vibrate", since).empty()) << "the first checkpoint is silent";
  walk("Checkpoint2");
  sim.frames(2);
  EXPECT_EQ(sim.events_of("vibrate", since).size(), 1u);
  EXPECT_TRUE(logged("Checkpoint Sound Play"));
  walk("Finish");
  sim.frames(2);
  EXPECT_TRUE(active("FinishConfetti"));
  EXPECT_TRUE(active("FinishCamera"));
  EXPECT_TRUE(ok(sim.until_active("LevelComplete", true, 3)));
}

TEST_F(RescuePlay, BikeCutsceneCompletesFourSecondsLater) {
  start_level(13);
  EXPECT_TRUE(active("CutBike1"));
  int cameras = 0;
  for (const char* c : {"CutCamera1", "CutCamera2", "CutCamera3", "CutCamera4"})
    cameras += active(c);
  EXPECT_EQ(cameras, 1);
  sim.seconds(3.8);
  EXPECT_FALSE(active("LevelComplete"));
  EXPECT_TRUE(ok(sim.until_active("LevelComplete", true, 3)));
}

// The bike cutscene's camera is the game's one random choice at a level start: the same seed
// picks the same camera every run, and the seeds between them reach more than one camera.
TEST(SeededRun, TheSameSeedMakesTheSameRandomChoices) {
  auto camera_with_seed = [](std::uint64_t seed) {
    cafe_test::SimClient::Options options;
    options.seed = seed;
    cafe_test::SimClient sim(options);
    sim.frames(1);
    sim.load_level(13);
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

// Doors, cupboards, the morgue drawer and keys: toggles that wait for their clips, sounds under
// the "Sound" setting, colour naming and the white recolouring of UnlockDoors.
#include <gtest/gtest.h>

#include "game/level_objects/Cabinets.hpp"
#include "game/level_objects/DoorScript.hpp"
#include "game/level_objects/KeysHandler.hpp"
#include "game/level_objects/UnlockDoors.hpp"
#include "tests/game/level_objects_fixture.hpp"

namespace {

using level_objects_test::LevelObjectsTest;

// Holds the trace paths of the four shared sounds, which are set up before any test body builds a
// door or drawer. play_count compares these paths with the source of each audio event, so a test
// can tell an open sound from a close sound without looking at the audio sources themselves.
class DoorsTest : public LevelObjectsTest {
 protected:
  DoorsTest() {
    open_sound = gp_sound(&GamePlay::Audio::Door_Open_Sound, "Door_Open_Sound");
    closed_sound = gp_sound(&GamePlay::Audio::Door_Closed_Sound, "Door_Closed_Sound");
    drawer_open = gp_sound(&GamePlay::Audio::Drawer_Open_Sound, "Drawer_Open_Sound");
    drawer_close = gp_sound(&GamePlay::Audio::Drawer_Close_Sound, "Drawer_Close_Sound");
  }

  // A door whose open and close clips of the given names report back to the door.
  DoorScript& door(const std::string& open_clip = "RoomDoorOpen",
                   const std::string& close_clip = "RoomDoorClosed") {
    engine::SceneObject& o = make("Door");
    auto* d = o.add_component<DoorScript>();
    auto* anim = o.add_component<engine::Animation>();
    // With automatic play on, a clip could start by itself, and its end event would change
    // DoorStatus before the test has toggled anything.
    anim->playAutomatically = false;
    // The reported operations stay RoomDoorOpen and DoorOpenClosed whatever the clips are called.
    // That lets a door with second-room or theatre clips change its state in the same way, 0.5 s
    // after the clip starts.
    anim->clips.push_back(reporting_clip(open_clip, o, "DoorScript", "RoomDoorOpen"));
    anim->clips.push_back(reporting_clip(close_clip, o, "DoorScript", "DoorOpenClosed"));
    return *d;
  }

  static std::string playing(engine::Component& c) {
    return c.object().get_component<engine::Animation>()->playing_clip();
  }

  std::string open_sound, closed_sound, drawer_open, drawer_close;
};

TEST_F(DoorsTest, ToggleWaitsForTheClipBeforeTheStateChanges) {
  DoorScript& d = door();
  d.Door_Handler();
  EXPECT_EQ(playing(d), "RoomDoorOpen");
  EXPECT_FALSE(d.DoorStatus) << "the request alone never opens the door";
  EXPECT_TRUE(logged("Door Opened Successfully"));
  EXPECT_EQ(play_count(open_sound), 1);

  // A second request before the clip reports takes the same branch again; in the same frame it
  // is the same sound, a frame later the sound starts again.
  d.Door_Handler();
  EXPECT_EQ(play_count(open_sound), 1);
  frames(1);
  d.Door_Handler();
  EXPECT_EQ(play_count(open_sound), 2);
  EXPECT_EQ(play_count(closed_sound), 0);

  // The clips are 0.5 s long and report at their end, so 0.6 s after the last request covers the
  // whole clip even if that request started it afresh.
  seconds(0.6);
  EXPECT_TRUE(d.DoorStatus) << "the open clip reported";
  d.Door_Handler();
  EXPECT_EQ(playing(d), "RoomDoorClosed");
  EXPECT_TRUE(logged("Door Closed Successfully"));
  EXPECT_EQ(play_count(closed_sound), 1);
  seconds(0.6);
  EXPECT_FALSE(d.DoorStatus);
}

TEST_F(DoorsTest, EachVariantPlaysItsOwnClips) {
  // The toggle is a pointer to a member function, so one loop body can drive all three handlers.
  // The logs flag is set just for Door_Handler, the one variant expected to write the opened line.
  struct Case {
    const char* open;
    const char* close;
    void (DoorScript::*toggle)();
    bool logs;
  };
  const Case cases[] = {
      {"RoomDoorOpen", "RoomDoorClosed", &DoorScript::Door_Handler, true},
      {"RoomDoorOpen 1", "RoomDoorClosed 1", &DoorScript::Door_Handler2, false},
      {"RoomDoorOpen Theater", "RoomDoorClosed Theater", &DoorScript::Door_Handler_Theater, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    // The line logged by the first case would otherwise still be found in the later cases, which
    // expect no such line.
    log_.clear();
    DoorScript& d = door(c.open, c.close);
    (d.*c.toggle)();
    EXPECT_EQ(playing(d), c.open);
    EXPECT_EQ(logged("Door Opened Successfully"), c.logs);
    seconds(0.6);
    // This is an ASSERT because the second toggle chooses its branch from DoorStatus. If the door
    // had not reported open, the close clip checks below would fail for a misleading reason.
    ASSERT_TRUE(d.DoorStatus);
    (d.*c.toggle)();
    EXPECT_EQ(playing(d), c.close);
    seconds(0.6);
    EXPECT_FALSE(d.DoorStatus);
  }
}

TEST_F(DoorsTest, DoorWithoutTheClipPlaysNoSoundButTheDrawerDoes) {
  // The second-room clips are missing on an ordinary door.
  DoorScript& d = door();
  d.Door_Handler2();
  EXPECT_EQ(play_count(open_sound), 0);
  EXPECT_FALSE(d.object().get_component<engine::Animation>()->isPlaying());

  engine::SceneObject& o = make("Drawer");
  auto* drawer = o.add_component<MorgueCabinetHandler>();  // no animation at all
  drawer->Cabard_Handler();
  EXPECT_EQ(play_count(drawer_open), 1);
  // With no animation there is no clip to report back, so the test makes the report itself. The
  // next toggle then takes the closing branch and plays the other sound.
  drawer->DoorOpen();
  drawer->Cabard_Handler();
  EXPECT_EQ(play_count(drawer_close), 1);
  EXPECT_TRUE(logged("Door Closed Successfully"));
}

TEST_F(DoorsTest, SoundSettingOtherThanZeroSilencesButStillRequestsClips) {
  // Both values are tried because zero is the one setting that lets the sound through. The trace
  // is counted from its start, so the zero count in the second round covers both doors.
  for (int setting : {1, 2}) {
    engine::Prefs::set_int("Sound", setting);
    DoorScript& d = door();
    d.Door_Handler();
    EXPECT_EQ(playing(d), "RoomDoorOpen");
    EXPECT_EQ(play_count(open_sound), 0) << "Sound " << setting;
  }
}

TEST_F(DoorsTest, CupboardClipNamesAndStateReports) {
  engine::SceneObject& o = make("Cupboard");
  auto* c = o.add_component<CabardHandler>();
  auto* anim = o.add_component<engine::Animation>();
  anim->playAutomatically = false;
  anim->clips.push_back(reporting_clip("CabardOpen", o, "CabardHandler", "DoorOpen"));
  // Only the close clip of Cabard_Handler2 is supplied. Both handlers work on the same DoorStatus,
  // so the cupboard can be opened through the first, fail to close through it, and still be closed
  // through the second.
  anim->clips.push_back(reporting_clip("CabardClosed1", o, "CabardHandler", "DoorClosed"));
  c->Cabard_Handler();
  EXPECT_EQ(anim->playing_clip(), "CabardOpen");
  seconds(0.6);
  EXPECT_TRUE(c->DoorStatus);
  c->Cabard_Handler();  // "CabardClosed" is missing: nothing plays, the state stays
  EXPECT_FALSE(anim->isPlaying());
  c->Cabard_Handler2();
  EXPECT_EQ(anim->playing_clip(), "CabardClosed1");
  seconds(0.6);
  EXPECT_FALSE(c->DoorStatus);
  EXPECT_EQ(play_count(open_sound) + play_count(closed_sound), 0) << "cupboards have no sound";
}

TEST_F(DoorsTest, ACupboardSoundsThroughItsOwnSourceWhenItHasOne) {
  engine::SceneObject& o = make("Cupboard");
  auto* c = o.add_component<CabardHandler>();
  auto* creak = o.add_component<engine::AudioSource>();
  creak->clip = "cupboard";
  auto* anim = o.add_component<engine::Animation>();
  anim->playAutomatically = false;
  anim->clips.push_back(reporting_clip("CabardOpen", o, "CabardHandler", "DoorOpen"));
  c->Cabard_Handler();
  EXPECT_EQ(creak->plays(), 1u);
  seconds(0.6);
  c->Cabard_Handler();  // "CabardClosed" is missing: no clip, no sound
  EXPECT_EQ(creak->plays(), 1u);
  engine::Prefs::set_int("Sound", 1);
  // The missing close clip cannot report, so the state is put back by hand. The next toggle then
  // asks for CabardOpen, which exists, and the silence can only come from the setting and not from
  // a missing clip.
  c->DoorClosed();
  frames(1);
  c->Cabard_Handler();
  EXPECT_EQ(anim->playing_clip(), "CabardOpen");
  EXPECT_EQ(creak->plays(), 1u) << "sound effects off";
  EXPECT_EQ(play_count(open_sound) + play_count(closed_sound), 0);
}

TEST_F(DoorsTest, TheSharedDoorAndDrawerSoundsComeFromTheObjectToggled) {
  // One door sound serves every door: it is heard from the door that moves.
  DoorScript& near = door();
  near.object().transform().set_position({2, 0, 5});
  DoorScript& far = door();
  far.object().transform().set_position({-8, 0, 20});
  auto& source = gp().audio.Door_Open_Sound.get()->object();
  near.Door_Handler();
  EXPECT_EQ(source.transform().position(), glm::vec3(2, 0, 5));
  // Two plays of one source in the same frame count as a single sound, so a frame has to pass for
  // the far door to add the second play expected below.
  frames(1);
  far.Door_Handler();
  EXPECT_EQ(source.transform().position(), glm::vec3(-8, 0, 20));
  EXPECT_EQ(play_count(open_sound), 2);

  engine::SceneObject& o = make("Drawer");
  o.transform().set_position({4, 1, -3});
  o.add_component<MorgueCabinetHandler>()->Cabard_Handler();
  EXPECT_EQ(gp().audio.Drawer_Open_Sound.get()->transform().position(), glm::vec3(4, 1, -3));
}

struct ColourCase {
  engine::Color colour;
  const char* door_name;  // "" = not recognised
  const char* key_name;
};

TEST_F(DoorsTest, ColourNamingComparesAllFourComponents) {
  // Alpha is part of the match and differs by row: red and white need 1, green and blue need 0. So
  // {0, 1, 0, 0} is Green, while the opaque {0, 1, 0, 1} matches nothing. White is known to doors
  // but not to keys.
  const ColourCase cases[] = {
      {{1, 0, 0, 1}, "Red", "Red"},   {{0, 1, 0, 0}, "Green", "Green"},
      {{0, 0, 1, 0}, "Blue", "Blue"}, {{1, 1, 1, 1}, "White", ""},
      {{0, 1, 0, 1}, "", ""},         {{1, 0, 0, 0}, "", ""},
      {{0, 0, 1, 1}, "", ""},         {{0.5f, 0, 0, 1}, "", ""},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.colour.r << "," << c.colour.g << "," << c.colour.b << "," << c.colour.a);
    engine::SceneObject& o = make("Thing");
    auto* d = o.add_component<DoorScript>();
    d->DoorColor = c.colour;
    // A marker that no row can produce. If it is still there after the call, the colour matched
    // nothing and the old name was both kept and returned.
    d->Color = "Before";
    auto* k = o.add_component<KeysHandler>();
    k->KeyColor = c.colour;
    k->Color = "Before";
    log_.clear();

    std::string door = d->GetColorHandle();
    std::string key = k->GetColorHandle();
    EXPECT_EQ(door, *c.door_name ? c.door_name : "Before");
    EXPECT_EQ(key, *c.key_name ? c.key_name : "Before");
    EXPECT_EQ(d->Color, door);
    for (const char* name : {"Red", "Green", "Blue", "White"}) {
      // A white door gets its name but leaves no stored entry, so "Color: White" is expected to
      // stay 0 even in the white case.
      bool stored_door = std::string(c.door_name) == name && std::string(name) != "White";
      EXPECT_EQ(engine::Prefs::get_int(std::string("Color: ") + name), stored_door ? 1 : 0) << name;
      EXPECT_EQ(engine::Prefs::get_int(std::string("Key: ") + name),
                std::string(c.key_name) == name ? 1 : 0)
          << name;
    }
    EXPECT_EQ(logged("Default Room"), std::string(c.door_name) == "White");
    // Clear the stored keys for the next case.
    for (const char* name : {"Red", "Green", "Blue"}) {
      // White is left out of the reset because neither component stores it, as the checks above
      // confirm in each case.
      engine::Prefs::set_int(std::string("Color: ") + name, 0);
      engine::Prefs::set_int(std::string("Key: ") + name, 0);
    }
  }
}

TEST_F(DoorsTest, NamedColourStaysUntilAnotherRowMatches) {
  engine::SceneObject& o = make("Door");
  auto* d = o.add_component<DoorScript>();
  d->DoorColor = {1, 0, 0, 1};
  EXPECT_EQ(d->GetColorHandle(), "Red");
  // This grey matches no row, so the call returns the name left by the previous match. A caller
  // cannot tell from the result alone whether the present colour was recognised.
  d->DoorColor = {0.3f, 0.3f, 0.3f, 1};
  EXPECT_EQ(d->GetColorHandle(), "Red");
  d->DoorColor = {1, 1, 1, 1};
  EXPECT_EQ(d->GetColorHandle(), "White");
}

class UnlockDoorsTest : public LevelObjectsTest {
 protected:
  DoorScript& door_with_unlock(engine::Color colour) {
    engine::SceneObject& o = make("Door");
    auto* d = o.add_component<DoorScript>();
    d->DoorColor = colour;
    o.add_component<UnlockDoors>();
    return *d;
  }
  static constexpr engine::Color kRed{1, 0, 0, 1};
  static constexpr engine::Color kWhite{1, 1, 1, 1};
};

TEST_F(UnlockDoorsTest, FromLevelIndexFourAClosedDoorTurnsWhiteAfterOneSecond) {
  struct Case {
    int level;
    bool white;
  };
  // Index 3 is the last that leaves the door red and 4 the first that turns it white. Index 9
  // shows that the rule also holds further on and is not tied to 4 alone.
  for (Case c : {Case{3, false}, Case{4, true}, Case{9, true}}) {
    SCOPED_TRACE(c.level);
    // The index is set before the door exists, so UnlockDoors sees the right level from its first
    // frame.
    gp().currentLevelIndex = c.level;
    DoorScript& d = door_with_unlock(kRed);
    seconds(0.9);
    EXPECT_EQ(d.DoorColor, kRed) << "not before the second is over";
    // Together with the 0.9 s above this makes 1.1 s, just past the one-second wait.
    seconds(0.2);
    EXPECT_EQ(d.DoorColor == kWhite, c.white);
    EXPECT_FALSE(d.DoorStatus) << "recolouring opens nothing";
  }
}

TEST_F(UnlockDoorsTest, WaitsWhileTimeIsFrozenAndSparesAnOpenDoor) {
  gp().currentLevelIndex = 4;
  DoorScript& frozen = door_with_unlock(kRed);
  DoorScript& opened = door_with_unlock(kRed);
  frames(1);  // first frames: both start their second
  engine::Time::set_time_scale(0.0f);
  opened.RoomDoorOpen();  // its clip reports open within the second
  // Three seconds at time scale zero would be enough for the recolouring if the wait ran on real
  // time. The frozen door staying red shows that it counts scaled time.
  seconds(3);
  EXPECT_EQ(frozen.DoorColor, kRed);
  engine::Time::set_time_scale(1.0f);
  seconds(1.1);
  EXPECT_EQ(frozen.DoorColor, kWhite);
  EXPECT_EQ(opened.DoorColor, kRed);
  EXPECT_EQ(log_count("Door Opened Successfully"), 1);
}

TEST_F(UnlockDoorsTest, KeyInstanceIsTheFirstKeyThatStarted) {
  auto* first = make("Key1").add_component<KeysHandler>();
  // The first key needs a frame to start before the second is created, so that the order of
  // starting is certain.
  frames(1);
  make("Key2").add_component<KeysHandler>();
  frames(1);
  EXPECT_EQ(KeysHandler::Instance.get().get(), first);
}

}  // namespace

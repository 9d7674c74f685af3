// Small scene behaviours: the keypad button, garbage and fire strength, clip sound hooks, the
// lights registry and the level-list tidy-up tool.
#include <gtest/gtest.h>

#include "game/level_objects/HitReaction.hpp"
#include "game/level_objects/SmallBehaviours.hpp"
#include "game/level_objects/validate_me.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/input/touch_input.hpp"
#include "tests/game/level_objects_fixture.hpp"

namespace {

using level_objects_test::LevelObjectsTest;

class SmallBehavioursTest : public LevelObjectsTest {};

TEST_F(SmallBehavioursTest, KeypadValueIsTheNameBeforeTheFirstUnderscore) {
  struct Case {
    const char* name;
    const char* value;
    int position;
  };
  const Case cases[] = {{"12_Key", "12", 2}, {"_x", "", 0}, {"7_Button_2", "7", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SceneObject& o = make(c.name);
    o.add_component<engine::Button>();
    auto* b = o.add_component<PushTheButton>();
    frames(1);
    EXPECT_EQ(b->buttonName, c.name);
    EXPECT_EQ(b->buttonValue, c.value);
    EXPECT_EQ(b->devidePosition, c.position);
  }
}

TEST_F(SmallBehavioursTest, ClickRaisesButtonPressedThenLogs) {
  engine::SceneObject& o = make("4_Key");
  auto* button = o.add_component<engine::Button>();
  o.add_component<PushTheButton>();
  frames(1);
  // Only the event's own empty handler: each click writes one line and does nothing else.
  EXPECT_EQ(PushTheButton::ButtonPressed.get().size(), 1u);
  button->Click();
  button->Click();
  EXPECT_EQ(log_count("ButtonPressed"), 2);

  std::vector<std::string> calls;
  engine::Connection first = PushTheButton::ButtonPressed.get().connect(
      [&](const std::string& v) { calls.push_back("a" + v); });
  std::vector<int> lines_seen;
  PushTheButton::ButtonPressed.get().connect([&](const std::string& v) {
    calls.push_back("b" + v);
    lines_seen.push_back(log_count("ButtonPressed"));
  });
  button->Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"a4", "b4"}));
  EXPECT_EQ(lines_seen, std::vector<int>{2}) << "the line comes after every handler";
  EXPECT_TRUE(first.connected());
  first.disconnect();
  button->Click();
  EXPECT_EQ(calls.back(), "b4");
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(log_count("ButtonPressed"), 4);
}

TEST_F(SmallBehavioursTest, StrengthRunsOutAfterThirtyLowerings) {
  struct Case {
    int lowered;
    bool gone;
    int left;
  };
  for (Case c : {Case{29, false, 1}, Case{30, true, 0}, Case{31, true, -1}}) {
    SCOPED_TRACE(c.lowered);
    engine::SceneObject& o = make("Garbage");
    auto* power = o.add_component<Garage_Power>();
    power->Power = 5;  // the first frame sets 30 whatever the scene gave
    frames(1);
    ASSERT_EQ(power->Power, 30);
    for (int i = 0; i < c.lowered; ++i) {
      power->Power -= 1;
      frames(1);
    }
    EXPECT_EQ(power->Power, c.left);
    frames(1);
    EXPECT_EQ(o.active_self(), !c.gone);
  }
}

// Holding the mop or the extinguisher wears a piece down by the time held, not by the frames
// drawn: half a second of holding at any frame rate, a little less leaves some.
TEST_F(SmallBehavioursTest, WearingDownTakesHalfASecondOfHoldingAtAnyFrameRate) {
  struct Case {
    int frames_per_second;
    int frames_held;
    bool gone;
  };
  const Case cases[] = {
      {60, 29, false},  {60, 30, true},  // one point a frame, as at the game's 60 frames
      {15, 7, false},   {15, 8, true},   // a slow window: four points a frame
      {24, 11, false},  {24, 12, true},  // 2.5 points a frame: the half points add up
      {144, 71, false}, {144, 72, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames_per_second) + " frames a second, " +
                 std::to_string(c.frames_held) + " held");
    engine::SceneObject& o = make("Garbage");
    auto* power = o.add_component<Garage_Power>();
    frames(1);
    const double dt = 1.0 / c.frames_per_second;
    for (int i = 0; i < c.frames_held; ++i) {
      power->wear(static_cast<float>(dt));
      frames(1, dt);
    }
    frames(1, dt);
    EXPECT_EQ(o.active_self(), !c.gone) << "Power left: " << power->Power;
  }
}

// The mop sweeps while Fire is held, calls its sounds at each end of a sweep, and rests again
// once let go (or put away).
TEST_F(SmallBehavioursTest, AHeldToolSweepsWhileFireIsHeldAndRestsWhenLetGo) {
  engine::SceneObject& mop = make("Mop");
  mop.transform().set_local_position({0.3f, -0.3f, 0.6f});
  auto* sweep = mop.add_component<SweepWhileHeld>();
  sweep->sweepsPerSecond = 2.0f;  // an end every quarter second
  engine::SceneObject& forward = make("Forward");
  engine::SceneObject& back = make("Back");
  forward.set_active(false);
  back.set_active(false);
  sweep->atForward = {{forward.handle(), "", "set_active", true}};
  sweep->atBack = {{back.handle(), "", "set_active", true}};
  frames(1);
  input::TouchInput::set_axis("Fire", 1.0f);
  frames(6);  // a fifth of a sweep: out toward the far end
  EXPECT_GT(mop.transform().local_position().x, 0.3f + 0.05f);
  EXPECT_FALSE(forward.active_self());
  frames(6);  // past the far end (a quarter sweep)
  EXPECT_TRUE(forward.active_self());
  EXPECT_FALSE(back.active_self());
  frames(12);  // past the near end (three quarters)
  EXPECT_TRUE(back.active_self());
  input::TouchInput::set_axis("Fire", 0.0f);
  frames(1);
  const glm::vec3 rest = mop.transform().local_position();
  EXPECT_NEAR(rest.x, 0.3f, 1e-5f);
  EXPECT_NEAR(rest.z, 0.6f, 1e-5f);
  input::TouchInput::set_axis("Fire", 1.0f);
  frames(5);
  mop.set_active(false);  // put away mid-sweep
  EXPECT_NEAR(mop.transform().local_position().x, 0.3f, 1e-5f);
  input::TouchInput::set_axis("Fire", 0.0f);
}

TEST_F(SmallBehavioursTest, ClipSoundHooksFollowTheSoundSetting) {
  struct Hook {
    GamePlay::AudioRef GamePlay::Audio::*sound;
    const char* name;
    std::function<void(engine::SceneObject&)> call;
  };
  const Hook hooks[] = {
      {&GamePlay::Audio::WiperForward, "WiperForward",
       [](engine::SceneObject& o) { o.get_component<MopSounds>()->MopForward(); }},
      {&GamePlay::Audio::WiperBackward, "WiperBackward",
       [](engine::SceneObject& o) { o.get_component<MopSounds>()->MopReverse(); }},
      {&GamePlay::Audio::Truck_Gate_Missed_Sound, "Truck_Gate_Missed_Sound",
       [](engine::SceneObject& o) { o.get_component<Animation_Events_Handler>()->SelfSound(); }},
      {&GamePlay::Audio::Truck_Gate_Start_DriveOff, "Truck_Gate_Start_DriveOff",
       [](engine::SceneObject& o) { o.get_component<Animation_Events_Handler>()->StartedSound(); }},
      {&GamePlay::Audio::Truck_Gate_Hit_Sound, "Truck_Gate_Hit_Sound",
       [](engine::SceneObject& o) { o.get_component<Animation_Events_Handler>()->DoorHitSound(); }},
  };
  engine::SceneObject& o = make("Props");
  o.add_component<MopSounds>();
  o.add_component<Animation_Events_Handler>();
  for (const Hook& h : hooks) {
    SCOPED_TRACE(h.name);
    std::string path = gp_sound(h.sound, h.name);
    engine::Prefs::set_int("Sound", 1);
    h.call(o);
    EXPECT_EQ(play_count(path), 0);
    engine::Prefs::set_int("Sound", 0);
    h.call(o);
    EXPECT_EQ(play_count(path), 1);
  }
}

TEST_F(SmallBehavioursTest, LightsHolderIsTheFirstThatStarted) {
  auto* first = make("Lights").add_component<LightingHandler>();
  frames(1);
  make("Lights2").add_component<LightingHandler>();
  frames(1);
  EXPECT_EQ(LightingHandler::Instance.get().get(), first);
}

TEST_F(SmallBehavioursTest, ValidateMeNamesLevelsAndBoatsAndSolidifiesParts) {
  engine::SceneObject& list = make("Levels");
  list.transform().set_position({5, 6, 7});
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject& level = make("whatever", &list);
    engine::SceneObject& boat = make("boat", &level);
    engine::SceneObject& hull = make("Hull", &boat);
    hull.set_tag("Player");
    hull.add_component<engine::MeshRenderer>()->size = {2, 1, 4};
    engine::SceneObject& mast = make("Mast", &boat);
    mast.add_component<engine::SphereCollider>()->isTrigger = true;
  }
  make("empty", &list);  // a level without a boat is only renamed
  level_objects::validate_me(list);
  EXPECT_EQ(list.transform().position(), glm::vec3(0.0f));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    engine::SceneObject* level = list.child(static_cast<std::size_t>(i));
    EXPECT_EQ(level->name(), "Level_" + std::to_string(i + 1));
    engine::SceneObject* boat = level->child(0);
    EXPECT_EQ(boat->name(), "Boat_" + std::to_string(i + 1));
    EXPECT_EQ(boat->tag(), "Boat");
    for (engine::SceneObject* part : boat->children()) {
      EXPECT_EQ(part->tag(), "Untagged");
      auto* collider = part->get_component<engine::Collider>();
      ASSERT_NE(collider, nullptr);
      EXPECT_FALSE(collider->isTrigger);
    }
    auto* hull_box = boat->child(0)->get_component<engine::BoxCollider>();
    ASSERT_NE(hull_box, nullptr);
    EXPECT_EQ(hull_box->size, glm::vec3(2, 1, 4));
    EXPECT_EQ(boat->child(1)->get_component<engine::BoxCollider>(), nullptr)
        << "an existing collider is kept";
  }
  EXPECT_EQ(list.child(3)->name(), "Level_4");
}

}  // namespace

namespace {

// A landed blow: the one struck flashes for a moment, plays its hit sound while sound is on,
// and is pushed away from the player by the knockback; then it looks as before.
TEST_F(SmallBehavioursTest, AStruckCharacterFlashesSoundsAndIsKnockedBack) {
  for (int sound : {0, 1}) {
    SCOPED_TRACE("Sound " + std::to_string(sound));
    engine().prefs().set_int("Sound", sound);
    engine::SceneObject& bully = make("Bully " + std::to_string(sound));
    bully.transform().set_position({0, 0, 3});
    auto* body = bully.add_component<engine::MeshRenderer>();
    auto own = std::make_shared<engine::Material>();
    body->material = own;
    auto* voice = bully.add_component<engine::AudioSource>();
    auto* reaction = bully.add_component<HitReaction>();
    reaction->flashMaterial = std::make_shared<engine::Material>();
    reaction->hitSound = engine::Handle<engine::AudioSource>(voice);
    reaction->knockback = 0.5f;
    frames(1);
    const int plays_before = play_count(bully.path());

    reaction->react({0, 1.6f, 0});  // the player stands at the origin
    EXPECT_TRUE(reaction->flashing());
    EXPECT_EQ(body->material, reaction->flashMaterial);
    ASSERT_EQ(body->overrides.size(), 1u) << "every part of a model flashes";
    EXPECT_EQ(play_count(bully.path()), plays_before + (sound == 0 ? 1 : 0));
    seconds(0.5);
    EXPECT_FALSE(reaction->flashing());
    EXPECT_EQ(body->material, own) << "the flash is over";
    EXPECT_TRUE(body->overrides.empty());
    EXPECT_NEAR(bully.transform().position().z, 3.5f, 0.02f) << "knocked away from the player";
    EXPECT_NEAR(bully.transform().position().x, 0.0f, 1e-4f);
  }
}

}  // namespace

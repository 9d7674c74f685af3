// The player's use check through the kit's real hooks: a rig whose reach ray hits a tagged box,
// the Use and Fire axes held, and the game's rules acting on the hit object.
#include <gtest/gtest.h>

#include "game/level_objects/DoorScript.hpp"
#include "game/level_objects/Hazards.hpp"
#include "game/level_objects/PlayerInteraction.hpp"
#include "game/level_objects/SmallBehaviours.hpp"
#include "platform/engine/components/ui.hpp"
#include "tests/game/level_objects_fixture.hpp"

namespace {

using level_objects_test::LevelObjectsTest;

// Builds the rig before the rules object and then runs one frame, so the rules can attach
// themselves to a rig that already exists. Constructors of derived fixtures run after that frame,
// so the sounds and objects they register are added to a scene whose rules have started.
class InteractionTest : public LevelObjectsTest {
 protected:
  InteractionTest() {
    player = &rig();
    rules = &make("PlayerInteraction");
    rules->add_component<PlayerInteraction>();
    frames(1);  // first frames, the controller's included
  }
  // Holds `axis` for `n` frames, then releases it.
  void hold_for(const char* axis, int n) {
    hold(axis, 1);
    frames(n);
    hold(axis, 0);
  }
  // A death event that calls one of the defeat rules.
  engine::BoundCall defeat_rule(const char* op) const {
    return {rules->handle(), "PlayerInteraction", op, {}};
  }
  fpskit::FirstPersonPlayer* player;
  engine::SceneObject* rules;
};

TEST_F(InteractionTest, InteractionTagsMakeTheKitShowItsReticle) {
  box_ahead("Thing", "WayPoint");
  frames(1);
  EXPECT_TRUE(player->reticle_shown());
  // This pins the size of the kit's shared tag list, so adding or removing an interaction tag
  // means changing the number here too.
  EXPECT_EQ(fpskit::FirstPersonPlayer::usable_tags().size(), 18u);
}

class ChairsTest : public InteractionTest {
 protected:
  ChairsTest() {
    pickup = gp_sound(&GamePlay::Audio::AnythingPickUp, "AnythingPickUp");
    placement = gp_sound(&GamePlay::Audio::WoodenChairPlacement, "WoodenChairPlacement");
    // The three tables run in parallel: index i joins the dummy, the place and the final chair
    // that carry the number i + 1. Their order must stay the same, or a chair would be expected at
    // another chair's place.
    engine::ObjectRef GamePlay::LevelObjects::*places[] = {
        &GamePlay::LevelObjects::Level4Waypoint1, &GamePlay::LevelObjects::Level4Waypoint2,
        &GamePlay::LevelObjects::Level4Waypoint3, &GamePlay::LevelObjects::Level4Waypoint4};
    engine::ObjectRef GamePlay::LevelObjects::*chairs[] = {
        &GamePlay::LevelObjects::Level4Chair1, &GamePlay::LevelObjects::Level4Chair2,
        &GamePlay::LevelObjects::Level4Chair3, &GamePlay::LevelObjects::Level4Chair4};
    engine::ObjectRef GamePlay::LevelObjects::*dummies[] = {
        &GamePlay::LevelObjects::Level4Chair1_Dummy, &GamePlay::LevelObjects::Level4Chair2_Dummy,
        &GamePlay::LevelObjects::Level4Chair3_Dummy, &GamePlay::LevelObjects::Level4Chair4_Dummy};
    for (int i = 0; i < 4; ++i) {
      std::string n = std::to_string(i + 1);
      // Dummies and places stand in front of the player one at a time (moved there by aim()).
      dummy[i] = &box_ahead("Level4Chair" + n + "_Dummy", "PickUpObj" + n, 50.0f + i * 3);
      gp().levelObjects.*dummies[i] = dummy[i]->handle();
      // Dummies wait at 50, 53, 56 and 59 units and places at 70, 73, 76 and 79. The boxes are one
      // unit deep, so none overlap, and none is near the player until aim() brings it.
      place[i] = &box_ahead("Level4Waypoint" + n, "Level4WayPoint" + n, 70.0f + i * 3);
      // Places and final chairs start hidden. Picking up a dummy shows its place, and using that
      // place hides it and shows the chair.
      place[i]->set_active(false);
      gp().levelObjects.*places[i] = place[i]->handle();
      chair[i] = &gp_object(chairs[i], "Level4Chair" + n, false);
    }
    // The held items the rules switch between.
    for (auto [field, name] : {std::pair{&GamePlay::LevelObjects::Chairs_FPS, "Chairs_FPS"},
                               {&GamePlay::LevelObjects::Nothing_FPS, "Nothing_FPS"}})
      gp_object(field, name).add_component<fpskit::HeldWeapon>();
  }
  // Puts `o` one unit in front of the eye, and everything else aimed at before back.
  void aim(engine::SceneObject& o) {
    // The old target goes back before the new position is read. In the other order, aiming twice
    // at the same object would save the spot in front of the eye as its home.
    if (aimed_) aimed_->transform().set_position(aimed_from_);
    aimed_ = &o;
    aimed_from_ = o.transform().position();
    // The box reaches 0.5 either side of its centre, so a centre at 1.5 puts the near face at 1.0,
    // the default distance of box_ahead.
    o.transform().set_position({0, kEye, 1.5f});
  }
  bool carrying_chair() {
    return gp().levelObjects.Chairs_FPS->get_component<fpskit::HeldWeapon>()->carried;
  }
  bool hands_empty() {
    return gp().levelObjects.Nothing_FPS->get_component<fpskit::HeldWeapon>()->carried;
  }

  engine::SceneObject *dummy[4], *place[4], *chair[4];
  std::string pickup, placement;
  engine::SceneObject* aimed_ = nullptr;
  glm::vec3 aimed_from_{0.0f};
};

TEST_F(ChairsTest, PickAndPlaceLoopCountsEachChairAtItsOwnPlace) {
  // The chairs are taken as 2, 4, 1, 3, so a rule that paired places with the number of chairs
  // already placed would fail here.
  const int order[] = {1, 3, 0, 2};
  int placed = 0;
  for (int i : order) {
    SCOPED_TRACE(i + 1);
    aim(*dummy[i]);
    hold_for("Use", 3);  // held: the first frame picks, later frames find nothing
    EXPECT_FALSE(dummy[i]->active_self());
    EXPECT_TRUE(carrying_chair());
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(place[k]->active_self(), k == i) << "only the carried chair's place shows";
      EXPECT_EQ(dummy[k]->tag(), "Untagged") << "no dummy is pickable while carrying";
    }
    EXPECT_EQ(play_count(pickup), placed + 1);

    aim(*place[i]);
    // The first frame places the chair and hides the place, so the second finds nothing to use. If
    // it did, Counter would run ahead of placed.
    hold_for("Use", 2);
    ++placed;
    EXPECT_FALSE(place[i]->active_self());
    EXPECT_TRUE(chair[i]->active_self());
    EXPECT_TRUE(hands_empty());
    EXPECT_EQ(GamePlay::Counter.get(), placed);
    EXPECT_EQ(play_count(placement), placed);
    // The tags come back on all four dummies, including those already used. Those cannot be picked
    // again because they stay inactive.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(dummy[k]->tag(), "PickUpObj" + std::to_string(k + 1));
  }
  EXPECT_EQ(completions(), 1) << "the fourth prop completes the level";
}

TEST_F(InteractionTest, GarbageNeedsThirtyHeldFramesOfFire) {
  struct Case {
    int held;
    bool gone;
    int left;
  };
  // Each held frame takes one from a Power of 30. After 29 frames 1 is left and the garbage stays;
  // after 30 it is 0 and the object goes.
  for (Case c : {Case{29, false, 1}, Case{30, true, 0}}) {
    SCOPED_TRACE(c.held);
    engine::SceneObject& garbage = box_ahead("Garbage", "Garbage");
    auto* power = garbage.add_component<Garage_Power>();
    frames(1);
    hold("Use", 1);  // the wrong button lowers nothing
    frames(5);
    hold("Use", 0);
    EXPECT_EQ(power->Power, 30);
    hold_for("Fire", c.held);
    EXPECT_EQ(power->Power, c.left);
    // Removal is checked one frame after the last hit, when the garbage has had a chance to react
    // to its empty Power.
    frames(1);
    EXPECT_EQ(garbage.active_self(), !c.gone);
    // In the first case the garbage is still standing. It has to be swept away before the next box
    // is put in the same spot, or the ray could hit the old one.
    engine().destroy(garbage);
    frames(1);
  }
}

// The extinguisher is a held tool: Fire works it, as it works the mop and the bat.
TEST_F(InteractionTest, FireIsPutOutWithFireAndUseLeavesIt) {
  engine::SceneObject& fire = box_ahead("Fire1", "Fire");
  auto* power = fire.add_component<Garage_Power>();
  frames(1);
  hold_for("Use", 10);
  EXPECT_EQ(power->Power, 30);
  hold_for("Fire", 30);
  frames(1);
  EXPECT_FALSE(fire.active_self());
}

TEST_F(InteractionTest, HeldUseOnTheSwitchBoardCallsTheLightsEveryFrame) {
  std::string switch_sound = gp_sound(&GamePlay::Audio::MainSwitchBoard, "MainSwitchBoard");
  box_ahead("SwitchBoard", "SwitchBoard");
  hold("Use", 0.5f);  // only exactly 1 counts
  frames(3);
  EXPECT_EQ(play_count(switch_sound), 0);
  // Nothing remembers that the switch was already used, so four held frames make four calls. Each
  // call starts its own delayed completion, which is why four are counted below.
  hold_for("Use", 4);
  EXPECT_EQ(play_count(switch_sound), 4);
  seconds(1.6);
  EXPECT_EQ(completions(), 4) << "each lights event completes the level 1.5 s later";
}

TEST_F(InteractionTest, HeldUseOnStartCpuCallsTheCustomerEveryFrame) {
  gp_object(gp().story.UserComingIn_CutScene, "UserComingIn_CutScene", false);
  box_ahead("CPU", "Start CPU");
  hold_for("Use", 3);
  EXPECT_TRUE(gp().story.UserComingIn_CutScene->active_self());
  // Just past the 3 s delay of the last of the three events, so all their completions have run.
  seconds(3.1);
  EXPECT_EQ(completions(), 3) << "one customer event per held frame, each completing 3 s later";
}

TEST_F(InteractionTest, UsableThingPlaysItsSoundUnlessSoundIsOff) {
  std::string sound = gp_sound(&GamePlay::Audio::Things_PickUpSound, "Things_PickUpSound");
  box_ahead("Torch", "Usable");
  hold_for("Use", 2);
  EXPECT_EQ(play_count(sound), 2);
  engine::Prefs::set_int("Sound", 1);
  hold_for("Use", 2);
  EXPECT_EQ(play_count(sound), 2);
}

class DoorUseTest : public InteractionTest {
 protected:
  DoorUseTest() { open_sound = gp_sound(&GamePlay::Audio::Door_Open_Sound, "Door_Open_Sound"); }
  DoorScript& door(const std::string& tag, engine::Color colour, const std::string& open_clip) {
    engine::SceneObject& o = box_ahead("Door", tag);
    auto* d = o.add_component<DoorScript>();
    d->DoorColor = colour;
    auto* anim = o.add_component<engine::Animation>();
    anim->playAutomatically = false;
    // This clip reports nothing, so DoorStatus stays false and each further use takes the opening
    // branch again. The tests can therefore count repeated requests by the open sound.
    anim->clips.push_back(silent_clip(open_clip));
    return *d;
  }
  std::string open_sound;
};

TEST_F(DoorUseTest, WhiteDoorIsToggledTwiceInOneFrame) {
  DoorScript& d = door("Door", {1, 1, 1, 1}, "RoomDoorOpen");
  hold_for("Use", 1);
  EXPECT_EQ(log_count("Door Opened Successfully"), 2);
  EXPECT_EQ(play_count(open_sound), 1) << "two requests in one frame are one sound";
  EXPECT_EQ(log_count("Default Room"), 1);
  EXPECT_FALSE(d.DoorStatus) << "nothing reported yet";
}

TEST_F(DoorUseTest, ColouredDoorOnceAndItsColourStored) {
  // Blue is recognised only with alpha 0; an opaque blue would leave the colour unnamed and
  // nothing stored.
  DoorScript& d = door("Door", {0, 0, 1, 0}, "RoomDoorOpen");
  hold_for("Use", 3);
  EXPECT_EQ(play_count(open_sound), 3) << "once per held frame";
  EXPECT_EQ(d.Color, "Blue");
  EXPECT_EQ(engine::Prefs::get_int("Color: Blue"), 1);
}

TEST_F(DoorUseTest, SecondRoomAndTheatreDoorsUseTheirClips) {
  struct Case {
    const char* tag;
    const char* clip;
  };
  for (Case c : {Case{"Door2", "RoomDoorOpen 1"}, Case{"DoorTheater", "RoomDoorOpen Theater"}}) {
    SCOPED_TRACE(c.tag);
    DoorScript& d = door(c.tag, {1, 1, 1, 1}, c.clip);
    // The trace keeps the plays of the earlier round, so the check below uses the difference and
    // not the total.
    int before = play_count(open_sound);
    hold_for("Use", 1);
    EXPECT_EQ(d.object().get_component<engine::Animation>()->playing_clip(), c.clip);
    EXPECT_EQ(play_count(open_sound) - before, 1) << "no second toggle for these tags";
    engine().destroy(d.object());
    frames(1);
  }
}

TEST_F(InteractionTest, FleshWithAndWithoutTheBodyPartComponent) {
  auto ragdolls = [&] {
    int n = 0;
    // Only spawned copies carry the "(Clone)" suffix, so the template registered under the plain
    // name is not counted.
    engine().for_each_object(
        [&](engine::SceneObject& o) { n += o.name() == "Ragdoll_Brian(Clone)"; });
    return n;
  };
  gp_object(&GamePlay::LevelObjects::Ragdoll_Brian, "Ragdoll_Brian");
  engine::SceneObject& npc = box_ahead("Nurse", "Flesh");
  npc.add_component<fpskit::BodyPartDamage>();
  npc.add_component<Detection>()->is_Brian = true;
  hold_for("Fire", 1);
  EXPECT_EQ(gp().levelObjects.Ref_Obj.get(), &npc);
  // Longer than the 0.4 s in which the guard below is replaced, so a hit on this character would
  // have shown by now. Ref_Obj is set for both kinds of target, with or without the body part
  // component.
  seconds(0.5);
  EXPECT_TRUE(npc.active_self()) << "no Got_Hit for the kit's own characters";
  EXPECT_EQ(ragdolls(), 0);
  engine().destroy(npc);
  frames(1);

  engine::SceneObject& guard = box_ahead("Guard", "Flesh");
  guard.add_component<Detection>()->is_Brian = true;
  hold("Fire", 1);
  frames(1);
  EXPECT_EQ(gp().levelObjects.Ref_Obj.get(), &guard);
  EXPECT_TRUE(player->reticle_shown());
  hold("Fire", 0);
  seconds(0.4);
  EXPECT_FALSE(guard.active_self()) << "struck: its ragdoll replaces it";
  EXPECT_EQ(ragdolls(), 1);
}

TEST_F(InteractionTest, HealthBarFollowsHitPointsOverAFixedHundred) {
  engine::SceneObject& bar = gp_object(&GamePlay::LevelObjects::playerHealthBar, "playerHealthBar");
  auto* image = bar.add_component<engine::Image>();
  player->maxHitPoints = 200;
  struct Case {
    float hp;
    float fill;
  };
  // The maximum is 200, yet the fill is the hit points divided by 100: 75 gives 0.75, where the
  // real maximum would give 0.375. Above 100 the fill is not clamped, so 150 gives 1.5.
  for (Case c : {Case{75, 0.75f}, Case{100, 1.0f}, Case{150, 1.5f}}) {
    player->hitPoints = c.hp;
    frames(1);
    EXPECT_FLOAT_EQ(image->fillAmount, c.fill);
  }
  bar.set_active(false);
  player->hitPoints = 10;
  frames(1);
  EXPECT_FLOAT_EQ(image->fillAmount, 1.5f) << "a hidden bar is left alone";
}

TEST_F(InteractionTest, PlayerDeathFailsTheLevelInsteadOfTheKitsDeath) {
  // One hit of 60 leaves the player alive and the second brings the total to 120, which is fatal.
  // The third checks that a dead player does not fail the level again.
  player->ApplyDamage(60);
  EXPECT_EQ(failures(), 0);
  player->ApplyDamage(60);
  EXPECT_EQ(failures(), 1);
  EXPECT_TRUE(logged("Level Failed"));
  EXPECT_FALSE(logged("Player died"));
  player->ApplyDamage(60);
  EXPECT_EQ(failures(), 1) << "a dead player dies once";
}

// The rules live on the rigs of the run: a respawned copy keeps them, and once the rules' object
// is destroyed every rig falls back to the kit's own death.
TEST_F(InteractionTest, ACopiedRigKeepsTheRulesUntilTheirObjectIsDestroyed) {
  engine::SceneObject& copy = engine().instantiate(player->object());
  auto* respawned = copy.get_component<fpskit::FirstPersonPlayer>();
  frames(1);
  respawned->ApplyDamage(200);
  EXPECT_EQ(failures(), 1) << "the copy lost the game's death rule";

  // Destruction is only requested here and the object is swept in a later frame. The original rig
  // is still alive, so its death in between shows which rule applies during that gap.
  engine().destroy(*rules);
  player->ApplyDamage(200);  // asked to go, not yet swept: the rules are already silent
  EXPECT_EQ(failures(), 1);
  EXPECT_TRUE(logged("Player died"));
  frames(1);
  // After the sweep the hooks are gone from both rigs, the original and the copy, and not merely
  // ignored when called.
  EXPECT_TRUE(player->died.empty());
  EXPECT_TRUE(respawned->died.empty());
}

TEST_F(InteractionTest, ThreeBulliesCompleteOnceAndAFourthOnlyCounts) {
  engine::SceneObject* arrows[] = {
      &gp_object(&GamePlay::LevelObjects::Arrow1_Level9, "Arrow1_Level9"),
      &gp_object(&GamePlay::LevelObjects::Arrow2_Level9, "Arrow2_Level9"),
      &gp_object(&GamePlay::LevelObjects::Arrow3_Level9, "Arrow3_Level9")};
  std::vector<fpskit::CharacterDamage*> bullies;
  for (int i = 0; i < 4; ++i) {
    auto* damage = make("Bully" + std::to_string(i)).add_component<fpskit::CharacterDamage>();
    damage->hitPoints = 10;
    damage->onDeath.push_back(defeat_rule("Dead_Level9"));
    bullies.push_back(damage);
  }

  for (int i = 0; i < 4; ++i) {
    // Damage of 20 against 10 hit points kills each bully in one blow, so each pass raises the
    // shared counter by one. The third defeat completes the level and hides all three arrows; the
    // fourth moves the counter alone.
    bullies[static_cast<std::size_t>(i)]->ApplyDamage(20);
    EXPECT_EQ(fpskit::CharacterDamage::DeadCounter_Level9.get(), i + 1);
    EXPECT_EQ(completions(), i >= 2 ? 1 : 0) << "after defeat " << i + 1;
    for (auto* a : arrows) EXPECT_EQ(a->active_self(), i < 2);
  }
}

TEST_F(InteractionTest, FleeingCustomerDefeatedCompletesTheLevel) {
  engine::SceneObject& arrow = gp_object(&GamePlay::LevelObjects::Arrow_Level8, "Arrow_Level8");
  engine::SceneObject& customer = box_ahead("Customer", "Flesh");
  customer.add_component<fpskit::BodyPartDamage>();
  auto* damage = customer.add_component<fpskit::CharacterDamage>();
  damage->hitPoints = 50;
  damage->onDeath.push_back(defeat_rule("Die_Complete"));
  engine::SceneObject& bat = gp_object(&GamePlay::LevelObjects::Bat_FPS, "Bat_FPS");
  // The bat is hung under the rig and marked as carried directly, so the held Fire axis swings it
  // without a pickup first.
  bat.set_parent(&player->object());
  auto* weapon = bat.add_component<fpskit::HeldWeapon>();
  weapon->carried = true;
  weapon->damage = 25;
  hold("Fire", 1);
  // Three swings of 25 are offered against 50 hit points. The single completion checked below also
  // shows that swinging on after the defeat does not complete the level twice.
  seconds(1.2);  // swings at 0, 0.5 and 1.0 s
  hold("Fire", 0);
  EXPECT_FALSE(customer.active_self());
  EXPECT_FALSE(arrow.active_self());
  EXPECT_EQ(completions(), 1);
}

class PipeTest : public InteractionTest {
 protected:
  PipeTest() {
    pipe = &box_ahead("Pipe", "Pipe");
    engine::SceneObject& canvas = make("PipeCanvas", pipe);
    // The slider must be the first child of the pipe's first child, because the rule finds it by
    // that position and not by name. Another child placed before either of them would hide it.
    engine::SceneObject& holder = make("PipeSlider", &canvas);
    slider = holder.add_component<engine::Slider>();
    slider->minValue = 0;
    // The range is set before the value, since the slider clamps to its limits and a smaller
    // maximum would cut the 100 down.
    slider->maxValue = 100;
    slider->set_value(100);
    engine::SceneObject& bat = gp_object(&GamePlay::LevelObjects::Bat_FPS, "Bat_FPS");
    bat.set_parent(&player->object());
    weapon = bat.add_component<fpskit::HeldWeapon>();
    weapon->carried = true;
    cutscene =
        &gp_object(gp().story.ComingBackFromHome_CutScene, "ComingBackFromHome_CutScene", false);
  }
  engine::SceneObject *pipe, *cutscene;
  engine::Slider* slider;
  fpskit::HeldWeapon* weapon;
};

TEST_F(PipeTest, FifthHitEmptiesTheSliderAndEveryLaterHitStartsTheCutsceneAgain) {
  for (int hit = 1; hit <= 4; ++hit) {
    weapon->Swing();
    // Slightly more than the 0.5 s between two swings, so the next Swing() is accepted. Each hit
    // takes 20, leaving 80, 60, 40 and 20 after the first four.
    seconds(0.55);
    EXPECT_FLOAT_EQ(slider->value(), 100.0f - 20.0f * hit);
    EXPECT_FALSE(cutscene->active_self());
  }
  weapon->Swing();
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
  EXPECT_EQ(gp().Coroutine_Handler, 1);
  EXPECT_TRUE(cutscene->active_self()) << "the coming-back cutscene starts";
  seconds(0.55);
  // Switched off by hand, so that finding it active again can only be the work of the sixth hit.
  cutscene->set_active(false);
  weapon->Swing();
  EXPECT_FLOAT_EQ(slider->value(), 0.0f) << "clamped to the slider's range";
  EXPECT_TRUE(cutscene->active_self()) << "a sixth hit starts it again";
}

TEST_F(PipeTest, OnlyPipesAndOnlyWithTheirSlider) {
  pipe->set_tag("Untagged");
  weapon->Swing();
  EXPECT_FLOAT_EQ(slider->value(), 100.0f);
  pipe->set_tag("Pipe");
  slider->object().set_parent(nullptr);  // no longer the first child's first child
  // The swing at the untagged pipe used up the bat's interval too. Without this wait the next
  // swing could be refused, and the unchanged slider would prove nothing about the missing child.
  seconds(0.55);
  weapon->Swing();
  EXPECT_FLOAT_EQ(slider->value(), 100.0f);
  EXPECT_FALSE(cutscene->active_self());
}

}  // namespace

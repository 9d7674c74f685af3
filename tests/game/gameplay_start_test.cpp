// Level start: activation of the chosen level, the per-level set-up table, the openings on the
// clock, the HUD and held-item rules, set dressing, music and the sound settings.
#include <gtest/gtest.h>

#include "game/gameplay/GamePlay.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/services/device.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace {

using gameplay_test::GameplayTest;

// Gives the start tests a common reading of the HUD. The two checks are not opposites: with just
// some of the parts on, both are false, so a test asks for the state it means.
class GameplayStart : public GameplayTest {
 protected:
  // Leaves out the minimap, because whether it comes with the controls depends on the level index.
  bool controls_shown() {
    GamePlay& g = gp();
    return active(g.hud.LevelNumber) && active(g.hud.LevelNumberUI) && active(g.hud.PauseButton) &&
           active(g.hud.TouchControlPanel) && active(g.hud.Task_Levels_UI) &&
           active(g.hud.CrossHair_Handler);
  }
  // Includes the minimap, which has to go with the controls at whatever level it was showing.
  bool controls_hidden() {
    GamePlay& g = gp();
    return !active(g.hud.LevelNumber) && !active(g.hud.LevelNumberUI) &&
           !active(g.hud.PauseButton) && !active(g.hud.TouchControlPanel) &&
           !active(g.hud.Task_Levels_UI) && !active(g.hud.CrossHair_Handler) &&
           !active(g.hud.MiniMap_UI);
  }
  glm::vec3 rig_position() { return gp().allCar[0]->transform().position(); }
};

TEST_F(GameplayStart, CreationReadsTheChosenLevelAndKeepsTheDisplayAwake) {
  // The chosen level is a static value that the controller reads while it is created, so it must
  // be set before the scene loads.
  MainMenuGame::WhichLevelLoad = 6;
  engine().load_now("Cafe");
  // Before any first frame: only the creation step has run.
  GamePlay& g = gameplay_test::built_gameplay(engine());
  EXPECT_EQ(g.currentLevelIndex, 6);
  EXPECT_TRUE(engine().never_sleep());
  // The shared instance is set in the first frame, not at creation. Code that runs between the two
  // cannot reach the controller through Instance.
  EXPECT_FALSE(GamePlay::Instance.get());
  frames(1);
  EXPECT_EQ(GamePlay::Instance.get().get(), &g);
  EXPECT_EQ(engine::Time::time_scale(), 1.0f);
  EXPECT_EQ(services::Minimap::target().get(), g.FPSPlayer_Obj.get());
}

// Uses a saved level that differs from the loaded one, to tell them apart: the container and
// UnlockLevel follow the loaded index 2, while the events report the saved 3 plus one.
TEST_F(GameplayStart, OnlyTheChosenContainerIsOnAndTheStartIsSentWithTheSavedLevelPlusOne) {
  engine().prefs().set_int("SaveLevelValue", 3);
  start_level(2);
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(active(gp().Levels_Container[i]), i == 2) << "container " << i;
  EXPECT_EQ(engine().prefs().get_int("UnlockLevel"), 2);
  EXPECT_EQ(analytics(), (std::vector<std::string>{"progression start GamePlay Level 4",
                                                   "design LevelStart:levelNumber:4"}));
}

TEST_F(GameplayStart, LevelZeroOpeningRunsOnTheClock) {
  start_level(0);
  const glm::vec3 before = rig_position();
  // run_until takes seconds since the level started, so the times below are points on one clock
  // and must rise. Checks come in pairs, about 0.05 s before a step and 0.02 s after it.
  run_until(0.08);
  EXPECT_EQ(rig_position(), before) << "placement waits 0.1 s";
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), "");

  run_until(0.1);
  EXPECT_EQ(rig_position(), gp().LevelSpawnPosition0->transform().position());
  EXPECT_EQ(gp().CurrentController.get(), gp().allCar[0].get());
  EXPECT_EQ(text(tasks().Level_Number_Text), "Level Number: 1");
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), cafe_test::story_tasks()[0]);
  EXPECT_FALSE(active(gp().hud.AttackButton));
  EXPECT_TRUE(controls_hidden());
  EXPECT_TRUE(active(gp().story.Dreaming_CutScene));
  EXPECT_TRUE(active(gp().story.New_House));
  EXPECT_FALSE(active(gp().story.Old_House));

  // The opening started at 0.1 s: skip buttons 5 s in, waking up 27 s in, controls 34 s in.
  run_until(5.05);
  EXPECT_FALSE(active(gp().story.SkipCutSceneButton1));
  run_until(5.12);
  EXPECT_TRUE(active(gp().story.SkipCutSceneButton1));
  EXPECT_TRUE(active(gp().story.SkipCutSceneButton2));
  run_until(27.05);
  EXPECT_FALSE(active(gp().story.WakingUp_CutScene));
  run_until(27.12);
  EXPECT_FALSE(active(gp().story.Dreaming_CutScene));
  EXPECT_TRUE(active(gp().story.WakingUp_CutScene));
  run_until(34.05);
  EXPECT_TRUE(controls_hidden());
  run_until(34.12);
  EXPECT_FALSE(active(gp().story.WakingUp_CutScene));
  // The house changes back only at the end of the opening: the new one stands during the dream,
  // the old one once the player has control.
  EXPECT_TRUE(active(gp().story.Old_House));
  EXPECT_FALSE(active(gp().story.New_House));
  EXPECT_TRUE(controls_shown());
  EXPECT_TRUE(active(gp().hud.MiniMap_UI)) << "level index 0 shows the minimap";
}

TEST_F(GameplayStart, SkipAtAnyPointHandsBackTheControlsAndEndsTheOpening) {
  // The three moments fall before the skip buttons appear, after they appear, and during the
  // waking-up scene.
  for (double skip_at : {1.0, 6.0, 28.0}) {
    SCOPED_TRACE(skip_at);
    start_level(0);
    run_until(skip_at);
    // The state just before the skip is kept, since the skip itself must leave the cutscenes as
    // they were, whichever one was showing.
    const bool dreaming = active(gp().story.Dreaming_CutScene),
               waking = active(gp().story.WakingUp_CutScene);
    gp().Stop_Dreaming_CutScene_Co();
    EXPECT_TRUE(controls_shown());
    EXPECT_EQ(active(gp().story.Dreaming_CutScene), dreaming)
        << "the skip switches no cutscene off itself";
    EXPECT_EQ(active(gp().story.WakingUp_CutScene), waking);
    const bool old_house = active(gp().story.Old_House);
    // An opening left running would reach its last step at 34.1 s and switch the house, so waiting
    // until 40 s shows that it was really stopped.
    run_until(40.0);
    EXPECT_EQ(active(gp().story.Old_House), old_house)
        << "the stopped opening never reaches its last step";
    EXPECT_EQ(active(gp().story.WakingUp_CutScene), waking);
  }
}

// Three steps follow one another: placement with the bat at 0.1 s, the task and the fire scene at
// 1.1 s, and five seconds later, at 6.1 s, the controls and the extinguisher.
TEST_F(GameplayStart, LevelNineShowsItsTaskAfterOneSecondAndHandsOverTheExtinguisherAfterTheFire) {
  start_level(9);
  run_until(0.1);
  EXPECT_EQ(rig_position(), gp().LevelSpawnPosition9->transform().position());
  EXPECT_TRUE(carried(gp().levelObjects.Bat_FPS));
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), "");
  run_until(1.05);
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), "");
  run_until(1.12);
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), cafe_test::story_tasks()[9]);
  // The selector is 10 for index 9; the two run apart from index 3 on, as the table of rows below
  // shows.
  EXPECT_EQ(gp().Coroutine_Handler, 10);
  EXPECT_TRUE(active(gp().story.FireAI_CutScene));
  EXPECT_TRUE(controls_hidden());
  EXPECT_TRUE(active(gp().hud.UseButton));
  run_until(6.05);
  EXPECT_TRUE(active(gp().story.FireAI_CutScene));
  EXPECT_FALSE(carried(gp().levelObjects.Fire_Extinghser));
  run_until(6.12);
  EXPECT_FALSE(active(gp().story.FireAI_CutScene));
  EXPECT_TRUE(controls_shown());
  EXPECT_FALSE(active(gp().hud.MiniMap_UI));
  EXPECT_TRUE(carried(gp().levelObjects.Fire_Extinghser));
  // Handing over one item has to take away the bat carried since the placement, so the remaining
  // four are checked as well.
  for (auto* other : {&gp().levelObjects.Bat_FPS, &gp().levelObjects.Mop_FPS,
                      &gp().levelObjects.Chairs_FPS, &gp().levelObjects.Nothing_FPS})
    EXPECT_FALSE(carried(*other));
}

TEST_F(GameplayStart, LevelFourStartsWithTheMopAndItsOwnButtons) {
  start_level(4);
  run_until(0.1);
  EXPECT_TRUE(carried(gp().levelObjects.Mop_FPS));
  for (auto* other : {&gp().levelObjects.Bat_FPS, &gp().levelObjects.Chairs_FPS,
                      &gp().levelObjects.Nothing_FPS, &gp().levelObjects.Fire_Extinghser})
    EXPECT_FALSE(carried(*other));
  EXPECT_FALSE(gp().hud.CrossHair->get_component<engine::Image>()->enabled());
  EXPECT_TRUE(active(gp().hud.AttackButtonLevel5));
  EXPECT_FALSE(active(gp().hud.AttackButton));
  EXPECT_FALSE(active(gp().hud.UseButton));
  EXPECT_FLOAT_EQ(gp().allCar[0]->get_component<fpskit::FirstPersonPlayer>()->useReach, 3.0f);
  frames(1);
  // Selecting an item asks the kit for a change through weaponWheel. A frame later the request is
  // back at zero; left standing, it would ask for another change.
  EXPECT_EQ(gp().allCar[0]->get_component<fpskit::FirstPersonInput>()->weaponWheel, 0.0f)
      << "the kit has served the change to the next carried item";
}

// Expected state of one story level after its set-up. The selector equals the index for 0 to 2 and
// is one higher from index 3 on; no row uses 3.
struct LevelRow {
  int index;
  int selector;
  bool attack_button;  // after the set-up
  bool use_button;
};

class LevelStartTable : public GameplayStart, public ::testing::WithParamInterface<LevelRow> {};

TEST_P(LevelStartTable, PlacesThePlayerWritesTheTaskAndSelectsTheOpening) {
  const LevelRow row = GetParam();
  start_level(row.index);
  // Index 9 writes its task at 1.1 s and is read after that; the other levels are set up at 0.1 s.
  run_until(row.index == 9 ? 1.2 : 0.12);
  EXPECT_EQ(rig_position(), gameplay_test::spawn_position(row.index));
  const glm::vec3 euler = gp().allCar[0]->transform().euler_angles();
  // The built scene turns its spawn markers by ten degrees per index, so index 4 faces 40 degrees.
  // This shows that the rotation is taken over along with the position.
  EXPECT_NEAR(euler.y, 10.0f * row.index, 1e-3);
  EXPECT_EQ(text(tasks().Level_Number_Text), "Level Number: " + std::to_string(row.index + 1));
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), cafe_test::story_tasks()[row.index]);
  EXPECT_EQ(gp().Coroutine_Handler, row.selector);
  EXPECT_EQ(active(gp().hud.AttackButton), row.attack_button);
  EXPECT_EQ(active(gp().hud.UseButton), row.use_button);
  // Selectors 2 to 9 have no opening, so the controls must be up already. With 0, 1 and 10 they
  // are left unchecked here, as a cutscene may hold them back.
  if (row.selector >= 2 && row.selector <= 9) {
    EXPECT_TRUE(controls_shown()) << "no opening: controls at once";
  }
  if (row.index == 7 || row.index == 8 || row.index == 9) {
    EXPECT_FALSE(active(gp().story.Door_1_Level7));
    EXPECT_FALSE(active(gp().story.Door_2_Level7));
  }
}

INSTANTIATE_TEST_SUITE_P(StoryLevels, LevelStartTable,
                         ::testing::Values(LevelRow{0, 0, false, true}, LevelRow{1, 1, false, true},
                                           LevelRow{2, 2, false, true}, LevelRow{3, 4, false, true},
                                           LevelRow{4, 5, false, false},
                                           LevelRow{5, 6, false, true}, LevelRow{6, 7, false, true},
                                           LevelRow{7, 8, true, false}, LevelRow{8, 9, true, false},
                                           LevelRow{9, 10, true, true}),
                         [](const auto& info) {
                           return "Index" + std::to_string(info.param.index);
                         });

// Index 12 lies beyond the story levels 0 to 9, so no placement, task or opening applies. Position
// and controls are compared with their state at the start instead of a fixed value.
TEST_F(GameplayStart, LevelTwelveSwitchesOnItsContainerAndNothingElse) {
  start_level(12);
  const glm::vec3 before = rig_position();
  const bool controls = controls_shown();
  run_until(2.0);
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(active(gp().Levels_Container[i]), i == 12) << "container " << i;
  EXPECT_EQ(engine().prefs().get_int("UnlockLevel"), 12);
  EXPECT_EQ(rig_position(), before);
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), "");
  EXPECT_EQ(gp().Coroutine_Handler, 0);
  EXPECT_EQ(controls_shown(), controls) << "no opening touches the controls";
  EXPECT_EQ(gp().CurrentController.get(), gp().allCar[0].get());
  gp().ControlsActive(true);
  EXPECT_TRUE(active(gp().hud.MiniMap_UI));
}

TEST_F(GameplayStart, AnIndexWithoutAContainerIsReportedAndTheStartStopsInOrder) {
  customize_ = [](engine::Engine& e) {
    GamePlay& g = gameplay_test::built_gameplay(e);
    // Cutting the list to ten containers leaves index 12 without one, although the index itself is
    // valid in the full scene.
    g.Levels_Container.resize(10);
  };
  start_level(12);
  run_until(1.0);
  EXPECT_TRUE(
      logged("Level index 12 has no level container (the scene has 10); the level is not started"));
  for (auto& c : gp().Levels_Container) EXPECT_FALSE(active(c));
  EXPECT_EQ(engine().prefs().get_int("UnlockLevel"), 12);
  EXPECT_EQ(engine::Time::time_scale(), 1.0f) << "the rest of the first frame still ran";
  // Without a container the set-up must not run, so no vehicle becomes the current controller; the
  // time scale above shows that the start was not abandoned halfway.
  EXPECT_FALSE(gp().CurrentController) << "no per-level set-up";

  // These indices miss the full list of 15 on both sides: -1 lies below it, 15 is the first one
  // past the end, and 40 is far beyond.
  for (int index : {-1, 15, 40}) {
    SCOPED_TRACE(index);
    // Drops the shortened list, so that the remaining indices are tried against all the
    // containers.
    customize_ = nullptr;
    start_level(index);
    run_until(0.5);
    for (auto& c : gp().Levels_Container) EXPECT_FALSE(active(c));
    EXPECT_EQ(engine().prefs().get_int("UnlockLevel"), index);
  }
}

TEST_F(GameplayStart, MinimapShowsWithTheControlsOnlyOutsideLevelsTwoToNine) {
  // The indices stand at the edges of the range without a minimap: 1 and 2 at its start, 9 and 10
  // at its end.
  for (int index : {0, 1, 2, 5, 9, 10, 14}) {
    SCOPED_TRACE(index);
    start_level(index);
    gp().ControlsActive(true);
    EXPECT_EQ(active(gp().hud.MiniMap_UI), index <= 1 || index >= 10);
    gp().ControlsActive(false);
    EXPECT_TRUE(controls_hidden());
  }
}

TEST_F(GameplayStart, SelectWeaponCarriesExactlyOneItemAndAsksTheKitToChange) {
  start_level(12);  // no set-up that selects an item itself
  auto* kit = gp().allCar[0]->get_component<fpskit::FirstPersonInput>();
  const engine::ObjectRef items[] = {gp().levelObjects.Bat_FPS, gp().levelObjects.Mop_FPS,
                                     gp().levelObjects.Chairs_FPS, gp().levelObjects.Nothing_FPS,
                                     gp().levelObjects.Fire_Extinghser};
  // Going through all five numbers also covers the change from one item to the next: the former
  // item must be put away, not just the new one taken out.
  for (int n = 0; n < 5; ++n) {
    gp().SelectWeapon(n);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(carried(items[i]), i == n) << "number " << n << " item " << i;
  }
  // The touch axis holds 0.5 and the request adds one notch, giving 1.5. The five earlier calls
  // have not piled up, so the value is built from the axis at the call. No frame may run in
  // between, as the kit would use the request up.
  input::TouchInput::set_axis("Mouse Scroll Wheel", 0.5f);
  gp().SelectWeapon(7);
  EXPECT_TRUE(carried(gp().levelObjects.Fire_Extinghser)) << "an unknown number changes no item";
  EXPECT_FLOAT_EQ(kit->weaponWheel, 1.5f) << "but still asks for the next item";
}

// Expected set dressing of one level. Its three parts change at different indices, so they cannot
// be derived from one another.
struct DressingRow {
  int index;
  bool shop_doors;
  const char* monitors[3];
  bool new_house;
};

class SetDressing : public GameplayStart, public ::testing::WithParamInterface<DressingRow> {};

TEST_P(SetDressing, DressesTheCafeForTheStory) {
  const DressingRow row = GetParam();
  // Both counters are static and survive a scene load. They are set to non-zero values here so
  // that the start has to clear them; otherwise counts from an earlier level would carry over.
  GamePlay::Counter = 5;
  fpskit::CharacterDamage::DeadCounter_Level9 = 2;
  start_level(row.index);
  EXPECT_EQ(active(gp().story.NewShop_Door1), row.shop_doors);
  EXPECT_EQ(active(gp().story.NewShop_Door2), row.shop_doors);
  const engine::ObjectRef screens[] = {gp().story.Level7_MonitorScreen1,
                                       gp().story.Level7_MonitorScreen2,
                                       gp().story.Level7_MonitorScreen3};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(screens[i]->get_component<engine::MeshRenderer>()->material->name, row.monitors[i])
        << i;
  EXPECT_EQ(active(gp().story.New_House), row.new_house);
  EXPECT_EQ(active(gp().story.Old_House), !row.new_house);
  EXPECT_EQ(GamePlay::Counter.get(), 0);
  EXPECT_EQ(fpskit::CharacterDamage::DeadCounter_Level9.get(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    ByIndex, SetDressing,
    ::testing::Values(DressingRow{3, true, {"Black_Mat", "Black_Mat", "Black_Mat"}, false},
                      DressingRow{6, true, {"Black_Mat", "Black_Mat", "Black_Mat"}, true},
                      DressingRow{7, false, {"Fortnite_Mat", "GTA_Mat", "Fortnite_Mat"}, true},
                      DressingRow{8, false, {"Fortnite_Mat", "GTA_Mat", "Fortnite_Mat"}, true},
                      DressingRow{9, true, {"Fortnite_Mat", "GTA_Mat", "Fortnite_Mat"}, true}),
    [](const auto& info) { return "Index" + std::to_string(info.param.index); });

// Stored settings and the audio state they lead to. Sound and Music are inverted, with 0 for on
// and 1 for off, and the lines are expected in the order in which they are logged.
struct SoundRow {
  int sound, music;
  bool listener_paused;
  float listener_volume;
  bool music_muted;
  bool music_ignores_pause;
  bool click_muted_after_a_second;
  bool track_started;
  std::vector<std::string> lines;
};

class SoundSettings : public GameplayStart, public ::testing::WithParamInterface<SoundRow> {};

// Checks what creation applies to the listener and the sources, then, after a second, the click
// sound and the level's track.
TEST_P(SoundSettings, AreAppliedAtCreationAndTheMusicTrackFollowsMusic) {
  const SoundRow row = GetParam();
  engine().prefs().set_int("Sound", row.sound);
  engine().prefs().set_int("Music", row.music);
  // What an earlier scene may have left on the listener.
  engine::Listener::set_paused(row.sound == 2);
  engine::Listener::set_volume(row.sound == 2 ? 0.0f : 1.0f);
  start_level(1);
  EXPECT_EQ(engine::Listener::paused(), row.listener_paused);
  EXPECT_FLOAT_EQ(engine::Listener::volume(), row.listener_volume);
  EXPECT_EQ(gp().audio.GamePlaySound->mute, row.music_muted);
  EXPECT_EQ(gp().audio.GamePlaySound->ignoreListenerPause, row.music_ignores_pause);
  EXPECT_EQ(gp().audio.ButtonHitSound->mute, true) << "the click is silent for the first second";
  run_until(1.05);
  // After the first second the mute follows the listener: it stays on while the listener is paused
  // and is lifted otherwise.
  EXPECT_EQ(gp().audio.ButtonHitSound->mute, row.click_muted_after_a_second);
  // The track starts with Music at 0 only. With 2 it neither starts nor is muted, so the two flags
  // are checked apart.
  EXPECT_EQ(gp().audio.OldGameplaySound->get_component<engine::AudioSource>()->isPlaying(),
            row.track_started);
  EXPECT_FALSE(gp().audio.NewGameplaySound->get_component<engine::AudioSource>()->isPlaying());
  EXPECT_EQ(engine().prefs().get_int("Sound"), row.sound);
  std::vector<std::string> lines;
  // The log holds other lines as well; keeping just these four makes the comparison show which
  // settings were applied and in what order.
  for (auto& l : log_lines())
    if (l == "Sound On Func Called" || l == "Sound Off Func Called" || l == "Music On Again" ||
        l == "Ignore hoo gya hai")
      lines.push_back(l);
  EXPECT_EQ(lines, row.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoundSettings,
    ::testing::Values(
        SoundRow{0,
                 0,
                 false,
                 1.0f,
                 false,
                 false,
                 false,
                 true,
                 {"Sound On Func Called", "Music On Again"}},
        SoundRow{1,
                 0,
                 true,
                 0.0f,
                 false,
                 true,
                 true,
                 true,
                 {"Sound Off Func Called", "Ignore hoo gya hai"}},
        SoundRow{0, 1, false, 1.0f, true, false, false, false, {"Sound On Func Called"}},
        SoundRow{1, 1, true, 0.0f, true, false, true, false, {"Sound Off Func Called"}},
        // Values other than 0 and 1 change nothing; the click mute follows the listener found.
        SoundRow{2, 0, true, 0.0f, false, false, true, true, {}},
        SoundRow{0, 2, false, 1.0f, false, false, false, false, {"Sound On Func Called"}}),
    [](const auto& info) {
      // Both values are needed in the name, since rows share a Sound or a Music value and names
      // must be unique.
      return "Sound" + std::to_string(info.param.sound) + "Music" +
             std::to_string(info.param.music);
    });

TEST_F(GameplayStart, MusicTrackByIndex) {
  // The track changes at index 6, so 5 and 6 are the last level with the old one and the first
  // with the new one. Exactly one of the two plays.
  for (int index : {5, 6}) {
    start_level(index);
    EXPECT_EQ(gp().audio.OldGameplaySound->get_component<engine::AudioSource>()->isPlaying(),
              index < 6);
    EXPECT_EQ(gp().audio.NewGameplaySound->get_component<engine::AudioSource>()->isPlaying(),
              index >= 6);
  }
}

TEST_F(GameplayStart, FadeCoverClearsInTwoSecondsOfGameTimeAndHaltsWhileFrozen) {
  start_level(3);
  auto* cover = gp().hud.FadeCanvasGroup.get();
  auto* image = cover->object().get_component<engine::Image>();
  EXPECT_TRUE(image->enabled());
  EXPECT_TRUE(gp().hud.FadeCheck);
  run_until(1.0);
  // The cover fades evenly from 1 to 0 over two seconds, so half is left after one.
  EXPECT_NEAR(cover->alpha, 0.5f, 0.01f);
  gp().TimeScale(true);
  // Thirty frames would take another quarter off the cover if the fade counted real time; an
  // unchanged 0.5 shows that it follows game time.
  frames(30);
  EXPECT_NEAR(cover->alpha, 0.5f, 0.01f);
  gp().TimeScale(false);
  run_until(2.05);
  // At the end the image itself is switched off, not just made transparent, and FadeCheck falls
  // with it to mark the fade as done.
  EXPECT_FALSE(image->enabled());
  EXPECT_FALSE(gp().hud.FadeCheck);
}

TEST_F(GameplayStart, TaskManagerWritesTheLevelNumberTwoSecondsAfterItsFirstFrame) {
  // Index 12 has no story set-up to write the number at 0.1 s, so what appears here comes from the
  // task manager's own two-second wait.
  start_level(12);
  EXPECT_TRUE(logged("Start Called"));
  EXPECT_EQ(text(tasks().Level_Number_Text), "");
  run_until(2.05);
  EXPECT_EQ(text(tasks().Level_Number_Text), "Level Number: 13");
  tasks().Tasks_Manager();
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), "")
      << "no description for index 12: nothing written";
  // Tasks_Manager looks up the index at the moment of the call, so changing it on the running
  // controller is enough to get the text of level 3.
  GamePlay::Instance->currentLevelIndex = 3;
  tasks().Tasks_Manager();
  EXPECT_EQ(text(tasks().Task_Descriptions_Text), cafe_test::story_tasks()[3]);
}

}  // namespace

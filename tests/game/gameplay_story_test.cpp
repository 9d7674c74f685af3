// Story events in the middle of a level, on the clock: each ends in the complete screen 2 s
// after the event calls the completion.
#include <gtest/gtest.h>

#include "game/gameplay/GamePlay.hpp"
#include "platform/engine/core/runtime.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace {

using gameplay_test::GameplayTest;

// Each test starts a level, fires one story event by calling it on gp(), and steps simulated
// frames to check what switches at once, what switches later and when the complete screen opens.
// Times are read from since_start(), and run_until takes points on that same clock, so a test
// stores the event time and adds offsets to it. Delays are checked from both sides, just before
// and just after they are due. The total up to the complete screen is the event's own delay plus
// the 2 s of the completion.
class GameplayStory : public GameplayTest {
 protected:
  // The index counts from 0: play(2) goes with the Level3 fields and play(6) with the Level7 ones.
  // An event fired after it happens at 0.2 s or later, not at the start of the clock.
  void play(int index) {
    start_level(index);
    run_until(0.2);
  }
  // Seconds from `from` (a time since the start) until the complete screen opens, or -1.
  double seconds_to_complete_screen(double from, double limit = 10.0) {
    // The limit counts from `from`, not from the call, so time already spent since the event uses
    // it up. A frame runs before the first check, so a screen that is already open is reported one
    // frame late.
    while (since_start() - from < limit) {
      frames(1);
      if (active(gp().outcome.LevelComplete)) return since_start() - from;
    }
    // The -1 is far from every expected delay, so a screen that does not open fails the
    // EXPECT_NEAR instead of hanging the test.
    return -1.0;
  }
};

TEST_F(GameplayStory, SwitchBoardLightsTheCafeAfterOneAndAHalfSeconds) {
  play(2);
  const auto since = mark();
  gp().Lighting_Setup();
  EXPECT_EQ(audio_ops("MainSwitchBoard", "play", since), 1);
  EXPECT_TRUE(active(gp().story.All_Lights_CutScene));
  EXPECT_FALSE(active(gp().hud.PauseButton));
  // No frame has run since the call, so t is the moment of the event. The checks at 1.45 s and
  // 1.52 s then enclose the 1.5 s delay.
  const double t = since_start();
  run_until(t + 1.45);
  EXPECT_FALSE(active(gp().story.All_Lights_Level3[0]));
  EXPECT_EQ(gp().story.Bulb1_Level3->get_component<engine::MeshRenderer>()->material, nullptr);
  run_until(t + 1.52);
  for (auto* bulb : {&gp().story.Bulb1_Level3, &gp().story.Bulb2_Level3, &gp().story.Bulb3_Level3})
    EXPECT_EQ((*bulb)->get_component<engine::MeshRenderer>()->material,
              gp().story.White_Mat_Level3);
  for (auto& light : gp().story.All_Lights_Level3) EXPECT_TRUE(active(light));
  // 1.5 s until the lights plus 2 s until the screen. The search begins at about t + 1.52 but
  // still counts from t.
  EXPECT_NEAR(seconds_to_complete_screen(t), 3.5, 0.02);
  EXPECT_TRUE(active(gp().story.All_Lights_CutScene)) << "the lights cutscene is left on";
}

TEST_F(GameplayStory, SwitchBoardIsSilentWithSoundOff) {
  // A stored 1 means the sound is off.
  engine().prefs().set_int("Sound", 1);
  play(2);
  const auto since = mark();
  gp().Lighting_Setup();
  EXPECT_EQ(audio_ops("MainSwitchBoard", "play", since), 0);
}

TEST_F(GameplayStory, TheFourthPropCompletesTheLevelAndAFifthDoesNot) {
  play(3);
  const auto since = mark();
  // Three calls bring Counter to 3, one short of completing. The frames after them give a
  // completion started too early the time to show itself.
  for (int i = 0; i < 3; ++i) gp().Stairs_Func();
  frames(150);
  EXPECT_FALSE(active(gp().outcome.LevelComplete));
  gp().Stairs_Func();
  EXPECT_EQ(GamePlay::Counter.get(), 4);
  EXPECT_NEAR(seconds_to_complete_screen(since_start()), 2.0, 0.02);
  // The fifth call needs scaled time running at normal speed, or a second completion could stay
  // hidden during the frames below.
  engine::Time::set_time_scale(1.0f);
  gp().Stairs_Func();
  frames(150);
  EXPECT_EQ(GamePlay::Counter.get(), 5);
  EXPECT_EQ(analytics(since).size(), 2u) << "one completion";
}

TEST_F(GameplayStory, MiniGameStartsThreeSecondsAfterSittingDownOnTheReducedHud) {
  play(5);
  gp().Start_Mini_Game();
  EXPECT_TRUE(active(gp().story.SittingOnPC_CutScene));
  EXPECT_FALSE(active(gp().hud.PauseButton));
  const double t = since_start();
  // 2.95 s and 3.02 s enclose the 3 s delay, and the cutscene must give way to the mini game
  // between them.
  run_until(t + 2.95);
  EXPECT_FALSE(active(gp().story.MiniGameStart));
  run_until(t + 3.02);
  EXPECT_TRUE(active(gp().story.MiniGameStart));
  EXPECT_FALSE(active(gp().story.SittingOnPC_CutScene));
  for (auto* on : {&gp().hud.LevelNumber, &gp().hud.PauseButton, &gp().hud.Task_Levels_UI,
                   &gp().hud.CrossHair_Handler})
    EXPECT_TRUE(active(*on));
  for (auto* off : {&gp().hud.MiniMap_UI, &gp().hud.TouchControlPanel, &gp().hud.Hint_UI})
    EXPECT_FALSE(active(*off));
}

TEST_F(GameplayStory, PurchaseRefitsTheCafeAtOnceAndCompletesFiveSecondsLater) {
  play(5);
  // Opened by hand to skip the 3 s wait; were it still off, the check that the purchase closes it
  // would prove nothing.
  gp().story.MiniGameStart->set_active(true);
  gp().Purchased_Complete();
  EXPECT_FALSE(active(gp().story.MiniGameStart));
  EXPECT_FALSE(active(gp().story.Old_House));
  EXPECT_TRUE(active(gp().story.New_House));
  EXPECT_TRUE(active(gp().story.HorseComingWithBoxes));
  EXPECT_FALSE(active(gp().hud.PauseButton));
  // 3 s belong to the event, since the screen follows its completion by 2 s.
  EXPECT_NEAR(seconds_to_complete_screen(since_start()), 5.0, 0.02);
  EXPECT_FALSE(active(gp().story.HorseComingWithBoxes)) << "the cart leaves as the screen opens";
}

TEST_F(GameplayStory, CustomerWalksInWhenThePcStartsAndTheLevelCompletesAfterThreeSeconds) {
  play(6);
  gp().UserComingIn();
  EXPECT_FALSE(active(gp().hud.PauseButton));
  EXPECT_FALSE(active(gp().story.Door_1_Level7));
  EXPECT_FALSE(active(gp().story.Door_2_Level7));
  EXPECT_TRUE(active(gp().story.UserComingIn_CutScene));
  for (auto* arrow :
       {&gp().story.Arrow1_Level7, &gp().story.Arrow2_Level7, &gp().story.Arrow3_Level7})
    EXPECT_FALSE(active(*arrow));
  EXPECT_EQ(gp().story.Level7_MonitorScreen1->get_component<engine::MeshRenderer>()->material,
            gp().story.Fortnite_Mat);
  EXPECT_EQ(gp().story.Level7_MonitorScreen2->get_component<engine::MeshRenderer>()->material,
            gp().story.GTA_Mat);
  EXPECT_EQ(gp().story.Level7_MonitorScreen3->get_component<engine::MeshRenderer>()->material,
            gp().story.Fortnite_Mat);
  const double t = since_start();
  run_until(t + 2.95);
  // The log line marks the call of the completion, so it must appear at 3 s, while the screen
  // itself opens 2 s later, at 5 s.
  EXPECT_FALSE(logged("How Much Time Level Complete"));
  run_until(t + 3.02);
  EXPECT_TRUE(logged("How Much Time Level Complete"));
  EXPECT_TRUE(active(gp().story.UserComingIn_CutScene));
  EXPECT_NEAR(seconds_to_complete_screen(t), 5.0, 0.02);
  EXPECT_FALSE(active(gp().story.UserComingIn_CutScene));
}

TEST_F(GameplayStory, KeyPictureShowsTheChosenKeyInFullColour) {
  play(2);
  auto* shown = gp().story.KeyDisplayImage->get_component<engine::Image>();
  // The valid indexes are 0 to 2. Both 3 and -1 lie outside, and must leave the picture without a
  // sprite instead of reading past the keys.
  gp().Keys_Handler(3);
  EXPECT_EQ(shown->sprite, nullptr);
  EXPECT_EQ(shown->color, (engine::Color{1, 1, 1, 0.3f}));
  gp().Keys_Handler(-1);
  EXPECT_EQ(shown->sprite, nullptr);
  gp().Keys_Handler(2);
  EXPECT_EQ(shown->sprite->name, "KeyBlue");
  EXPECT_EQ(shown->color, (engine::Color{1, 1, 1, 1}));
  // The setup calls show the same pictures as the indexes: Key2Setup gives green and Key3Setup
  // gives blue, as index 2 did above.
  gp().Key2Setup();
  EXPECT_EQ(shown->sprite->name, "KeyGreen");
  gp().Key3Setup();
  EXPECT_EQ(shown->sprite->name, "KeyBlue");
  gp().Keys_Handler(0);
  EXPECT_EQ(shown->sprite->name, "KeyRed");
}

TEST_F(GameplayStory, ClosingCutsceneHidesTheHudAtOnceAndCompletesThreeSecondsLater) {
  play(9);
  gp().LevelComplete_CutScene();
  EXPECT_TRUE(active(gp().story.LevelCompleteCutScene));
  for (auto* off : {&gp().hud.PauseButton, &gp().hud.LevelNumber, &gp().outcome.TimerUI,
                    &gp().outcome.Timer, &gp().story.StandardCamera})
    EXPECT_FALSE(active(*off));
  // 3 s of cutscene plus the 2 s before the screen.
  EXPECT_NEAR(seconds_to_complete_screen(since_start()), 5.0, 0.02);
}

}  // namespace

// Leaving a level: next level with the progress rule, the restart variants, the way back to the
// menu online and offline, pause and resume, the quit step and the small audio operations.
#include <gtest/gtest.h>

#include "game/gameplay/GamePlay.hpp"
#include "platform/engine/core/runtime.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace {

using gameplay_test::GameplayTest;

// Brings a level to its complete or game-over screen, the places from which the player leaves it,
// and counts the scene loads that follow.
class GameplayNavigation : public GameplayTest {
 protected:
  // Calls the completion directly, without meeting the level's objective, then steps 200 frames
  // for the result screen to come up. A failed ASSERT returns from this helper only; the calling
  // test carries on.
  void complete_level(int index) {
    start_level(index);
    run_until(0.2);
    gp().LevelCompleteAction();
    frames(200);
    ASSERT_TRUE(active(gp().outcome.LevelComplete));
  }
  void fail_level(int index) {
    start_level(index);
    run_until(0.2);
    gp().LevelFailedAction();
    frames(200);
    ASSERT_TRUE(active(gp().outcome.GameOver));
  }
  // Counts scene events from the given mark, so the load done by start_level is left out when the
  // mark is taken after it.
  int loads(std::uint64_t since) const { return static_cast<int>(events("scene", since).size()); }
};

// The stored UnlockLevelValue before and after going on from index 3. The larger of the old value
// and 5 is kept: 1 becomes 5, while 6 stays 6.
struct ProgressRow {
  int unlocked_before;
  int unlocked_after;
};

class NextLevel : public GameplayNavigation, public ::testing::WithParamInterface<ProgressRow> {};

TEST_P(NextLevel, FromLevelThreeSavesProgressAndPlaysLevelFourAfterTwoSeconds) {
  const ProgressRow row = GetParam();
  // Written before the level starts, so the level and the button both work with the row's value.
  engine().prefs().set_int("UnlockLevelValue", row.unlocked_before);
  engine().prefs().set_int("SaveLevelValue", 3);
  complete_level(3);
  // A handle, not a pointer, because it can be asked after the reload whether its controller still
  // exists.
  engine::Handle<GamePlay> old(&gp());
  const auto since = mark();
  gp().NextButtonMain();
  EXPECT_EQ(engine::Time::time_scale(), 1.0f);
  EXPECT_TRUE(active(gp().hud.LoadingScreenPanel));
  EXPECT_FALSE(active(gp().outcome.LevelComplete));
  EXPECT_FALSE(active(gp().hud.PausePanel));
  // The wait runs in game time, which the completion screen had stopped; it passes because the
  // button set the scale back to 1. The two runs end at about 1.95 s and 2.05 s, on either side of
  // the two-second delay.
  run_until(since_start() + 1.95);
  EXPECT_EQ(loads(since), 0);
  EXPECT_EQ(engine().prefs().get_int("SaveLevelValue"), 3) << "nothing saved before the load";
  run_until(since_start() + 0.1);
  EXPECT_EQ(loads(since), 1);
  EXPECT_EQ(engine().active_scene_name(), "Cafe");
  EXPECT_EQ(engine().prefs().get_int("SaveLevelValue"), 4);
  EXPECT_EQ(engine().prefs().get_int("UnlockLevelValue"), row.unlocked_after);
  EXPECT_EQ(MainMenuGame::WhichLevelLoad.get(), 4);
  // The load has built the new scene, but its controller becomes GamePlay::Instance on its first
  // frame, so gp() needs this step.
  frames(1);
  EXPECT_FALSE(old) << "the old controller went with the old scene";
  EXPECT_EQ(gp().currentLevelIndex, 4);
  EXPECT_TRUE(active(gp().Levels_Container[4]));
  EXPECT_EQ(analytics(since).back(), "design LevelStart:levelNumber:5");
}

// Covers values below, at and above 5, so that progress is seen to rise when needed and never to
// fall.
INSTANTIATE_TEST_SUITE_P(ProgressRule, NextLevel,
                         ::testing::Values(ProgressRow{1, 5}, ProgressRow{4, 5}, ProgressRow{5, 5},
                                           ProgressRow{6, 6}, ProgressRow{9, 9}),
                         [](const auto& info) {
                           // Becomes part of the test's name, for example "Unlocked4"; googletest
                           // requires these suffixes to be unique.
                           return "Unlocked" + std::to_string(info.param.unlocked_before);
                         });

// Saves the same progress as going on to the next level would, but leaves WhichLevelLoad at 3, so
// the finished level is played again.
TEST_F(GameplayNavigation, RestartFromTheCompleteScreenSavesProgressAndPlaysTheSameLevel) {
  engine().prefs().set_int("UnlockLevelValue", 4);
  complete_level(3);
  const auto since = mark();
  gp().Restart();
  EXPECT_EQ(engine::Time::time_scale(), 1.0f);
  // Read before any frame has run: the restart saves at once, while the next-level button saves
  // only when its delay ends.
  EXPECT_EQ(engine().prefs().get_int("SaveLevelValue"), 4);
  EXPECT_EQ(engine().prefs().get_int("UnlockLevelValue"), 5);
  EXPECT_EQ(MainMenuGame::WhichLevelLoad.get(), 3);
  frames(2);
  EXPECT_EQ(loads(since), 1);
  EXPECT_EQ(gp().currentLevelIndex, 3);
  // Both events carry 5 although index 3 is played. That fits the SaveLevelValue just written, 4,
  // plus one.
  EXPECT_EQ(analytics(since), (std::vector<std::string>{"progression start GamePlay Level 5",
                                                        "design LevelStart:levelNumber:5"}));
}

TEST_F(GameplayNavigation, RestartsFromPauseGameOverAndTheLastLevelWriteNothing) {
  for (auto op : {&GamePlay::RestartForPausedAndLevelFailed, &GamePlay::RestartLastLevelFunc}) {
    // Reset on each pass to values that a save would change: by the rule of Restart, index 2 would
    // store 3 and 4.
    engine().prefs().set_int("SaveLevelValue", 2);
    engine().prefs().set_int("UnlockLevelValue", 3);
    fail_level(2);
    const auto since = mark();
    (gp().*op)();
    EXPECT_EQ(engine::Time::time_scale(), 1.0f);
    frames(1);
    EXPECT_EQ(loads(since), 1) << "the level reloads at the end of the frame";
    EXPECT_EQ(engine().prefs().get_int("SaveLevelValue"), 2);
    EXPECT_EQ(engine().prefs().get_int("UnlockLevelValue"), 3);
    // The first frame ended with the reload; this one is the new controller's first and makes gp()
    // refer to it.
    frames(1);
    EXPECT_EQ(gp().currentLevelIndex, 2);
  }
  // From the pause panel, while game time is frozen.
  start_level(5);
  gp().hud.PausePanel->set_active(true);
  // With game time frozen, a restart that waited in scaled seconds would never happen, so two
  // frames must be enough.
  gp().TimeScale(true);
  const auto since = mark();
  gp().RestartForPausedAndLevelFailed();
  frames(2);
  EXPECT_EQ(loads(since), 1);
  EXPECT_EQ(engine::Time::time_scale(), 1.0f);
  EXPECT_EQ(gp().currentLevelIndex, 5);
}

// The completion screen leaves the time scale at 0 and this way out does not touch it, unlike
// Restart and NextButtonMain, which set it to 1.
TEST_F(GameplayNavigation, LastLevelMainMenuLoadsTheMenuAtOnceLeavingTheTimeScale) {
  complete_level(9);
  const auto since = mark();
  gp().MainMenuLastLevelFunc();
  frames(1);
  EXPECT_EQ(loads(since), 1);
  EXPECT_EQ(engine().active_scene_name(), "MainMenu");
  EXPECT_EQ(engine::Time::time_scale(), 0.0f);
}

TEST_F(GameplayNavigation, WayBackToTheMenuOnlineShowsTheAdPictureAndTakesFourSeconds) {
  start_level(2);
  run_until(0.2);
  gp().hud.PausePanel->set_active(true);
  gp().TimeScale(true);
  const auto since = mark();
  gp().GameplayToMainMenu();
  // Read before any frame is stepped, so the event must be sent by the call itself.
  EXPECT_EQ(analytics(since),
            (std::vector<std::string>{"design Gameplay:MoveToMainMenuFromGameplay:1"}));
  EXPECT_EQ(audio_ops("ButtonHitSound", "play", since), 1);
  EXPECT_TRUE(gp().isInternetAvailable);
  EXPECT_TRUE(active(gp().hud.LoadingAdImage));
  EXPECT_FALSE(active(gp().hud.LoadingImage));
  EXPECT_TRUE(active(gp().hud.LoadingScreenPanel));
  EXPECT_FALSE(active(gp().hud.PausePanel));
  // The four-second wait below is counted in game time and would not move if the pause still held
  // it at 0.
  EXPECT_EQ(engine::Time::time_scale(), 1.0f);
  const double t = since_start();
  run_until(t + 3.95);
  EXPECT_EQ(loads(since), 0);
  run_until(t + 4.05);
  EXPECT_EQ(engine().active_scene_name(), "MainMenu");
  // The preference was never set in this test, so 0 is the default and shows that nothing was
  // written.
  EXPECT_EQ(engine().prefs().get_int("SaveLevelValue"), 0) << "no progress on the way to the menu";
}

TEST_F(GameplayNavigation, WayBackToTheMenuOfflineShowsThePlainPictureAndTakesTwoSeconds) {
  engine().prefs().set_int("Sound", 1);
  complete_level(2);
  // The connection goes after the level is complete and before the button is pressed, so the
  // button has to look at its state at that moment.
  engine().set_reachability(engine::Reachability::NotReachable);
  const auto since = mark();
  gp().MainMenuButtonHit();
  EXPECT_TRUE(analytics(since).empty());
  EXPECT_EQ(audio_ops("ButtonHitSound", "play", since), 0) << "sound is off";
  EXPECT_FALSE(gp().isInternetAvailable);
  EXPECT_TRUE(active(gp().hud.LoadingImage));
  EXPECT_FALSE(active(gp().hud.LoadingAdImage));
  EXPECT_FALSE(active(gp().outcome.LevelComplete));
  const double t = since_start();
  // 1.95 s and 2.05 s enclose the two-second wait, half of the one with the ad picture.
  run_until(t + 1.95);
  EXPECT_EQ(loads(since), 0);
  run_until(t + 2.05);
  EXPECT_EQ(engine().active_scene_name(), "MainMenu");
}

// With "Sound" at 0 the click plays and the listener runs on after resuming. With 1 there is no
// click and the listener stays paused, which would silence the music too if its source did not
// ignore that pause.
TEST_F(GameplayNavigation, PauseAndResumeSendTheirEventsAndRestoreTheSoundSettings) {
  struct Case {
    int sound;
    bool click_played;
    bool listener_paused;
  };
  for (const Case& c : {Case{0, true, false}, Case{1, false, true}}) {
    SCOPED_TRACE(c.sound);
    engine().prefs().set_int("Sound", c.sound);
    engine().prefs().set_int("Music", 0);
    start_level(3);
    run_until(1.5);
    const auto since = mark();
    gp().PauseButtonHit();
    gp().AnalyONPauseButton();
    // Pausing mutes the music; resuming must lift the mute again because "Music" is 0, meaning on.
    EXPECT_TRUE(gp().audio.GamePlaySound->mute);
    gp().ResumeButtonHit();
    gp().AnalyticsOnResumeButton();
    EXPECT_EQ(analytics(since),
              (std::vector<std::string>{"design Gameplay:Paused:1", "design Gameplay:Resume:1"}));
    EXPECT_FALSE(gp().audio.GamePlaySound->mute) << "music is on";
    EXPECT_EQ(audio_ops("ButtonHitSound", "play", since), c.click_played ? 1 : 0);
    EXPECT_EQ(engine::Listener::paused(), c.listener_paused);
    EXPECT_EQ(gp().audio.GamePlaySound->ignoreListenerPause, c.sound == 1)
        << "with effects off the music plays on";
    EXPECT_EQ(engine::Time::time_scale(), 1.0f) << "pause and resume leave the time scale alone";
  }
}

TEST_F(GameplayNavigation, QuitDuringGameplaySendsItsEvent) {
  start_level(3);
  const auto since = mark();
  // No frame follows, so the event has to go out during quit() itself.
  engine().quit();
  EXPECT_EQ(analytics(since), (std::vector<std::string>{"design Gameplay:QuitGame:1"}));
}

// The steps share one controller and listener, and each starts from the state the one before it
// left, so their order matters.
TEST_F(GameplayNavigation, AudioOperations) {
  start_level(3);
  run_until(1.5);
  GamePlay& g = gp();
  engine::Listener::set_paused(true);
  g.TapSound();
  EXPECT_TRUE(g.audio.ButtonHitSound->ignoreListenerPause);
  EXPECT_TRUE(g.audio.ButtonHitSound->audible()) << "heard while the listener is paused";
  // Stopped by hand so that the next check speaks for the second tap, made with effects off, and
  // not for the first.
  g.audio.ButtonHitSound->Stop();
  engine().prefs().set_int("Sound", 1);
  g.TapSound();
  EXPECT_FALSE(g.audio.ButtonHitSound->isPlaying());

  // The listener is still paused from the first step, so passing false makes a real change here.
  g.AudioListenerController(false);
  EXPECT_FALSE(engine::Listener::paused());
  g.AudioListenerController(true);
  EXPECT_TRUE(engine::Listener::paused());

  g.MusicOff();
  EXPECT_FALSE(g.audio.GamePlaySound->isPlaying());
  g.MusicOn();
  EXPECT_TRUE(g.audio.GamePlaySound->isPlaying());
  // Stops the music again, so that finding it playing afterwards is the work of
  // GameplaySound_Func.
  g.MusicOff();
  g.GameplaySound_Func();
  EXPECT_TRUE(g.audio.GamePlaySound->isPlaying());

  // This object is never handed to the controller, so EngineSound can reach its source only by
  // looking it up in the scene. It carries the tag "Body" for that.
  engine::SceneObject& body = engine().create_object("Scooter Body");
  body.set_tag("Body");
  auto* engine_sound = body.add_component<engine::AudioSource>();
  g.EngineSound();
  EXPECT_TRUE(engine_sound->isPlaying());
}

}  // namespace

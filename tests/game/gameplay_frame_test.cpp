// The controller's per-frame step (objectives, spray, lives, last-level layout), the level
// clock, the waypoint markers and the small HUD components.
#include <gtest/gtest.h>

#include <functional>

#include "game/gameplay/CurrentLevelDetection.hpp"
#include "game/gameplay/GamePlay.hpp"
#include "game/gameplay/PlayerEvents.hpp"
#include "game/gameplay/Task_Bar_Handler.hpp"
#include "game/gameplay/TimerGame.hpp"
#include "game/gameplay/TimerSoundStopper.hpp"
#include "game/gameplay/text_formats.hpp"
#include "platform/engine/core/runtime.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace {

using gameplay_test::GameplayTest;

// Adds a short run-in and a count of completions, read from the log line that a completion writes.
class GameplayFrame : public GameplayTest {
 protected:
  // Steps 0.2 s past the first frame before the test acts.
  void play(int index) {
    start_level(index);
    run_until(0.2);
  }
  // Counts over everything logged in the test, not since the last load. A test that starts several
  // levels has to compare with a count taken earlier.
  int completions() const {
    int n = 0;
    for (auto& l : log_lines()) n += l == "How Much Time Level Complete";
    return n;
  }
};

// Indices count from 0, so index 4 is the level whose pieces are listed in Garbage_Level5.
TEST_F(GameplayFrame, GarbageObjectiveCompletesLevelFourOnceOnTheFrameTheLastPieceGoes) {
  play(4);
  auto& garbage = gp().levelObjects.Garbage_Level5;
  // Eight of the nine pieces go, and the one left must hold the completion back.
  for (std::size_t i = 0; i < 8; ++i) garbage[i]->set_active(false);
  frames(5);
  EXPECT_EQ(completions(), 0);
  garbage[8]->set_active(false);
  frames(1);
  EXPECT_EQ(completions(), 1);
  // The pieces stay off through these frames, so the objective remains met the whole time. Without
  // the guard, each frame could complete the level again.
  frames(300);
  EXPECT_EQ(completions(), 1) << "the guard set by the completion keeps it at one";
  EXPECT_TRUE(active(gp().outcome.LevelComplete));
}

// Index 9 is the level whose container holds the fires. Four out of five must not be enough.
TEST_F(GameplayFrame, FiresObjectiveCompletesLevelNineOnce) {
  play(9);
  for (auto* fire : {&gp().levelObjects.Fire1, &gp().levelObjects.Fire2, &gp().levelObjects.Fire3,
                     &gp().levelObjects.Fire4})
    (*fire)->set_active(false);
  frames(5);
  EXPECT_EQ(completions(), 0);
  gp().levelObjects.Fire5->set_active(false);
  frames(1);
  EXPECT_EQ(completions(), 1);
  frames(300);
  EXPECT_EQ(completions(), 1);
}

TEST_F(GameplayFrame, ObjectivesOfOtherLevelsChangeNothingElsewhere) {
  // At index 3 both the garbage (container 4) and the fires (container 9) are off.
  play(3);
  // An inactive container makes its children inactive in the hierarchy, so both objectives look
  // met here from the start. The level index has to be what keeps them from completing.
  frames(200);
  EXPECT_EQ(completions(), 0);
  EXPECT_FALSE(active(gp().outcome.LevelComplete));
}

// The list is cut before the first frame, so the controller never sees nine pieces. The check must
// neither read past the end of the list nor take four missing pieces for a finished job.
TEST_F(GameplayFrame, AShortGarbageListIsReportedOnceAndNeverCompletes) {
  customize_ = [](engine::Engine& e) {
    gameplay_test::built_gameplay(e).levelObjects.Garbage_Level5.resize(4);
  };
  play(4);
  frames(100);
  EXPECT_EQ(completions(), 0);
  // The step runs on each of the 100 frames, yet the message may appear once.
  int reports = 0;
  for (auto& l : log_lines())
    reports += l ==
               "GamePlay.Garbage_Level5 holds 4 pieces; the garbage check needs nine "
               "and is skipped";
  EXPECT_EQ(reports, 1);
}

// One mark serves the whole test, so the play count of 1 at the end also covers the later attempts
// with Use and with no extinguisher drawn.
TEST_F(GameplayFrame, SprayShowsWhileFireIsHeldWithTheExtinguisherAndItsSoundStartsOnce) {
  play(3);
  gp().levelObjects.Fire_Extinghser->set_active(true);
  const auto since = mark();
  // Held for 30 frames: the smoke stays on, but the sound must be started on the first of them and
  // not again.
  input::TouchInput::set_axis("Fire", 1.0f);
  frames(30);
  EXPECT_TRUE(active(gp().levelObjects.Smoke_Fire_Extinghser));
  EXPECT_EQ(audio_ops("BottleSprayUp", "play", since), 1);
  EXPECT_TRUE(gp().audio.BottleSprayUp->isPlaying());
  input::TouchInput::set_axis("Fire", 0.5f);  // not exactly 1: released
  frames(1);
  EXPECT_FALSE(active(gp().levelObjects.Smoke_Fire_Extinghser));
  EXPECT_FALSE(gp().audio.BottleSprayUp->isPlaying());
  EXPECT_EQ(audio_ops("BottleSprayUp", "stop", since), 1);
  // Use is for doors and switches: it does not work the extinguisher.
  input::TouchInput::set_axis("Fire", 0.0f);
  input::TouchInput::set_axis("Use", 1.0f);
  frames(3);
  EXPECT_FALSE(active(gp().levelObjects.Smoke_Fire_Extinghser));
  input::TouchInput::set_axis("Use", 0.0f);
  // Fire held with another item drawn: no spray.
  gp().levelObjects.Fire_Extinghser->set_active(false);
  // The axis is at the value that sprayed before, so the extinguisher being switched off is all
  // that prevents it.
  input::TouchInput::set_axis("Fire", 1.0f);
  frames(5);
  EXPECT_FALSE(active(gp().levelObjects.Smoke_Fire_Extinghser));
  EXPECT_EQ(audio_ops("BottleSprayUp", "play", since), 1);
}

// A stored "Sound" of 1 means effects are off; 0 means they are on.
TEST_F(GameplayFrame, WithSoundOffTheSprayShowsButItsSoundIsNeitherStartedNorStopped) {
  engine().prefs().set_int("Sound", 1);
  play(3);
  gp().levelObjects.Fire_Extinghser->set_active(true);
  // Started before the mark, so this play is not counted. It gives the release something it could
  // stop, which a stop event would reveal.
  gp().audio.BottleSprayUp->Play();  // a sound some earlier step left playing
  const auto since = mark();
  input::TouchInput::set_axis("Fire", 1.0f);
  frames(3);
  EXPECT_TRUE(active(gp().levelObjects.Smoke_Fire_Extinghser));
  input::TouchInput::set_axis("Fire", 0.0f);
  frames(3);
  EXPECT_FALSE(active(gp().levelObjects.Smoke_Fire_Extinghser));
  // Neither count can be negative, so a sum of 0 means no start and no stop.
  EXPECT_EQ(audio_ops("BottleSprayUp", "play", since) + audio_ops("BottleSprayUp", "stop", since),
            0);
}

// The text is rewritten from Lives by the per-frame step, so a change shows after one frame
// without any call.
TEST_F(GameplayFrame, LivesTextFollowsLivesOnTheNextFrame) {
  play(3);
  EXPECT_EQ(text(gp().outcome.LivesText), "3");
  gp().outcome.Lives = 0;
  frames(1);
  EXPECT_EQ(text(gp().outcome.LivesText), "0");
  gp().outcome.Lives = 12;
  engine::Time::set_time_scale(0.0f);
  frames(1);
  EXPECT_EQ(text(gp().outcome.LivesText), "12") << "the step runs whatever the time scale";
}

// TimeScale(true) freezes game time and TimeScale(false) sets the scale back to 1.
TEST_F(GameplayFrame, TimeScaleOperationsAndTheControlCanvasHiddenForOneRealSecond) {
  play(3);
  gp().TimeScale(true);
  EXPECT_EQ(engine::Time::time_scale(), 0.0f);
  const double frozen = engine().time();
  frames(10);
  EXPECT_EQ(engine().time(), frozen);
  gp().TimeScale(false);
  EXPECT_EQ(engine::Time::time_scale(), 1.0f);
  gp().SettingTimeScale(0.25f);
  EXPECT_EQ(engine::Time::time_scale(), 0.25f);
  // Frozen before the controls are hidden, so a wait counted in game time would never end and the
  // canvas would stay away.
  gp().TimeScale(true);
  gp().ControlsDeactivate();
  EXPECT_FALSE(active(gp().hud.ControlsCanvas));
  // At 60 frames a second, 55 frames are about 0.92 s and the 10 that follow bring it to about
  // 1.08 s, on either side of the one-second wait.
  frames(55);
  EXPECT_FALSE(active(gp().hud.ControlsCanvas));
  frames(10);
  EXPECT_TRUE(active(gp().hud.ControlsCanvas)) << "a real-time wait runs while game time is frozen";
  engine::Listener::set_volume(0.0f);
  gp().BackToGameplay();
  EXPECT_EQ(engine::Listener::volume(), 1.0f);
}

// Puts a TimerGame and its text on the fixture's Timer object, so that the level clock runs in
// these tests.
class TimedLevel : public GameplayFrame {
 protected:
  TimedLevel() {
    customize_ = [](engine::Engine& e) {
      GamePlay& g = gameplay_test::built_gameplay(e);
      auto* timer = g.outcome.Timer->add_component<TimerGame>();
      timer->TimeValue = g.outcome.Timer->add_component<engine::Text>();
    };
  }
  TimerGame& timer() { return *TimerGame::Instance.get(); }
};

// The clock loses 1/60 s on the first frame, leaving about 59.98, and whole seconds are shown
// rounded down: "00:59". One second later about 58.98 is left, shown as "00:58".
TEST_F(TimedLevel, ClockShowsTheRemainingTimeAndStandsStillWhileFrozen) {
  start_level(4);
  EXPECT_EQ(timer().TimeValue->text, "00:59") << "60 s minus the first frame";
  run_until(1.0);
  EXPECT_EQ(timer().TimeValue->text, "00:58");
  gp().TimeScale(true);
  // Compared for exact equality after 120 frames, so not even a tiny step may be taken while the
  // time scale is 0.
  const float left = timer().currentTimeLeft;
  frames(120);
  EXPECT_EQ(timer().currentTimeLeft, left);
  EXPECT_EQ(timer().TimeValue->text, "00:58");
}

// The first frame already used 1/60 s of the 60, so the clock runs out about 59.98 s after it. The
// checks at 59.5 and 60.1 lie on either side.
TEST_F(TimedLevel, ExpiryStopsAtZeroStartsTheHintAnimationAndMarksTheTimeOut) {
  start_level(4);
  auto* hint = gp().hud.Hint_UI->get_component<engine::Animation>();
  run_until(59.5);
  EXPECT_FALSE(timer().LevelFailedCheck);
  EXPECT_FALSE(hint->enabled());
  run_until(60.1);
  EXPECT_TRUE(timer().LevelFailedCheck);
  EXPECT_EQ(timer().currentTimeLeft, 0.0f);
  EXPECT_EQ(timer().TimeValue->text, "00:00");
  EXPECT_TRUE(hint->enabled());
  // Switched off by hand to show that expiry enables the animation again on the next frame, not
  // just once.
  hint->set_enabled(false);
  frames(1);
  EXPECT_TRUE(hint->enabled()) << "enabled again on every frame after expiry";
  EXPECT_FALSE(logged("Level Failed Called By Function")) << "the clock itself fails nothing";
}

// The steps build on one another within one level. The second undoes the first, so in the third
// the controls are back and the loading panel alone holds the clock.
TEST_F(TimedLevel, TheClockWaitsWhileTheControlsAreAwayAndOnTheLoadingScreen) {
  start_level(4);
  run_until(1.0);
  struct Step {
    const char* what;
    std::function<void(GamePlay&)> set;
    bool counts;
  } steps[] = {
      {"a cutscene takes the controls", [](GamePlay& g) { g.ControlsActive(false); }, false},
      {"the controls are back", [](GamePlay& g) { g.ControlsActive(true); }, true},
      {"the loading screen over the level",
       [](GamePlay& g) { engine::set_active(g.hud.LoadingScreenPanel, true); }, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.set(gp());
    const float before = timer().currentTimeLeft;
    frames(60);
    if (s.counts) {
      // 60 frames are one second; the tolerance of 0.02 is a little more than one frame.
      EXPECT_NEAR(timer().currentTimeLeft, before - 1.0f, 0.02f);
    } else {
      EXPECT_EQ(timer().currentTimeLeft, before);
    }
  }
}

// Fractions are dropped, not rounded: 59.99 gives "00:59". Minutes are not limited to two digits
// or carried into hours: 6000 s are 100 full minutes, "100:00".
TEST(ClockText, FormatsMinutesAndSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  for (const Case& c :
       {Case{60.0f, "01:00"}, Case{200.0f, "03:20"}, Case{9.5f, "00:09"}, Case{59.99f, "00:59"},
        Case{0.0f, "00:00"}, Case{3599.0f, "59:59"}, Case{6000.0f, "100:00"}})
    EXPECT_EQ(gameplay::clock_text(c.seconds), c.text) << c.seconds;
}

// Creates tagged trigger boxes and moves the player into them, so entering goes through the
// engine's physics.
class Waypoints : public GameplayFrame {
 protected:
  // Placed at (50, 0, 50), well off the line z = 5 on which the level spawn markers stand, so the
  // player does not start inside it.
  engine::SceneObject& marker(const std::string& tag) {
    engine::SceneObject& m = engine().create_object("marker " + tag);
    m.set_tag(tag);
    auto* box = m.add_component<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    m.transform().set_position({50, 0, 50});
    return m;
  }
  // Moves the rig there at once; the three frames give the physics time to notice the overlap and
  // the controller time to react.
  void walk_into(engine::SceneObject& m) {
    gp().allCar[0]->transform().set_position(m.transform().position());
    frames(3);
  }
};

// A marker either completes the level, opens the mini game or does nothing, and it is used up only
// when it did something.
TEST_F(Waypoints, EachTagDoesWhatItsRowSays) {
  struct Case {
    const char* tag;
    bool completes;
    bool mini_game;
  };
  for (const Case& c : {Case{"Level1WayPoint1", true, false}, Case{"Level2WayPoint1", true, false},
                        Case{"Level6WayPoint1", false, true}, Case{"WayPoint", false, false}}) {
    SCOPED_TRACE(c.tag);
    // Each case loads the level anew, so the cutscene opened by one tag cannot be seen in the next
    // case.
    play(12);  // no opening in the way
    // The log keeps the completions of earlier cases, so only the difference counts.
    const int before = completions();
    engine::SceneObject& m = marker(c.tag);
    walk_into(m);
    EXPECT_EQ(completions() - before, c.completes ? 1 : 0);
    EXPECT_EQ(active(gp().story.SittingOnPC_CutScene), c.mini_game);
    EXPECT_EQ(m.active_self(), !(c.completes || c.mini_game)) << "a used marker is switched off";
    // Leaving and entering again: a used marker is gone.
    gp().allCar[0]->transform().set_position({0, 0, -50});
    // Lets the player's absence register before the second visit, so that walking back in is a new
    // entry.
    frames(3);
    m.transform().set_position(m.transform().position());
    walk_into(m);
    EXPECT_EQ(completions() - before, c.completes ? 1 : 0);
  }
}

// Index 3 is an ordinary level, 19 the last one with a picture and 20 one beyond. All 21 pictures
// exist, so at 20 nothing shows because of the rule, not because the list has ended.
TEST_F(GameplayFrame, CurrentLevelDetectionShowsThePictureOfTheLevel) {
  for (int index : {3, 19, 20}) {
    SCOPED_TRACE(index);
    std::vector<engine::ObjectRef>* pictures = nullptr;
    // Captures pictures by reference and runs inside start_level below, while that variable is
    // still in scope. Each pass replaces it before loading again.
    customize_ = [&](engine::Engine& e) {
      engine::SceneObject& holder = e.create_object("LevelPictures");
      auto* detection = holder.add_component<CurrentLevelDetection>();
      // The component is not told about this text. It has to find it among its children, which the
      // last check of the loop confirms.
      e.create_object("LevelPictureNumber", &holder).add_component<engine::Text>();
      for (int i = 0; i < 21; ++i) {
        engine::SceneObject& p = e.create_object("LevelImages[" + std::to_string(i) + "]", &holder);
        p.set_active(false);
        detection->LevelImages.push_back(p.handle());
      }
      pictures = &detection->LevelImages;
    };
    start_level(index);
    frames(1);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(active((*pictures)[i]), i == index && index <= 19) << i;
    auto* detection = find("LevelPictures").get_component<CurrentLevelDetection>();
    EXPECT_EQ(detection->LevelNumber.get(),
              find("LevelPictureNumber").get_component<engine::Text>());
  }
}

TEST_F(GameplayFrame, SoundStopperSilencesTheListenerWhileActive) {
  play(3);
  engine::SceneObject& stopper = engine().create_object("Stopper");
  stopper.add_component<TimerSoundStopper>();
  frames(2);
  EXPECT_EQ(engine::Listener::volume(), 0.0f);
  // Switched off before the volume is restored, so that nothing silences the listener again during
  // the next two frames.
  stopper.set_active(false);
  gp().BackToGameplay();
  frames(2);
  EXPECT_EQ(engine::Listener::volume(), 1.0f);
}

TEST_F(GameplayFrame, TaskBarPlaysItsFadeOnItsFirstFrame) {
  play(3);
  engine::SceneObject& bar = engine().create_object("TaskBar");
  auto* animation = bar.add_component<engine::Animation>();
  // The clip must not start by itself, or the check would pass without the handler doing anything.
  animation->playAutomatically = false;
  animation->clips.push_back({"Task_Bar_Fade", 1.0f, false, {}, {}, ""});
  bar.add_component<Task_Bar_Handler>();
  frames(1);
  EXPECT_EQ(Task_Bar_Handler::Instance.get().get(), bar.get_component<Task_Bar_Handler>());
  EXPECT_EQ(animation->playing_clip(), "Task_Bar_Fade");
}

}  // namespace

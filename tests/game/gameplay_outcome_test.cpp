// Level outcome: the two entry points and the routine 2 s later, the coin count-up and its text
// format, double coins, revive, the notices, the respawn and the last level's screens.
#include <gtest/gtest.h>

#include <limits>

#include "game/gameplay/GamePlay.hpp"
#include "game/gameplay/TimerGame.hpp"
#include "game/gameplay/text_formats.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace {

using gameplay_test::GameplayTest;

// Drives the outcome entry points of a running level, then steps frames past the delay before the
// result screen. The tests work on stored preferences, so a loop over several cases sets back the
// values it checks before the next case starts.
class GameplayOutcome : public GameplayTest {
 protected:
  // A level in play: index 3 has no opening, so the controls are up at once.
  void play(int index = 3) {
    start_level(index);
    // The level's set-up places the player 0.1 s after the start, so 0.2 s leaves a finished start
    // behind before a test calls an outcome.
    run_until(0.2);
  }
  // Calls an entry point and runs until the routine it started has acted.
  void finish(void (GamePlay::*entry)()) {
    (gp().*entry)();
    // The delay of two seconds is 120 frames at 60 frames a second; one more frame lets the
    // routine act. Fewer frames would check the screens before they open.
    frames(121);
  }
  // The texts the coin display showed, one per change, from now for `n` frames.
  std::vector<std::string> coin_texts(int n) {
    // Records changes, not frames: a text that stands for ten frames is listed once. A text that
    // came and went inside one frame would not be seen, since the display is read after whole
    // frames.
    std::vector<std::string> seen;
    const std::string before = text(gp().outcome.LevelCompleteCoinsText);
    for (int i = 0; i < n; ++i) {
      frames(1);
      std::string t = text(gp().outcome.LevelCompleteCoinsText);
      // The first comparison is with the text found at the call, later ones with the last recorded
      // text. A recount that starts while "+100" is shown therefore lists "+00" as its first
      // change.
      if (t != (seen.empty() ? before : seen.back())) seen.push_back(t);
    }
    return seen;
  }
  // Builds the expected count-up: counting(100, 2) gives "+00", "+02" and so on to "+98", then
  // "+100", 51 texts in all. The step must be above zero, or the loop would not end for a positive
  // amount.
  static std::vector<std::string> counting(int to, int step) {
    std::vector<std::string> out;
    // The loop stops short of the target, which is added once afterwards. With 1234 and 24 the
    // last loop value is 1224 and the final text "+1,234", so a step that does not divide the
    // amount neither passes it nor repeats it.
    for (int shown = 0; shown < to; shown += step)
      out.push_back("+" + gameplay::grouped_amount(shown));
    out.push_back("+" + gameplay::grouped_amount(to));
    return out;
  }
};

TEST_F(GameplayOutcome, CompletionOpensTheCompleteScreenTwoSecondsLaterAndCreditsTheCoins) {
  // The stored level is 3 and the events name Level 4, because the saved value plus one is
  // reported. The 7 coins make the credit visible as an addition: 7 + 100 = 107.
  engine().prefs().set_int("SaveLevelValue", 3);
  engine().prefs().set_int("Coins", 7);
  play();
  const auto since = mark();
  gp().LevelCompleteAction();
  EXPECT_TRUE(logged("How Much Time Level Complete"));
  EXPECT_FALSE(active(gp().hud.PauseButton)) << "controls hide at once";
  EXPECT_FALSE(active(gp().hud.FadeCanvasGroup->object().handle()));
  EXPECT_TRUE(gp().levelObjects.isLevel5Complete);
  EXPECT_TRUE(gp().levelObjects.isLevel10Needed);
  // The two checks stand at 1.95 s and about 2.05 s after the call, so they bracket the opening of
  // the screen closely while leaving a few frames of tolerance on both sides.
  run_until(since_start() + 1.95);
  EXPECT_FALSE(active(gp().outcome.LevelComplete));
  EXPECT_EQ(engine::Time::time_scale(), 1.0f) << "game time runs while the outcome is pending";
  run_until(since_start() + 0.1);
  EXPECT_TRUE(active(gp().outcome.LevelComplete));
  EXPECT_FALSE(gp().outcome.isComplete);
  EXPECT_EQ(engine::Time::time_scale(), 0.0f);
  EXPECT_TRUE(engine::Listener::paused());
  EXPECT_FALSE(active(gp().outcome.TimerUI));
  EXPECT_EQ(engine().prefs().get_int("Coins"), 107);
  EXPECT_EQ(engine().prefs().get_int("Level_Number"), 1);
  EXPECT_EQ(analytics(since), (std::vector<std::string>{"progression complete GamePlay Level 4",
                                                        "design LevelComplete:levelNumber:4"}));
  // Two rate events follow a completion, and their order matters: the first has the operation
  // "count", the second a different one. The size is asserted first because both elements are then
  // read by index.
  auto rate = events("rate", since);
  ASSERT_EQ(rate.size(), 2u);
  EXPECT_EQ(rate[0].data.value("op", ""), "count");
  EXPECT_NE(rate[1].data.value("op", ""), "count");
}

TEST_F(GameplayOutcome, FailureOpensTheGameOverScreenTwoSecondsLater) {
  engine().prefs().set_int("SaveLevelValue", 5);
  play();
  const auto since = mark();
  gp().LevelFailedAction();
  // The failure text is up at once, before the delay, whereas the game-over screen appears only
  // after the 121 frames below.
  EXPECT_TRUE(active(gp().outcome.LevelFailedText));
  EXPECT_FALSE(active(gp().outcome.TimerOverText));
  EXPECT_TRUE(logged("Level Failed Called By Function"));
  frames(121);
  EXPECT_TRUE(logged("Level Failed Called From Gameplay Script"));
  EXPECT_TRUE(active(gp().outcome.GameOver));
  EXPECT_FALSE(active(gp().outcome.LevelComplete));
  EXPECT_FALSE(gp().outcome.isGameOver);
  EXPECT_EQ(engine::Time::time_scale(), 0.0f);
  EXPECT_TRUE(engine::Listener::paused());
  EXPECT_TRUE(gp().audio.GameOverFailed->audible())
      << "the failure sound ignores the paused listener";
  EXPECT_EQ(analytics(since), (std::vector<std::string>{"progression fail GamePlay Level 6",
                                                        "design LevelFail:levelNumber:6"}));
  // Completed levels are what Level_Number counts, so a failure leaves it at zero.
  EXPECT_EQ(engine().prefs().get_int("Level_Number"), 0);
}

// Calls one outcome and, a second later, the opposite one. The later call must replace the pending
// routine: if both ran, both screens would open, and two pairs of events would be sent instead of
// one.
TEST_F(GameplayOutcome, OnlyTheOutcomeCalledLastWithinTwoSecondsIsShown) {
  struct Case {
    void (GamePlay::*first)();
    void (GamePlay::*second)();
    bool complete_shown;
  };
  for (const Case& c : {Case{&GamePlay::LevelCompleteAction, &GamePlay::LevelFailedAction, false},
                        Case{&GamePlay::LevelFailedAction, &GamePlay::LevelCompleteAction, true}}) {
    SCOPED_TRACE(c.complete_shown);
    // Preferences outlast a level start, so without these two resets the second case would begin
    // from what the first one stored.
    engine().prefs().set_int("Level_Number", 0);
    engine().prefs().set_int("Coins", 0);
    play();
    const auto since = mark();
    (gp().*c.first)();
    run_until(since_start() + 1.0);
    (gp().*c.second)();
    // 200 frames are about 3.3 s, well past the second call's two seconds, so a first routine that
    // was still alive would have shown itself as well.
    frames(200);
    EXPECT_EQ(active(gp().outcome.LevelComplete), c.complete_shown);
    EXPECT_EQ(active(gp().outcome.GameOver), !c.complete_shown);
    EXPECT_EQ(engine().prefs().get_int("Level_Number"), c.complete_shown ? 1 : 0);
    EXPECT_EQ(engine().prefs().get_int("Coins"), c.complete_shown ? 100 : 0);
    EXPECT_EQ(analytics(since).size(), 2u) << "one outcome event pair";
  }
}

// The second call comes after 30 frames, half a second into the first delay. A completion that ran
// twice would leave 200 coins and a level count of 2.
TEST_F(GameplayOutcome, TwoCompletionsShowOneScreenAndCreditOnce) {
  play();
  const auto since = mark();
  gp().LevelCompleteAction();
  frames(30);
  gp().LevelCompleteAction();
  frames(300);
  EXPECT_EQ(engine().prefs().get_int("Coins"), 100);
  EXPECT_EQ(engine().prefs().get_int("Level_Number"), 1);
  EXPECT_EQ(analytics(since).size(), 2u);
}

// The step is a fiftieth of the amount, rounded down: 100 gives 2, and 1234 gives 24. The amounts
// 0, 40 and 50 appear in a single step, with no count-up.
TEST_F(GameplayOutcome, CoinsCountUpInAboutFiftyFramesOnTheFrozenScreen) {
  struct Case {
    int coins;
    std::vector<std::string> shown;
  };
  for (const Case& c : {Case{40, {"+40"}}, Case{0, {"+00"}}, Case{50, {"+50"}},
                        Case{100, counting(100, 2)}, Case{1234, counting(1234, 24)}}) {
    SCOPED_TRACE(c.coins);
    // The reward is set on the built scene before the level starts. The lambda refers to the
    // loop's case by reference, so play() has to run within the same turn of the loop.
    customize_ = [&](engine::Engine& e) {
      gameplay_test::built_gameplay(e).outcome.Final_Coins = c.coins;
    };
    play();
    gp().LevelCompleteAction();
    run_until(since_start() + 2.0);
    ASSERT_TRUE(active(gp().outcome.LevelComplete));
    EXPECT_EQ(text(gp().outcome.LevelCompleteCoinsText), "") << "the count waits 0.1 real seconds";
    // 100 frames leave room for the wait of about 6 frames and for the longest sequence here, the
    // 53 texts of 1234.
    EXPECT_EQ(coin_texts(100), c.shown);
  }
}

// The level credits 100 on top of 10, and doubling credits the same 100 again, giving 210. The
// credit uses the amount before it is doubled: crediting the new 200 would end at 310.
TEST_F(GameplayOutcome, DoubleRewardCreditsTheCoinsAgainAndCountsToTheDoubledAmount) {
  engine().prefs().set_int("Coins", 10);
  play();
  gp().LevelCompleteAction();
  frames(200);
  ASSERT_EQ(text(gp().outcome.LevelCompleteCoinsText), "+100");
  gp().outcome.DoubleRewardConfirmationPopUp->set_active(true);
  gp().DoubleReward_Now();
  EXPECT_FALSE(active(gp().outcome.DoubleRewardConfirmationPopUp));
  EXPECT_FALSE(active(gp().outcome.DoubleCoins_Button));
  EXPECT_TRUE(active(gp().outcome.LevelComplete));
  EXPECT_EQ(gp().outcome.Final_Coins, 200);
  EXPECT_EQ(engine().prefs().get_int("Coins"), 210) << "twice the level's coins in all";
  // The display restarts from "+00" rather than going on from "+100", now in steps of 4, which is
  // a fiftieth of 200.
  EXPECT_EQ(coin_texts(100), counting(200, 4));
}

// Stored values near the 32-bit limits: a balance plus a level's reward, a doubled reward and the
// level counters stop at the largest value instead of wrapping into a debt.
TEST_F(GameplayOutcome, CoinsAndCountersNearTheLimitStopThereInsteadOfWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* name;
    int coins_before, reward;
    int coins_after_level, coins_after_double, final_after_double;
  } cases[] = {
      {"balance near the limit", kMax - 52, 100, kMax, kMax, 200},
      {"reward near the limit", 10, kMax - 5, kMax, kMax, kMax},
      {"ordinary", 10, 100, 110, 210, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine().prefs().set_int("Coins", c.coins_before);
    // The level counter starts at the limit in each row, so the completion's increment is checked
    // for stopping there too.
    engine().prefs().set_int("Level_Number", kMax);
    customize_ = [&](engine::Engine& e) {
      gameplay_test::built_gameplay(e).outcome.Final_Coins = c.reward;
    };
    play();
    gp().LevelCompleteAction();
    frames(200);
    EXPECT_EQ(engine().prefs().get_int("Coins"), c.coins_after_level);
    EXPECT_EQ(engine().prefs().get_int("Level_Number"), kMax);
    gp().DoubleReward_Now();
    EXPECT_EQ(engine().prefs().get_int("Coins"), c.coins_after_double);
    EXPECT_EQ(gp().outcome.Final_Coins, c.final_after_double);
    // A fiftieth of the limit is 42,949,672. Fifty such steps reach 2,147,483,600 and one more
    // would pass 2,147,483,647, so the last step is the one that could wrap.
    frames(120);  // the count-up reaches the doubled amount without passing the limit
    EXPECT_EQ(text(gp().outcome.LevelCompleteCoinsText),
              "+" + gameplay::grouped_amount(c.final_after_double));
  }
}

// Amounts are padded to two digits and grouped by thousands. A minus sign stands before the
// padding, so -5 becomes "-05". The flag of SetAnimationText chooses the prefix: true gives "+",
// false gives "Coins: ".
TEST_F(GameplayOutcome, CoinTextFormat) {
  struct Case {
    long long amount;
    const char* text;
  };
  for (const Case& c :
       {Case{0, "00"}, Case{5, "05"}, Case{40, "40"}, Case{999, "999"}, Case{1000, "1,000"},
        Case{1234, "1,234"}, Case{1234567, "1,234,567"}, Case{-5, "-05"}, Case{-1234, "-1,234"}})
    EXPECT_EQ(gameplay::grouped_amount(c.amount), c.text) << c.amount;
  play();
  gp().SetAnimationText(gp().outcome.LevelCompleteCoinsText, 1234, false);
  EXPECT_EQ(text(gp().outcome.LevelCompleteCoinsText), "Coins: 1,234");
  gp().SetAnimationText(gp().outcome.LevelCompleteCoinsText, 5, true);
  EXPECT_EQ(text(gp().outcome.LevelCompleteCoinsText), "+05");
}

// Vibrate is an inverted setting: 0 means on. A failure then vibrates twice and a completion once,
// while 1 and 2 both give none.
TEST_F(GameplayOutcome, VibrationsPerOutcomeAndSetting) {
  struct Case {
    int vibrate;
    bool fail;
    int count;
  };
  for (const Case& c : {Case{0, true, 2}, Case{0, false, 1}, Case{1, true, 0}, Case{1, false, 0},
                        Case{2, true, 0}}) {
    SCOPED_TRACE(std::to_string(c.vibrate) + (c.fail ? " fail" : " complete"));
    engine().prefs().set_int("Vibrate", c.vibrate);
    play();
    const auto since = mark();
    finish(c.fail ? &GamePlay::LevelFailedAction : &GamePlay::LevelCompleteAction);
    EXPECT_EQ(vibrations(since), c.count);
    // A missing "ms" value reads as 0 and fails the comparison, so an event without a duration
    // does not slip through.
    for (auto& v : events("vibrate", since)) EXPECT_EQ(v.data.value("ms", 0), 300);
  }
}

TEST_F(GameplayOutcome, WithSoundOffNoResultSoundIsHeard) {
  // Sound is inverted too: 0 is on and 1 is off. With 1 the failure sound is not even playing,
  // which is stricter than being inaudible.
  for (int sound : {0, 1}) {
    SCOPED_TRACE(sound);
    engine().prefs().set_int("Sound", sound);
    play();
    finish(&GamePlay::LevelCompleteAction);
    EXPECT_EQ(gp().audio.LevelCompleteSound->audible(), sound == 0);
    play();
    finish(&GamePlay::LevelFailedAction);
    EXPECT_EQ(gp().audio.GameOverFailed->audible(), sound == 0);
    EXPECT_EQ(gp().audio.GameOverFailed->isPlaying(), sound == 0);
  }
}

// Runs the clock out, fails the level and revives. After a time-out the revive gives time back and
// keeps the current vehicle, unlike the respawn that follows another failure.
TEST_F(GameplayOutcome, ReviveAfterTheTimeRanOutRestartsTheClockAt200Seconds) {
  customize_ = [](engine::Engine& e) {
    GamePlay& g = gameplay_test::built_gameplay(e);
    auto* timer = g.outcome.Timer->add_component<TimerGame>();
    timer->TimeValue = g.outcome.Timer->add_component<engine::Text>();
    // Starting with one life shows that the revive sets the lives to 3 instead of adding to them.
    g.outcome.Lives = 1;
  };
  play(4);
  run_until(60.5);
  TimerGame& timer = *TimerGame::Instance.get();
  ASSERT_TRUE(timer.LevelFailedCheck);
  EXPECT_EQ(timer.TimeValue->text, "00:00");
  EXPECT_TRUE(gp().hud.Hint_UI->get_component<engine::Animation>()->enabled());
  finish(&GamePlay::LevelFailedAction);
  ASSERT_TRUE(active(gp().outcome.GameOver));
  const auto since = mark();
  gp().Access();
  frames(59);
  EXPECT_TRUE(active(gp().outcome.GameOver)) << "the revive waits one real second";
  // Stops on the very frame in which the screen closes. Frames run past that point would already
  // take time off the clock, and the comparison with exactly 200 would fail.
  for (int i = 0; i < 3 && active(gp().outcome.GameOver); ++i) frames(1);
  EXPECT_FALSE(active(gp().outcome.GameOver));
  EXPECT_FLOAT_EQ(timer.currentTimeLeft, 200.0f);
  EXPECT_FALSE(timer.LevelFailedCheck);
  EXPECT_EQ(gp().outcome.Lives, 3);
  EXPECT_TRUE(active(gp().hud.PauseButton));
  EXPECT_TRUE(active(gp().hud.TouchControlPanel));
  EXPECT_TRUE(active(gp().outcome.TimerUI));
  EXPECT_TRUE(active(gp().outcome.LivesDisplay));
  EXPECT_EQ(engine::Time::time_scale(), 1.0f);
  EXPECT_TRUE(gp().hud.FadeCheck);
  EXPECT_FALSE(engine::Listener::paused()) << "sound on again after the revive";
  EXPECT_TRUE(logged("Watch Ads Function called"));
  EXPECT_EQ(analytics(since),
            (std::vector<std::string>{"design Gameplay:RewardGiven On LevelFailed:1"}));
  EXPECT_FALSE(gp().CurrentController.get() != gp().allCar[0].get())
      << "no respawn after a time-out";
  frames(1);
  // One frame takes about 0.017 s off 200, and the remaining 199.98 s is cut to whole seconds: 199
  // s is 3 minutes 19. An untouched 200 reads "03:20", as the next check shows.
  EXPECT_EQ(timer.TimeValue->text, "03:19");
  EXPECT_EQ(gameplay::clock_text(200.0f), "03:20");
  frames(1);
  EXPECT_EQ(text(gp().outcome.LivesText), "3");
}

// SaveBikeValue 1 selects the second entry of allCar, which the set-up adds. The copy must differ
// both from the previous controller and from that entry, and must stand at the last checkpoint.
TEST_F(GameplayOutcome, ReviveAfterAnyOtherFailureRespawnsAFreshCopyOfTheChosenVehicle) {
  customize_ = [](engine::Engine& e) {
    GamePlay& g = gameplay_test::built_gameplay(e);
    engine::SceneObject& second = e.create_object("allCar[1]");
    second.set_tag("Player");
    g.allCar.push_back(second.handle());
  };
  engine().prefs().set_int("SaveBikeValue", 1);
  play();
  finish(&GamePlay::LevelFailedAction);
  engine::SceneObject* previous = gp().CurrentController.get();
  gp().Access();
  // The revive waits 60 frames; five more let the respawn finish.
  frames(65);
  engine::SceneObject* copy = gp().CurrentController.get();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, previous);
  EXPECT_NE(copy, gp().allCar[1].get());
  EXPECT_EQ(copy->name(), "allCar[1](Clone)");
  EXPECT_EQ(copy->transform().position(),
            gp().levelObjects.LastCheckPointPosition->transform().position());
  EXPECT_TRUE(previous && !previous->pending_destroy()) << "the previous controller stays";
  EXPECT_FALSE(gp().outcome.DummyHolder);
  EXPECT_EQ(gp().outcome.Lives, 3);
}

TEST_F(GameplayOutcome, ReviveBringsAKilledPlayerBackToLife) {
  // A story level has no checkpoint, so the revive keeps the same rig: it must be alive again.
  customize_ = [](engine::Engine& e) {
    GamePlay& g = gameplay_test::built_gameplay(e);
    g.levelObjects.LastCheckPointPosition.reset();
    if (!g.allCar[0]->get_component<fpskit::FirstPersonPlayer>())
      g.allCar[0]->add_component<fpskit::FirstPersonPlayer>();
  };
  play();
  // The level start makes its spawn the respawn point; without one the same rig is revived.
  gp().levelObjects.LastCheckPointPosition.reset();
  auto* player = gp().CurrentController->get_component<fpskit::FirstPersonPlayer>();
  ASSERT_TRUE(player);
  // The damage is meant to exceed the hit points; the assertion after it makes sure that the
  // revive really starts from a dead player.
  player->ApplyDamage(1000.0f);
  ASSERT_TRUE(player->dead());
  finish(&GamePlay::LevelFailedAction);
  gp().Access();
  frames(65);
  EXPECT_FALSE(player->dead());
  EXPECT_EQ(player->hitPoints, player->maxHitPoints);
  EXPECT_EQ(gp().outcome.Lives, 3);
}

TEST_F(GameplayOutcome, NoInternetNoticeShowsForOneSecondOfGameTimeAndRequestsNothing) {
  play();
  engine().set_reachability(engine::Reachability::NotReachable);
  const auto since = mark();
  // The three offers share one notice, so each turn waits until it has gone. Otherwise the next
  // offer would find it already showing and prove nothing.
  for (auto op : {&GamePlay::Reward, &GamePlay::DoubleReward, &GamePlay::WatchAdForHealth}) {
    (gp().*op)();
    EXPECT_TRUE(active(gp().outcome.NoInternetConnection));
    run_until(since_start() + 0.95);
    EXPECT_TRUE(active(gp().outcome.NoInternetConnection));
    run_until(since_start() + 0.1);
    EXPECT_FALSE(active(gp().outcome.NoInternetConnection));
  }
  EXPECT_TRUE(events("ad", since).empty());
  EXPECT_FALSE(active(gp().outcome.NoAdAvailable));
  // On a result screen game time stands still, and so does the notice.
  finish(&GamePlay::LevelFailedAction);
  gp().Reward();
  // 180 frames are three seconds of real time, three times the notice's span, yet it stays because
  // its wait counts game time.
  frames(180);
  EXPECT_TRUE(active(gp().outcome.NoInternetConnection));
}

TEST_F(GameplayOutcome, WithoutAVideoTheOffersShowTheNoAdNotice) {
  play();
  finish(&GamePlay::LevelFailedAction);
  const auto since = mark();
  gp().Reward();  // no ad manager in this scene: no video
  EXPECT_TRUE(active(gp().outcome.NoAdAvailable));
  EXPECT_EQ(engine::Time::time_scale(), 1.0f) << "game time runs again behind the game-over screen";
  EXPECT_TRUE(active(gp().outcome.GameOver));
  EXPECT_EQ(analytics(since), (std::vector<std::string>{"design Gameplay:RewardFailed:1"}));

  play();
  finish(&GamePlay::LevelCompleteAction);
  // Switching the screen off by hand shows that DoubleReward brings it back when there is no
  // video, so the player is not left without a result screen.
  gp().outcome.LevelComplete->set_active(false);
  gp().DoubleReward();
  EXPECT_TRUE(active(gp().outcome.LevelComplete));
  EXPECT_TRUE(active(gp().outcome.NoAdAvailable));

  play();
  gp().outcome.DoYouReallyWannaWatchAd->set_active(true);
  gp().WatchAdForHealth();
  EXPECT_TRUE(active(gp().outcome.NoAdAvailable));
  // The question stays open after the failed offer; granting the health is what closes it and
  // shows the hint text.
  EXPECT_TRUE(active(gp().outcome.DoYouReallyWannaWatchAd));
  gp().GiveFullHealth();
  EXPECT_FALSE(active(gp().outcome.DoYouReallyWannaWatchAd));
  EXPECT_TRUE(active(gp().hud.HintTextDisplay));
}

TEST_F(GameplayOutcome, RewardButtonLocksForTwoRealSeconds) {
  play();
  finish(&GamePlay::LevelFailedAction);
  auto* button = gp().outcome.rewardButton->get_component<engine::Button>();
  gp().RewardButtonClick();
  EXPECT_FALSE(button->interactable);
  // 115 frames are about 1.92 s and ten more make 2.08 s, which brackets the two seconds. Game
  // time is frozen on this screen, so a wait in game time would not unlock the button.
  frames(115);
  EXPECT_FALSE(button->interactable);
  frames(10);
  EXPECT_TRUE(button->interactable);
}

TEST_F(GameplayOutcome, LastLevelScreensOfferNoNextLevel) {
  play(9);
  finish(&GamePlay::LevelFailedAction);
  // Both failure texts are now on. One frame later the time-over text is off again, so at the last
  // level it is corrected while frames run, not just when the screen opens.
  gp().outcome.TimerOverText->set_active(true);
  frames(1);
  EXPECT_TRUE(active(gp().outcome.LevelFailedText));
  EXPECT_FALSE(active(gp().outcome.TimerOverText));
  for (auto* off :
       {&gp().outcome.nextButtonGO, &gp().outcome.MainMenuSimple, &gp().outcome.RestartSimple})
    EXPECT_FALSE(active(*off));
  for (auto* on : {&gp().outcome.LastLevelMainMenu, &gp().outcome.RestartLastlevel})
    EXPECT_TRUE(active(*on));
  gp().EndLevel();
  EXPECT_FALSE(active(gp().outcome.LevelCompleteImage));
  EXPECT_TRUE(active(gp().outcome.WellDoneImage));

  play(3);
  gp().EndLevel();
  EXPECT_TRUE(active(gp().outcome.nextButtonGO)) << "EndLevel acts at the last level only";
  EXPECT_TRUE(active(gp().outcome.LevelCompleteImage));
  EXPECT_FALSE(active(gp().outcome.WellDoneImage));
}

TEST_F(GameplayOutcome, ResultSoundOperations) {
  play();
  gp().LevelComplete_Func();
  EXPECT_TRUE(gp().audio.LevelCompleteSound->isPlaying());
  gp().GameOver_Func();
  EXPECT_TRUE(gp().audio.GameOverFailed->isPlaying());
  // Reviving stops the failure sound, which would otherwise play on into the resumed level.
  gp().ReviveButtonHit();
  EXPECT_FALSE(gp().audio.GameOverFailed->isPlaying());
}

}  // namespace

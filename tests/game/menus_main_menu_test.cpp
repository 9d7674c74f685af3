// The main menu's start-up, consent screen, back key, settings switches, links and quit, on the
// shipped "MainMenu" scene with a fresh store.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/gameplay/GamePlay.hpp"
#include "game/menus/MainMenuGame.hpp"
#include "tests/game/menus_fixture.hpp"

namespace menus_test {
namespace {

using engine::Prefs;

class MainMenuTest : public MenuSceneTest {
 protected:
  MainMenuGame& menu() { return component<MainMenuGame>("MainMenuController"); }
  // The canvas is found by its tag, and a missing canvas counts as not enabled.
  bool icon_canvas_enabled() {
    engine::SceneObject* canvas = engine::Objects::find_with_tag("Icon Ad");
    return canvas && canvas->get_component<engine::Canvas>()->enabled();
  }
  // The key stays down over frames until it is released with false, so a single press takes two
  // calls with a frame between them.
  void hold_back_key(bool held) { input::TouchInput::set_key(input::key::kEscape, held); }
};

// Checks both sides: the listed keys exist with their values, and keys that belong to later steps
// have not been written.
TEST_F(MainMenuTest, FirstStartStoresExactlyTheFirstRunKeysAndStartsNoAds) {
  start_menu();
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, int>>{{"Sound", 0},
                                                {"Vibrate", 0},
                                                {"Music", 0},
                                                {"OneTime", 1},
                                                {"UnlockLevelValue", 1},
                                                {"UnlockBike0", 1},
                                                {"UnlockLevelValue0", 0}}) {
    // has_key tells a stored 0 from a key that was not written, which the value alone may not
    // show.
    EXPECT_TRUE(Prefs::has_key(key)) << key;
    EXPECT_EQ(pref(key), value) << key;
  }
  for (const char* key :
       {"ConsentSet", "PrivacyPolicy", "LevelSelection", "SaveLevelValue", "SaveBikeValue", "Coins",
        "OneTimeWatchAd", "FirstTimeInLobby", "UnlockLevelValue1", "UnlockBike1"})
    EXPECT_FALSE(Prefs::has_key(key)) << key;
  // Six seconds go well past the arrival of the consent screen. Nobody accepts it, so no ads may
  // start and "init" stays the sole analytics event.
  seconds(6);
  EXPECT_EQ(network().initialize_calls(), 0);
  EXPECT_EQ(count_ad_op("initialize"), 0);
  EXPECT_EQ(events_of("analytics", "type"), std::vector<nlohmann::json>{"init"});
}

// The store's life from a fresh installation, one point after another.
TEST_F(MainMenuTest, StoreLifecycleFromAFreshInstallation) {
  // One store is carried through consent, vehicle choice, a level and quitting. Each step relies
  // on what the one before it stored, so the order matters.
  start_menu();
  seconds(2.1);
  press("AcceptButton");  // consent accepted
  EXPECT_EQ(pref("ConsentSet"), 1);
  EXPECT_EQ(pref("PrivacyPolicy"), 1);

  // Start-up stored 1 here. Clearing it proves that the 1 found below was written by the vehicle
  // screen.
  set_pref("UnlockBike0", 0);
  press("PlayButton");
  ASSERT_LT(seconds_until_scene("Scooter Selection"), 3);
  frames(1);  // vehicle screen opened
  EXPECT_EQ(pref("UnlockBike0"), 1);
  press("BikeSelectButton");
  ASSERT_LT(seconds_until_scene("MainMenu"), 3);  // vehicle screen left by the select path
  EXPECT_EQ(pref("SaveBikeValue"), 0);
  // This flag makes the next menu start open the level selection, which is why the level button
  // can be pressed right after one frame.
  EXPECT_EQ(pref("LevelSelection"), 1);
  frames(1);

  press("allButtons[0]");
  press("SelectButton");
  ASSERT_LT(seconds_until_scene("Cafe"), 5);
  frames(2);
  auto& gameplay = component<GamePlay>("GamePlayController");
  gameplay.LevelCompleteAction();
  // The completion is stored after a delay of about two seconds, so the coins are read just past
  // it.
  seconds(2.1);  // level completed
  EXPECT_EQ(pref("Coins"), gameplay.outcome.Final_Coins);
  EXPECT_EQ(pref("Level_Number"), 1);
  // Finishing a level and moving on are separate steps: coins and the level number are stored
  // first, and the unlock count goes from 1 to 2 in the call below.
  EXPECT_EQ(pref("UnlockLevelValue"), 1) << "progress waits until the player goes on";

  gameplay.NextLevelOrMainMenu();  // the player goes on to the next level
  EXPECT_EQ(pref("SaveLevelValue"), 1);
  EXPECT_EQ(pref("UnlockLevelValue"), 2);
  frames(2);
  // The controller is looked up again instead of using `gameplay`, because going on to the next
  // level may have replaced the object that reference names.
  component<GamePlay>("GamePlayController").GameplayToMainMenu();
  ASSERT_LT(seconds_until_scene("MainMenu"), 5);
  frames(1);
  // The lobby opens this time, since the "LevelSelection" flag was used up by the earlier start.
  EXPECT_TRUE(active("LobbyPanel"));
  EXPECT_TRUE(component<engine::Button>("allButtons[1]").interactable)
      << "level 1 opens at the next start";

  engine().quit();  // application quit from the main menu
  // The stored value is 0, so the key's existence has to be checked as well.
  EXPECT_TRUE(Prefs::has_key("FirstTimeInLobby"));
  EXPECT_EQ(pref("FirstTimeInLobby"), 0);
  EXPECT_EQ(count_design("MainMenu:QuitGame:1"), 1);
}

TEST_F(MainMenuTest, SecondStartDoesNotRaiseTheUnlockCount) {
  start_accepted_menu();
  // The store survives the reload. "OneTime" is 1 by now, so the first-run step must not run again
  // and raise the count.
  engine().load_now("MainMenu");
  frames(1);
  EXPECT_EQ(pref("UnlockLevelValue"), 1);
  EXPECT_EQ(pref("OneTime"), 1);
  EXPECT_EQ(pref("UnlockLevelValue0"), 0);
}

TEST_F(MainMenuTest, ConsentScreenComesTwoSecondsAfterTheFirstStartAndAcceptOpensTheLobby) {
  start_menu();
  EXPECT_TRUE(active("LoadingScreenPanel"));
  EXPECT_FALSE(active("PrivacyPolicyPanel"));
  seconds(1.95);
  EXPECT_FALSE(active("PrivacyPolicyPanel"));
  // Six frames are 0.1 second, which takes the clock from just under two seconds to just over.
  frames(6);
  EXPECT_TRUE(active("PrivacyPolicyPanel"));
  EXPECT_TRUE(active("LoadingScreenPanel")) << "the loading screen stays behind the consent screen";
  EXPECT_FALSE(active("LobbyPanel"));
  EXPECT_FALSE(icon_canvas_enabled());
  EXPECT_EQ(network().initialize_calls(), 0) << "no ads before the player accepts";

  press("AcceptButton");
  EXPECT_EQ(pref("ConsentSet"), 1);
  EXPECT_EQ(pref("PrivacyPolicy"), 1);
  EXPECT_FALSE(active("PrivacyPolicyPanel"));
  EXPECT_FALSE(active("LoadingScreenPanel"));
  EXPECT_TRUE(active("LobbyPanel"));
  // "DontWork" is never stored, so the manager is asked twice.
  EXPECT_EQ(network().initialize_calls(), 2);
  // The icon canvas is brought into line with the lobby in the frame step, so it needs one frame
  // after the lobby opens.
  frames(1);
  EXPECT_TRUE(icon_canvas_enabled());
}

TEST_F(MainMenuTest, LaterStartsOpenTheLobbyAtOnceAndStartTheAdsInTheFirstFrame) {
  set_pref("ConsentSet", 1);
  set_pref("PrivacyPolicy", 1);
  start_menu();
  EXPECT_TRUE(active("LobbyPanel"));
  EXPECT_FALSE(active("LoadingScreenPanel"));
  // One request here against two on the accept path above.
  EXPECT_EQ(network().initialize_calls(), 1);
  seconds(3);
  EXPECT_FALSE(active("PrivacyPolicyPanel"));
}

TEST_F(MainMenuTest, CreationRestoresTimeScaleVibratesAndPlaysTheTapSound) {
  engine::Time::set_time_scale(0.0f);
  // No frame is run after the load, so everything checked below has to happen while the scene is
  // being created.
  engine().load_now("MainMenu");
  EXPECT_EQ(engine::Time::time_scale(), 1.0f);
  EXPECT_TRUE(engine().never_sleep());
  EXPECT_EQ(events_of("vibrate", "ms"), std::vector<nlohmann::json>{300});
  EXPECT_EQ(plays_of(path_of("TapSound")), 1);
}

TEST_F(MainMenuTest, BackKeyShowsTheExitPopUpAndPlaysTheTapSoundOnceUntilReArmed) {
  start_accepted_menu();
  const std::string tap = path_of("TapSound");
  // Creation has already played the sound once, so the test counts from here and not from zero.
  const int before = plays_of(tap);
  hold_back_key(true);
  frames(10);
  EXPECT_TRUE(active("ExitPopUp"));
  EXPECT_EQ(plays_of(tap), before + 1) << "held for ten frames, played once";
  hold_back_key(false);
  frames(1);
  hold_back_key(true);
  frames(1);
  EXPECT_EQ(plays_of(tap), before + 1) << "a second press needs ExitSound first";
  hold_back_key(false);
  // The guard is released by ExitSound alone. Letting go of the key does not re-arm it, as the
  // second press has just shown.
  menu().ExitSound();
  hold_back_key(true);
  frames(1);
  EXPECT_EQ(plays_of(tap), before + 2);
}

TEST_F(MainMenuTest, ASecondPressOfTheBackKeyClosesTheExitPopUp) {
  start_accepted_menu();
  // A phone's back key (and the window's Escape) is down for one frame per press.
  auto back_press = [&] {
    hold_back_key(true);
    frames(1);
    hold_back_key(false);
    frames(1);
  };
  ASSERT_TRUE(active("LobbyPanel"));
  back_press();
  ASSERT_TRUE(active("ExitPopUp"));
  // Half a second with the key up; the pop-up must not close by itself.
  frames(30);
  EXPECT_TRUE(active("ExitPopUp")) << "the question waits for an answer";
  back_press();
  EXPECT_FALSE(active_self("ExitPopUp")) << "the second press closes it";
  frames(30);
  EXPECT_FALSE(active_self("ExitPopUp"));
  back_press();
  EXPECT_TRUE(active("ExitPopUp")) << "a third press asks again";
  press("ExitNoButton");
  frames(1);
  EXPECT_FALSE(active_self("ExitPopUp"));
  // The vehicle panel over the lobby closes first; only the next press asks to quit.
  press("VehiclePanelButton");
  ASSERT_TRUE(active("VehiclePanel"));
  // The back key closes one layer at a time, so the pop-up must still be off after this press
  // although the lobby lies right underneath.
  back_press();
  EXPECT_FALSE(active("VehiclePanel"));
  EXPECT_FALSE(active("ExitPopUp"));
  back_press();
  EXPECT_TRUE(active("ExitPopUp"));
}

TEST_F(MainMenuTest, BackKeyWithSoundOffMutesTheTapSound) {
  start_accepted_menu();
  // Stored after start-up, when the sources were already set for sound on. The mute found below
  // therefore comes from the back key reading the preference itself.
  set_pref("Sound", 1);
  source("TapSound").mute = false;
  const int before = plays_of(path_of("TapSound"));
  hold_back_key(true);
  frames(1);
  EXPECT_TRUE(source("TapSound").mute);
  EXPECT_EQ(plays_of(path_of("TapSound")), before);
  EXPECT_TRUE(active("ExitPopUp"));
}

TEST_F(MainMenuTest, BackKeyCountsOnlyWhileTheLobbyItselfIsOn) {
  start_menu();
  seconds(2.1);
  ASSERT_TRUE(active("PrivacyPolicyPanel"));
  hold_back_key(true);
  frames(3);
  // active_self reads the pop-up's own switch, so a hidden parent cannot make this check pass.
  EXPECT_FALSE(active_self("ExitPopUp")) << "ignored on the consent screen";
  // Released before accepting; a key still held when the lobby opens would count there and show
  // the pop-up.
  hold_back_key(false);
  press("AcceptButton");
  frames(1);

  press("PlayButton");
  ASSERT_TRUE(active("LoadingScreenPanel"));
  hold_back_key(true);
  frames(1);
  EXPECT_TRUE(active_self("ExitPopUp")) << "Play leaves the lobby on under the loading screen";
}

TEST_F(MainMenuTest, ExitPopUpYesQuitsTheApplication) {
  start_accepted_menu();
  hold_back_key(true);
  // The pop-up has to be on screen before its button is pressed, because press() refuses hidden
  // ones.
  frames(1);
  hold_back_key(false);
  press("ExitYesButton");
  EXPECT_TRUE(engine().quit_requested());
  EXPECT_EQ(pref("FirstTimeInLobby"), 0);
  EXPECT_TRUE(Prefs::has_key("FirstTimeInLobby"));
  EXPECT_EQ(count_design("MainMenu:QuitGame:1"), 1);
}

// ---- settings switches applied at creation, for every stored value ----

struct SwitchCase {
  // For all three keys 0 means on and 1 means off. 2 stands for any other value: neither side is
  // applied, so both pictures stay enabled as built.
  const char* key;
  int stored;
  const char* on_image;
  const char* off_image;
  bool on_enabled, off_enabled;  // the scene builds both pictures enabled
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.key << " " << c.stored;
}

class SettingsSwitchTest : public MainMenuTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsSwitchTest, CreationAppliesTheStoredValue) {
  const SwitchCase c = GetParam();
  // Stored before the menu starts, because the switches are applied while the scene is created.
  set_pref(c.key, c.stored);
  start_menu();
  EXPECT_EQ(image_enabled(c.on_image), c.on_enabled);
  EXPECT_EQ(image_enabled(c.off_image), c.off_enabled);
  // A stored 2 must still be 2 afterwards; it is not corrected to 0 or 1.
  EXPECT_EQ(pref(c.key), c.stored) << "the appliers store what they applied and leave other values";
  const std::string key = c.key;
  if (key == "Sound") {
    EXPECT_EQ(source("TapSound").mute, c.stored == 1);
    EXPECT_EQ(source("BikeSelectSound").mute, c.stored == 1);
    EXPECT_EQ(source("ChangeBikeSound").mute, c.stored == 1);
    EXPECT_FALSE(source("NextBack").mute) << "page turns are never muted by the menu";
    // The tap sound plays at 0 and not at 1 or 2. At 2 the source is not muted either, so staying
    // silent is not an effect of muting.
    EXPECT_EQ(plays_of(path_of("TapSound")), c.stored == 0 ? 1 : 0);
  } else if (key == "Vibrate") {
    EXPECT_EQ(events_of("vibrate", "ms").size(), c.stored == 0 ? 1u : 0u);
  } else {
    // The three music checks differ at 2: the lobby source is not playing and has playOnAwake off,
    // yet stays enabled. It is disabled at 1 alone.
    EXPECT_EQ(source("LobbySound").isPlaying(), c.stored == 0);
    EXPECT_EQ(source("LobbySound").enabled(), c.stored != 1);
    EXPECT_EQ(source("LobbySound").playOnAwake, c.stored == 0);
    // Music off with sound on keeps the effects audible whatever the listener does.
    EXPECT_EQ(source("TapSound").ignoreListenerPause, c.stored == 1);
    EXPECT_EQ(source("TapSound").ignoreListenerVolume, c.stored == 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    StoredValues, SettingsSwitchTest,
    ::testing::Values(
        SwitchCase{"Sound", 0, "SoundOnImage", "SoundOffImage", true, false},
        SwitchCase{"Sound", 1, "SoundOnImage", "SoundOffImage", false, true},
        SwitchCase{"Sound", 2, "SoundOnImage", "SoundOffImage", true, true},
        SwitchCase{"Vibrate", 0, "VibrationOnImage", "VibrationOffImage", true, false},
        SwitchCase{"Vibrate", 1, "VibrationOnImage", "VibrationOffImage", false, true},
        SwitchCase{"Vibrate", 2, "VibrationOnImage", "VibrationOffImage", true, true},
        SwitchCase{"Music", 0, "MusicOnImage", "MusicOffImage", true, false},
        SwitchCase{"Music", 1, "MusicOnImage", "MusicOffImage", false, true},
        SwitchCase{"Music", 2, "MusicOnImage", "MusicOffImage", true, true}),
    [](const auto& info) {
      // Key and value together give distinct names such as "Music2", made of letters and digits as
      // GoogleTest requires.
      return std::string(info.param.key) + std::to_string(info.param.stored);
    });

// The counterpart of the music-off case above: with sound off as well, the effects are muted and
// do not ignore the listener's pause.
TEST_F(MainMenuTest, MusicOffWithSoundOffMutesTheEffectSources) {
  set_pref("Sound", 1);
  set_pref("Music", 1);
  start_menu();
  for (const char* name : {"TapSound", "BikeSelectSound", "ChangeBikeSound"}) {
    EXPECT_TRUE(source(name).mute) << name;
    EXPECT_FALSE(source(name).ignoreListenerPause) << name;
  }
}

TEST_F(MainMenuTest, SwitchButtonsStoreTheirValuesAndLogTheirLines) {
  start_accepted_menu();
  // The switches sit on the settings panel, which has to be open before press() accepts them.
  press("SettingsButton");
  press("SoundOffButton");
  // Each switch is turned off and then on again, so both values are seen being written and the run
  // ends with 0 for all three.
  EXPECT_EQ(pref("Sound"), 1);
  press("VibrationOffButton");  // the switch named "on" in code turns vibration off
  EXPECT_EQ(pref("Vibrate"), 1);
  press("MusicOffButton");
  EXPECT_EQ(pref("Music"), 1);
  EXPECT_FALSE(source("LobbySound").isPlaying());
  press("MusicOnButton");
  EXPECT_EQ(pref("Music"), 0);
  EXPECT_TRUE(source("LobbySound").isPlaying());
  press("VibrationOnButton");
  EXPECT_EQ(pref("Vibrate"), 0);
  press("SoundOnButton");
  EXPECT_EQ(pref("Sound"), 0);
  // A fresh store applies the "on" side at creation; the buttons add one line each.
  for (const char* line :
       {"Sound Off Func Called", "Vibration off Func Called", "Music off Func Called"})
    EXPECT_EQ(log_count(line), 1) << line;
  for (const char* line :
       {"Sound On Func Called", "Vibration On Func Called", "Music On Func Called"})
    EXPECT_EQ(log_count(line), 2) << line;
}

// ---- links and rating ----

TEST_F(MainMenuTest, LinksOpenTheirAddressesAndRateUsSendsItsEventFirst) {
  start_accepted_menu();
  press("MoreGamesButton");
  press("PrivacyPolicyButton");
  press("VisitSiteButton");
  press("RateUsButton");
  // The whole list is compared, so the order of the presses counts and an extra address would fail
  // the test.
  EXPECT_EQ(events_of("url", "url"),
            (std::vector<nlohmann::json>{
                engine::Settings::get_string("MoreGamesUrl"),
                engine::Settings::get_string("PrivacyPolicyUrl"),
                engine::Settings::get_string("WebSiteUrl"),
                "market://details?id=" + engine::Settings::get_string("PackageName")}));
  // 0 means not found. The checks below fail if either event is missing: a missing rating event
  // breaks the first, and a missing store address leaves store_opened at 0, which no sequence
  // number is below.
  std::uint64_t rate_event = 0, store_opened = 0;
  for (const auto& e : engine().trace().since(0)) {
    if (e.kind == "analytics" && e.data.value("id", "") == "MainMenu:RateUs:1") rate_event = e.seq;
    if (e.kind == "url" && e.data.value("url", "").rfind("market://", 0) == 0) store_opened = e.seq;
  }
  EXPECT_GT(rate_event, 0u);
  EXPECT_LT(rate_event, store_opened);
}

TEST_F(MainMenuTest, PlayShowsThePlainLoadingScreenAndReachesTheVehicleScreenAfterTwoSeconds) {
  start_accepted_menu();
  press("PlayButton");
  EXPECT_EQ(count_design("MainMenu:PlayButtonClick:1"), 1);
  EXPECT_TRUE(active("LoadingImage"));
  EXPECT_FALSE(active("LoadingAdImage"));
  const double took = seconds_until_scene("Scooter Selection");
  // One two-second wait, about 120 frames, with no interstitial added to it.
  EXPECT_NEAR(took, 2.0, 0.05);
  EXPECT_EQ(count_ad_op("show", "interstitial"), 0);
}

TEST_F(MainMenuTest, IconAdCanvasFollowsTheLobby) {
  start_accepted_menu();
  EXPECT_TRUE(icon_canvas_enabled());
  // The lobby is switched off directly, with no menu call that could tell the canvas, so the
  // canvas must notice in the next frame.
  object("LobbyPanel").set_active(false);
  frames(1);
  EXPECT_FALSE(icon_canvas_enabled());
}

}  // namespace
}  // namespace menus_test

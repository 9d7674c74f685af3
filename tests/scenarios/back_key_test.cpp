// The back key (the window's Escape, a phone's back gesture) through cafe-sim on every screen:
// it closes what was opened last, leaves the level selection for the lobby, leaves the vehicle
// screen as its Back button does, asks to quit on the lobby (a second press takes the question
// away), pauses every level and resumes from the pause panel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/scenarios/player_actions.hpp"

namespace {

using cafe_test::ok;

class BackKey : public cafe_test::PlayerActions {
 public:
  // The cases' steps below reach these through the fixture.
  using PlayerActions::active;
  using PlayerActions::click;
  using PlayerActions::sim;

  // One press: down for a frame, then up for a frame, as a phone delivers it.
  void press_back() {
    ASSERT_TRUE(ok(sim.send({{"cmd", "key"}, {"name", "Escape"}, {"held", true}})));
    sim.frames(1);
    ASSERT_TRUE(ok(sim.send({{"cmd", "key"}, {"name", "Escape"}, {"held", false}})));
    sim.frames(1);
  }
  // The lobby: through the consent screen on the first start, at once on a later one.
  void to_lobby() {
    sim.frames(1);
    if (!active("LobbyPanel")) {
      sim.seconds(2.1);
      ASSERT_TRUE(ok(sim.press("MainMenuGame.OnAccept")));
    }
    sim.frames(2);
    ASSERT_TRUE(active("LobbyPanel"));
  }
  // A level, once its player has control (after its opening).
  void to_level(int index) {
    sim.load_level(index);
    sim.frames(1);  // the load takes effect at the end of the next frame
    ASSERT_TRUE(ok(sim.until_active("PauseButton", true, 60)));
  }
  void to_vehicle_screen() {
    to_lobby();
    click("PlayButton");
    ASSERT_TRUE(ok(sim.until_scene("Scooter Selection")));
    sim.frames(2);
  }
  std::string scene() { return sim.frames(0).value("scene", ""); }
  float time_scale() { return sim.frames(0).value("timescale", -1.0f); }
};

// A screen, how to open it, and what one press of back leaves on screen.
struct Case {
  const char* screen;
  std::function<void(BackKey&)> open;
  std::vector<const char*> shown_after, hidden_after;
};

TEST_F(BackKey, ClosesWhatWasOpenedLastOnEveryMenuScreen) {
  const Case cases[] = {
      {"lobby: the quit question",
       [](BackKey& t) { t.to_lobby(); },
       {"ExitPopUp", "LobbyPanel"},
       {}},
      {"settings over the lobby",
       [](BackKey& t) {
         t.to_lobby();
         t.click("SettingsButton");
       },
       {"LobbyPanel"},
       {"SettingsPanel", "ExitPopUp"}},
      {"credits over the settings over the lobby: only the credits close",
       [](BackKey& t) {
         t.to_lobby();
         t.click("SettingsButton");
         t.click("CreditsButton");
       },
       {"LobbyPanel", "SettingsPanel"},
       {"CreditsPanel", "ExitPopUp"}},
      {"the vehicle panel (the shop) over the lobby",
       [](BackKey& t) {
         t.to_lobby();
         t.click("VehiclePanelButton");
       },
       {"LobbyPanel"},
       {"VehiclePanel", "ExitPopUp"}},
      {"level selection, back to the lobby",
       [](BackKey& t) {
         t.to_vehicle_screen();
         t.click("BikeSelectButton");
         ASSERT_TRUE(ok(t.sim.until_scene("MainMenu")));
         t.sim.frames(2);
         ASSERT_TRUE(t.active("LevelSelection"));
       },
       {"LobbyPanel"},
       {"LevelSelection", "ExitPopUp", "LoadingScreenPanel"}},
      {"the coins offer over the vehicle screen",
       [](BackKey& t) {
         t.to_vehicle_screen();
         t.click("GetCoinsButton");
         ASSERT_TRUE(t.active("DoubleRewardConfirmation"));
       },
       {"BallSelectionPopUp"},
       {"DoubleRewardConfirmation", "LoadingScreenPanel"}},
      {"a notice over the vehicle screen",
       [](BackKey& t) {
         t.to_vehicle_screen();
         t.click("ForwardArrow");
         t.sim.frames(1);
         t.click("UnlockButton");  // a fresh player cannot afford the next vehicle
         ASSERT_TRUE(t.active("NotEnoughCoins"));
       },
       {"BallSelectionPopUp"},
       {"NotEnoughCoins", "LoadingScreenPanel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    ASSERT_TRUE(ok(sim.send({{"cmd", "restart_app"}})));
    ASSERT_NO_FATAL_FAILURE(c.open(*this));
    press_back();
    for (const char* o : c.shown_after) EXPECT_TRUE(active(o)) << o << " is not on screen";
    for (const char* o : c.hidden_after) EXPECT_FALSE(active(o)) << o << " is still on screen";
  }
}

TEST_F(BackKey, ASecondPressTakesTheQuitQuestionAwayAndASettingsPanelClosesBeforeIt) {
  to_lobby();
  press_back();
  ASSERT_TRUE(active("ExitPopUp"));
  press_back();
  EXPECT_FALSE(active("ExitPopUp"));
  // Settings, then back twice: the first press closes the panel, the second asks to quit.
  click("SettingsButton");
  press_back();
  EXPECT_FALSE(active("SettingsPanel"));
  EXPECT_FALSE(active("ExitPopUp"));
  press_back();
  EXPECT_TRUE(active("ExitPopUp"));
}

TEST_F(BackKey, HeldDownAfterClosingAPanelDoesNotAlsoAskToQuit) {
  to_lobby();
  click("SettingsButton");
  ASSERT_TRUE(ok(sim.send({{"cmd", "key"}, {"name", "Escape"}, {"held", true}})));
  sim.frames(10);
  EXPECT_FALSE(active("SettingsPanel"));
  EXPECT_FALSE(active("ExitPopUp")) << "one press closed the panel and then asked to quit";
}

TEST_F(BackKey, OnTheVehicleScreenLeavesForTheLobbyAsItsBackButtonDoes) {
  to_vehicle_screen();
  press_back();
  EXPECT_TRUE(active("LoadingScreenPanel"));
  press_back();  // over the loading screen back does nothing more
  ASSERT_TRUE(ok(sim.until_scene("MainMenu")));
  sim.frames(2);
  EXPECT_TRUE(active("LobbyPanel"));
  EXPECT_FALSE(active("LevelSelection"));
  EXPECT_FALSE(active("ExitPopUp"));
}

TEST_F(BackKey, PausesEveryLevelAndResumesFromThePausePanel) {
  sim.frames(1);
  for (int level = 0; level < 15; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    ASSERT_NO_FATAL_FAILURE(to_level(level));
    press_back();
    EXPECT_TRUE(active("PausePanel"));
    EXPECT_EQ(time_scale(), 0.0f);
    press_back();
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_EQ(time_scale(), 1.0f);
  }
}

TEST_F(BackKey, ClosesTheDoubleCoinsQuestionAndKeepsTheResultScreen) {
  sim.frames(1);
  to_level(2);
  sim.seconds(0.5);  // past the level's set-up
  ASSERT_TRUE(ok(sim.call("GamePlay", "LevelCompleteAction")));
  ASSERT_TRUE(ok(sim.until_active("LevelComplete", true, 5)));
  click("DoubleCoins_Button");
  ASSERT_TRUE(active("DoubleRewardConfirmationPopUp"));
  press_back();
  EXPECT_FALSE(active("DoubleRewardConfirmationPopUp"));
  EXPECT_TRUE(active("LevelComplete"));
  // On the result screen itself back does nothing: no pause panel over it.
  press_back();
  EXPECT_TRUE(active("LevelComplete"));
  EXPECT_FALSE(active("PausePanel"));
}

TEST_F(BackKey, ClosesTheKeypadBeforeItPauses) {
  sim.frames(1);
  to_level(11);
  ASSERT_TRUE(ok(sim.send(
      {{"cmd", "call"}, {"object", "KeypadCanvas"}, {"op", "set_active"}, {"arg", true}})));
  sim.frames(1);
  press_back();
  EXPECT_FALSE(active("KeypadCanvas"));
  EXPECT_FALSE(active("PausePanel"));
}

}  // namespace

// The menus end to end through cafe-sim from a fresh data folder: consent, lobby and ad start,
// Play through the vehicle screen to the level selection, the first level into "Cafe", and
// coins earned in levels buying a vehicle that both carousels then show unlocked.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenarios/sim_client.hpp"

namespace {

using nlohmann::json;

using cafe_test::ok;
bool active(cafe_test::SimClient& sim, const std::string& object) {
  json r = sim.get(object);
  EXPECT_TRUE(ok(r)) << r.dump();
  return r.value("active", false);
}
int pref(cafe_test::SimClient& sim, const std::string& key) {
  return sim.pref(key).value("value", -1);
}
int count_ad_op(cafe_test::SimClient& sim, std::uint64_t since, const std::string& op,
                const std::string& format = "") {
  int n = 0;
  for (auto& e : sim.events_of("ad", since))
    n += e.value("op", "") == op && (format.empty() || e.value("format", "") == format);
  return n;
}
bool design_event_sent(cafe_test::SimClient& sim, const std::string& id) {
  for (auto& e : sim.events_of("analytics"))
    if (e.value("type", "") == "design" && e.value("id", "") == id) return true;
  return false;
}

TEST(MenusMustShow, FreshInstallationThroughConsentLevelSelectionCafeAndAVehiclePurchase) {
  cafe_test::SimClient sim;

  // The consent screen appears 2 s after the first start; nothing starts the ads before accept.
  ASSERT_TRUE(ok(sim.frames(1)));
  EXPECT_TRUE(active(sim, "LoadingScreenPanel"));
  EXPECT_FALSE(active(sim, "PrivacyPolicyPanel"));
  sim.seconds(1.9);
  EXPECT_FALSE(active(sim, "PrivacyPolicyPanel"));
  sim.seconds(0.2);
  EXPECT_TRUE(active(sim, "PrivacyPolicyPanel"));
  EXPECT_FALSE(active(sim, "LobbyPanel"));
  EXPECT_FALSE(sim.get("tag:Icon Ad").value("canvas_enabled", true));
  EXPECT_EQ(count_ad_op(sim, 0, "initialize"), 0);
  EXPECT_EQ(pref(sim, "UnlockLevelValue"), 1);

  // Accept opens the lobby and starts the ad manager.
  const std::uint64_t before_accept = sim.events()["next"].get<std::uint64_t>();
  ASSERT_TRUE(ok(sim.press("MainMenuGame.OnAccept")));
  sim.frames(1);
  EXPECT_TRUE(active(sim, "LobbyPanel"));
  EXPECT_FALSE(active(sim, "PrivacyPolicyPanel"));
  EXPECT_TRUE(sim.get("tag:Icon Ad").value("canvas_enabled", false));
  EXPECT_GE(count_ad_op(sim, before_accept, "initialize"), 1);
  EXPECT_EQ(pref(sim, "ConsentSet"), 1);

  // Play leads through the vehicle screen back to the level selection.
  ASSERT_TRUE(ok(sim.press("MainMenuGame.PlayButtonClicked_Func")));
  ASSERT_TRUE(ok(sim.until_scene("Scooter Selection", 3)));
  sim.frames(1);
  ASSERT_TRUE(ok(sim.press("PurchasingSelection.BallSelectionToMainMenu")));
  ASSERT_TRUE(ok(sim.until_scene("MainMenu", 3)));
  sim.frames(1);
  EXPECT_TRUE(active(sim, "LevelSelection"));
  EXPECT_FALSE(active(sim, "LobbyPanel"));
  EXPECT_TRUE(design_event_sent(sim, "BikeSelection:BikeSelected:1"));

  // Level 0 is the only open level.
  EXPECT_TRUE(sim.get("allButtons[0]").value("interactable", false));
  EXPECT_FALSE(active(sim, "allButtons[0]/#1"));
  for (int i = 1; i < 15; ++i) {
    const std::string b = "allButtons[" + std::to_string(i) + "]";
    EXPECT_FALSE(sim.get(b).value("interactable", true)) << b;
    EXPECT_TRUE(sim.get(b + "/#1").value("activeSelf", false)) << b;
  }
  EXPECT_FALSE(ok(sim.click("allButtons[1]"))) << "a locked level cannot be clicked";

  // Selecting it loads "Cafe" playing index 0, after an interstitial while online.
  ASSERT_TRUE(ok(sim.click("allButtons[0]")));
  EXPECT_TRUE(active(sim, "allButtons[0]/#0"));
  const std::uint64_t before_select = sim.events()["next"].get<std::uint64_t>();
  ASSERT_TRUE(ok(sim.click("SelectButton")));
  EXPECT_TRUE(active(sim, "LoadingAdImage"));
  ASSERT_TRUE(ok(sim.until_scene("Cafe", 5)));
  EXPECT_EQ(count_ad_op(sim, before_select, "show", "interstitial"), 1);
  sim.frames(1);
  EXPECT_EQ(sim.field("GamePlay", "currentLevelIndex")["value"], 0);
  EXPECT_EQ(pref(sim, "SaveLevelValue"), 0);

  // Coins earned in levels: each completion of level 0 credits the level's coins.
  const int per_level = sim.field("GamePlay", "Final_Coins")["value"].get<int>();
  ASSERT_GT(per_level, 0);
  const int completions = (800 + per_level - 1) / per_level;
  for (int i = 0; i < completions; ++i) {
    ASSERT_TRUE(ok(sim.call("GamePlay", "LevelCompleteAction")));
    ASSERT_TRUE(ok(sim.until_active("LevelComplete", true, 5)));
    EXPECT_EQ(pref(sim, "Coins"), per_level * (i + 1));
    if (i + 1 < completions) {
      ASSERT_TRUE(ok(sim.press("GamePlay.Restart")));
      sim.frames(2);
    }
  }
  ASSERT_TRUE(ok(sim.press("GamePlay.GameplayToMainMenu")));
  ASSERT_TRUE(ok(sim.until_scene("MainMenu", 5)));
  sim.frames(1);
  EXPECT_TRUE(active(sim, "LobbyPanel")) << "coming back from gameplay opens the lobby";

  // They buy vehicle 1 on the vehicle screen (800 coins)...
  ASSERT_TRUE(ok(sim.press("MainMenuGame.PlayButtonClicked_Func")));
  ASSERT_TRUE(ok(sim.until_scene("Scooter Selection", 3)));
  sim.frames(1);
  EXPECT_EQ(sim.get("CoinsText")["text"], std::to_string(per_level * completions));
  ASSERT_TRUE(ok(sim.click("ForwardArrow")));
  sim.frames(1);
  EXPECT_EQ(sim.get("PurchaseRateText")["text"], "800");
  ASSERT_TRUE(ok(sim.click("UnlockButton")));
  EXPECT_EQ(pref(sim, "UnlockBike1"), 1);
  EXPECT_EQ(pref(sim, "Coins"), per_level * completions - 800);
  EXPECT_TRUE(active(sim, "BikeSelectButton"));
  EXPECT_FALSE(active(sim, "LockIcon"));

  // ...and the main menu's vehicle panel shows the same key unlocked.
  ASSERT_TRUE(ok(sim.click("HomeButton")));
  ASSERT_TRUE(ok(sim.until_scene("MainMenu", 3)));
  sim.frames(1);
  EXPECT_EQ(pref(sim, "SaveBikeValue"), 1);
  ASSERT_TRUE(ok(sim.click("VehiclePanelButton")));
  sim.frames(1);
  // The panel starts from the stored choice, vehicle 1.
  EXPECT_EQ(sim.field("MainMenuGame", "BikeMaterialNumber")["value"], 1);
  EXPECT_TRUE(active(sim, "AllCars[1]"));
  EXPECT_FALSE(active(sim, "LockIcon"));
  EXPECT_FALSE(active(sim, "PurchaseSceneObject"));
  EXPECT_TRUE(sim.get("SelectBike").value("interactable", false));
  EXPECT_EQ(sim.quit(), 0);
}

TEST(MenusMustShow, SecondStartOpensTheLobbyAtOnceAndStartsTheAdsInItsFirstFrame) {
  cafe_test::SimClient sim;
  sim.frames(1);
  sim.seconds(2.1);
  ASSERT_TRUE(ok(sim.press("MainMenuGame.OnAccept")));
  sim.frames(1);

  ASSERT_TRUE(ok(sim.send({{"cmd", "restart_app"}})));
  const std::uint64_t since = sim.events()["next"].get<std::uint64_t>();
  sim.frames(1);
  EXPECT_TRUE(active(sim, "LobbyPanel"));
  EXPECT_FALSE(active(sim, "LoadingScreenPanel"));
  EXPECT_GE(count_ad_op(sim, since, "initialize"), 1);
  EXPECT_EQ(pref(sim, "UnlockLevelValue"), 1) << "a second start does not raise the count";
  sim.seconds(3);
  EXPECT_FALSE(active(sim, "PrivacyPolicyPanel"));

  // The back key on the lobby shows the exit pop-up; its Yes button ends the run.
  ASSERT_TRUE(ok(sim.send({{"cmd", "key"}, {"name", "Escape"}, {"held", true}})));
  sim.frames(1);
  EXPECT_TRUE(active(sim, "ExitPopUp"));
  ASSERT_TRUE(ok(sim.send({{"cmd", "key"}, {"name", "Escape"}, {"held", false}})));
  ASSERT_TRUE(ok(sim.click("ExitYesButton")));
  EXPECT_EQ(sim.wait_exit(), 0);
}

}  // namespace

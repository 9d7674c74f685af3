// Level unlocking and level selection on the shipped "MainMenu" scene: the unlock pass, level
// clicks, page arrows, select (online and offline), the back path and the rewarded-video unlock.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "game/menus/MainMenuGame.hpp"
#include "tests/game/menus_fixture.hpp"

namespace menus_test {
namespace {

constexpr int kLevelButtons = 15;

// The brackets are part of the object's name in the scene; nothing is indexed here.
std::string button(int i) {
  return "allButtons[" + std::to_string(i) + "]";
}

class LevelSelectionTest : public MenuSceneTest {
 protected:
  // Looked up on each call, because loading a scene replaces the controller and a kept reference
  // would point to the old one.
  MainMenuGame& menu() { return component<MainMenuGame>("MainMenuController"); }

  // A returning player whose vehicle screen's select path opened the level selection.
  void open_level_selection(int unlocked_count) {
    // Everything is stored before the menu starts, since start-up reads it. With "OneTime" at 1
    // the first-run values count as written, so the unlock count set below is not replaced by 1.
    set_pref("ConsentSet", 1);
    set_pref("PrivacyPolicy", 1);
    set_pref("OneTime", 1);
    set_pref("UnlockLevelValue", unlocked_count);
    set_pref("LevelSelection", 1);
    start_menu();
    ASSERT_TRUE(active("LevelSelection"));
  }
  // Two conditions: the button reacts and its child 1 is off. They can differ, as button 0 shows
  // when the stored count is 0.
  bool open(int i) {
    auto& b = object(button(i));
    return b.get_component<engine::Button>()->interactable && !b.child(1)->active_self();
  }
  bool highlighted(int i) { return object(button(i)).child(0)->active_self(); }
  int open_count() {
    int n = 0;
    for (int i = 0; i < kLevelButtons; ++i) n += open(i);
    return n;
  }
  // Ads load some time after start-up. Pressing an ad button earlier would test the missing-ad
  // path instead.
  void wait_for_ads_to_load() { seconds(1.5); }
};

TEST_F(LevelSelectionTest, FreshInstallationOpensOnlyTheFirstLevel) {
  start_menu();
  EXPECT_TRUE(open(0));
  for (int i = 1; i < kLevelButtons; ++i) EXPECT_FALSE(open(i)) << i;
  // Nothing can be selected until a level has been clicked, even though level 0 is open.
  EXPECT_FALSE(interactable("SelectButton"));
}

TEST_F(LevelSelectionTest, UnlockPassOpensButtonsBelowTheStoredCount) {
  // 0 and 40 are the edges: no button counted as open, and more than there are. min(40, 15)
  // expects all 15.
  for (int count : {0, 1, 4, kLevelButtons, 40}) {
    SCOPED_TRACE(count);
    // Each turn stores the preferences anew and reloads the scene. The "LevelSelection" flag has
    // to be set again because the previous start used it up.
    open_level_selection(count);
    // Beyond the buttons nothing breaks; button 0 is usable whatever the count.
    EXPECT_EQ(open_count(), std::min(count, kLevelButtons));
    // With a count of 0 the button reacts although open(0) is false, because its child 1 is still
    // on.
    EXPECT_TRUE(interactable(button(0)));
    // The pass resets the start-up's marker only when it visits index 0.
    EXPECT_EQ(pref("UnlockLevelValue0"), count > 0 ? 0 : 1);
    EXPECT_FALSE(active("LobbyPanel"));
    EXPECT_EQ(pref("LevelSelection"), 0) << "the flag is used once";
  }
}

TEST_F(LevelSelectionTest, ClickHighlightsOnlyTheClickedLevelAndMakesItTheOneToPlay) {
  open_level_selection(6);
  // Highlight 0 is switched off by hand, so the check after the click shows that choosing level 3
  // does not turn it on. The next test starts from the opposite state.
  object(button(0)).child(0)->set_active(false);
  press(button(3));
  EXPECT_TRUE(highlighted(3));
  EXPECT_FALSE(highlighted(0));
  EXPECT_EQ(MainMenuGame::WhichLevelLoad.get(), 3);
  EXPECT_EQ(pref("SaveLevelValue"), 3);
  EXPECT_TRUE(interactable("SelectButton"));

  press(button(5));
  // Covers all buttons, so the highlight of button 3 from the first click must be gone as well.
  for (int i = 0; i < kLevelButtons; ++i) EXPECT_EQ(highlighted(i), i == 5) << i;
  EXPECT_EQ(MainMenuGame::WhichLevelLoad.get(), 5);
}

TEST_F(LevelSelectionTest, FirstClickRemovesTheHighlightOfButtonZero) {
  open_level_selection(3);
  object(button(0)).child(0)->set_active(true);
  press(button(2));
  EXPECT_FALSE(highlighted(0));
  EXPECT_TRUE(highlighted(2));
}

TEST_F(LevelSelectionTest, PageArrowsShowOnePageAndOnlyTheUsefulArrow) {
  open_level_selection(1);
  EXPECT_TRUE(active("allButtonsSceneobject[0]"));
  // active_self is read for the hidden page because it shows that the page itself was switched
  // off, not merely a parent.
  EXPECT_FALSE(active_self("allButtonsSceneobject[1]"));
  EXPECT_FALSE(interactable("backButton"));
  press("nextButton");
  EXPECT_FALSE(active_self("allButtonsSceneobject[0]"));
  EXPECT_TRUE(active("allButtonsSceneobject[1]"));
  EXPECT_FALSE(interactable("nextButton"));
  EXPECT_TRUE(interactable("backButton"));
  press("backButton");
  EXPECT_TRUE(active("allButtonsSceneobject[0]"));
  EXPECT_FALSE(active_self("allButtonsSceneobject[1]"));
  EXPECT_TRUE(interactable("nextButton"));
  EXPECT_FALSE(interactable("backButton"));
}

TEST_F(LevelSelectionTest, SelectOnlineAnnouncesAndShowsAnInterstitialBeforeTheCafe) {
  open_level_selection(2);
  wait_for_ads_to_load();
  press(button(1));
  press("SelectButton");
  EXPECT_TRUE(active("LoadingScreenPanel"));
  EXPECT_TRUE(active("LoadingAdImage"));
  EXPECT_FALSE(active("LoadingImage"));
  // The interstitial comes two seconds after the press: none at 1.9, one at 2.1. The Cafe follows
  // about 1.9 seconds later, roughly four seconds in all.
  seconds(1.9);
  EXPECT_EQ(count_ad_op("show", "interstitial"), 0);
  seconds(0.2);
  EXPECT_EQ(count_ad_op("show", "interstitial"), 1);
  EXPECT_EQ(scene(), "MainMenu");
  const double rest = seconds_until_scene("Cafe");
  EXPECT_NEAR(rest, 1.9, 0.1) << "two more seconds after the interstitial";
  EXPECT_EQ(count_design("LevelSelection:LevelSelected:1"), 1);
  EXPECT_EQ(pref("SaveLevelValue"), 1);
  EXPECT_EQ(MainMenuGame::WhichLevelLoad.get(), 1);
}

TEST_F(LevelSelectionTest, SelectOfflineShowsThePlainPictureAndLoadsAfterTwoSeconds) {
  open_level_selection(1);
  // Going offline has to happen before Select is pressed, since the press decides at once which
  // picture is shown.
  engine().set_reachability(engine::Reachability::NotReachable);
  press(button(0));
  press("SelectButton");
  EXPECT_TRUE(active("LoadingImage"));
  EXPECT_FALSE(active("LoadingAdImage"));
  // Half of the online wait: without an interstitial there is a single two-second delay.
  EXPECT_NEAR(seconds_until_scene("Cafe"), 2.0, 0.05);
  EXPECT_EQ(count_ad_op("show", "interstitial"), 0);
}

TEST_F(LevelSelectionTest, BackPathStoresTheLevelToPlayAndGoesToTheVehicleScreenWithoutAnAd) {
  open_level_selection(5);
  // The ads are given time to load, so the absence of an interstitial below comes from the back
  // path and not from an empty ad slot.
  wait_for_ads_to_load();
  // The two stored levels differ, 4 and 2, so the 4 found afterwards shows that the level to play
  // overwrites the saved one.
  MainMenuGame::WhichLevelLoad = 4;
  set_pref("SaveLevelValue", 2);
  press("LevelSelectionBackButton");
  EXPECT_TRUE(active("LoadingImage"));
  EXPECT_FALSE(active("LoadingAdImage"));
  EXPECT_NEAR(seconds_until_scene("Scooter Selection"), 2.0, 0.05);
  EXPECT_EQ(pref("SaveLevelValue"), 4);
  // The last part of the event stays 1 although the level is 4, so it is not the level index.
  EXPECT_EQ(count_design("LevelSelection:LevelSelected:1"), 1);
  EXPECT_EQ(count_ad_op("show", "interstitial"), 0);
}

// ---- rewarded-video unlock ----

struct UnlockCase {
  const char* name;
  int count;         // "UnlockLevelValue" before
  int which;         // WhichLevelLoad before
  int newly_opened;  // the button the reward opens, -1 for none
  int marker;        // the WatchAdOnLock element shown, -1 for none
};

void PrintTo(const UnlockCase& c, std::ostream* os) {
  *os << c.name;
}

class RewardedUnlockTest : public LevelSelectionTest,
                           public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(RewardedUnlockTest, RewardRaisesTheCountByOneAndOpensTheButtonAfterTheLevelToPlay) {
  const UnlockCase c = GetParam();
  open_level_selection(c.count);
  wait_for_ads_to_load();
  // Set directly rather than by a click, which would also change the highlight and
  // "SaveLevelValue".
  MainMenuGame::WhichLevelLoad = c.which;
  const int opened_before = open_count();
  press("WatchAdOnLevelSelection_Btn");
  seconds(0.2);  // shown, rewarded and closed on the frames after the call
  EXPECT_EQ(pref("UnlockLevelValue"), c.count + 1);
  EXPECT_EQ(pref("SaveLevelValue"), c.count + 1);
  EXPECT_EQ(MainMenuGame::WhichLevelLoad.get(), c.which + 1);
  // With count 3 and level 2 the reward opens button 3, so the total goes from 3 to 4. With count
  // 3 and level 0 it targets button 1, which is open already, so the total stays 3 although the
  // stored count is now 4.
  const bool opens_new = c.newly_opened >= 0 && c.newly_opened >= opened_before;
  EXPECT_EQ(open_count(), opened_before + (opens_new ? 1 : 0));
  if (c.newly_opened >= 0) {
    EXPECT_TRUE(open(c.newly_opened));
  }
  // The marker follows the old count, not the level played: it is 3 for both cases with count 3.
  // At -1 no index matches, so all fifteen must be off.
  for (int i = 0; i < kLevelButtons; ++i)
    EXPECT_EQ(object("WatchAdOnLock[" + std::to_string(i) + "]").active_self(), i == c.marker) << i;
  EXPECT_EQ(log_count("Unlock Level Value: " + std::to_string(c.count + 1)), 1);
  EXPECT_EQ(log_count("Save Level Value: " + std::to_string(c.count + 1)), 1);
  EXPECT_EQ(log_count("Which Level Load: " + std::to_string(c.which + 1)), 1);

  // The next start opens every button below the new count.
  engine().load_now("MainMenu");
  frames(1);
  // After a reload the stored count alone decides. The case that gained no button before now has 4
  // open, and a count of 16 is cut to 15.
  EXPECT_EQ(open_count(), std::min(c.count + 1, kLevelButtons));
}

INSTANTIATE_TEST_SUITE_P(Cases, RewardedUnlockTest,
                         ::testing::Values(UnlockCase{"PlayingTheHighest", 3, 2, 3, 3},
                                           UnlockCase{"PlayingBelowTheHighest", 3, 0, 1, 3},
                                           UnlockCase{"BeyondTheButtons", kLevelButtons,
                                                      kLevelButtons - 1, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelectionTest, RewardedUnlockWithoutAVideoChangesNothing) {
  // The network is set to offer no ads before the menu starts, so no rewarded video can have
  // loaded by the time the button is pressed.
  network().set_behaviour({.fill = false});
  open_level_selection(2);
  wait_for_ads_to_load();
  press("WatchAdOnLevelSelection_Btn");
  seconds(0.5);
  EXPECT_EQ(pref("UnlockLevelValue"), 2);
  EXPECT_EQ(MainMenuGame::WhichLevelLoad.get(), 0);
  EXPECT_EQ(open_count(), 2);
}

TEST_F(LevelSelectionTest, RewardedUnlockOfflineSaysSoOverTheLevelSelection) {
  open_level_selection(2);
  wait_for_ads_to_load();
  // The connection drops after the ads have had time to load, so the press must check for the
  // connection and not just for a ready video.
  engine().set_reachability(engine::Reachability::NotReachable);
  press("WatchAdOnLevelSelection_Btn");
  frames(2);
  EXPECT_TRUE(active("NoInternetConnection")) << "the notice is on screen over the level buttons";
  EXPECT_EQ(count_ad_op("show", "rewarded"), 0);
  EXPECT_EQ(pref("UnlockLevelValue"), 2);
  press("NoInternetConnectionCloseButton");
  EXPECT_FALSE(active("NoInternetConnection"));
}

TEST_F(LevelSelectionTest, RewardArrivingAfterTheMenuWasLeftIsDropped) {
  // In manual mode the ad stays open until resolve() is called, which lets the scene change in
  // between.
  network().set_behaviour({.show = services::AdBehaviour::Show::Manual});
  open_level_selection(2);
  wait_for_ads_to_load();
  press("WatchAdOnLevelSelection_Btn");
  frames(2);
  engine().load_now("Scooter Selection");
  // The ASSERT proves that an ad was still waiting for its outcome. Without it the unchanged count
  // below could simply mean that no reward was sent.
  ASSERT_TRUE(network().resolve("reward"));
  frames(3);
  EXPECT_EQ(pref("UnlockLevelValue"), 2);
}

}  // namespace
}  // namespace menus_test

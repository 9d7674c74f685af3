// Vehicles and coins on the shipped scenes: the vehicle screen's carousel, purchases and ways
// back, the main menu's vehicle panel with its rewarded vehicle, and the coin display.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/menus/EconomySystem.hpp"
#include "game/menus/MainMenuGame.hpp"
#include "game/menus/PurchasingSelection.hpp"
#include "platform/engine/components/rendering.hpp"
#include "tests/game/menus_fixture.hpp"

namespace menus_test {
namespace {

// Picks the scene a test drives. The two carousels name their arrows differently and price the
// same index differently (vehicle 1 costs 800 on the screen and 100 in the menu), yet a purchase
// on either writes the same "UnlockBike<n>" key.
enum class Carousel { Screen, Menu };

// Shared steps for both carousels. The helpers go through stored preferences, scene loads and
// named buttons, so a test that needs a value present when its scene starts must store it before
// calling an open helper.
class VehicleTest : public MenuSceneTest {
 protected:
  // Writes to the store and nothing else, so it has to run before start_menu() for the menu to
  // start with these values.
  void returning_player() {
    set_pref("ConsentSet", 1);
    set_pref("PrivacyPolicy", 1);
    set_pref("OneTime", 1);
    set_pref("UnlockLevelValue", 1);
  }
  // Loads the scene directly, without passing through the menu. The one frame lets the per-frame
  // displays run once before a test looks at them.
  void open_vehicle_screen() {
    engine().load_now("Scooter Selection");
    frames(1);
  }
  void open_menu_panel() {
    returning_player();
    start_menu();
    press("VehiclePanelButton");
    frames(1);
  }
  // Moves the carousel to `n` with its forward arrow, then lets the price display run.
  void show_vehicle(Carousel c, int n) {
    // Presses are relative, so `n` equals the vehicle's index only while the carousel stands at 0.
    // The vehicle screen opens there; the menu starts from "SaveBikeValue", which must then be
    // missing or 0.
    for (int i = 0; i < n; ++i) press(c == Carousel::Screen ? "ForwardArrow" : "nextMaterial");
    frames(1);
  }
  // Looked up afresh on each call, so a test that loads another scene does not keep a reference
  // into the old one.
  PurchasingSelection& screen() { return component<PurchasingSelection>("PurchasingController"); }
  MainMenuGame& menu() { return component<MainMenuGame>("MainMenuController"); }
  std::string coins_text() { return component<engine::Text>("CoinsText").text; }
};

TEST_F(VehicleTest, CoinDisplayCopiesTheStoredBalanceEveryFrame) {
  open_vehicle_screen();
  // Stored after the scene has opened, so the new balance can reach the static and the text only
  // through the next frame.
  set_pref("Coins", 1234);
  frames(1);
  EXPECT_EQ(EconomySystem::Coins.get(), 1234);
  EXPECT_EQ(coins_text(), "1234");
  EconomySystem::Coins = 5;  // a change that is not stored does not last
  frames(1);
  EXPECT_EQ(EconomySystem::Coins.get(), 1234);
}

// ---- purchases on both carousels, at, above and below the price ----

struct PurchaseCase {
  const char* name;
  Carousel carousel;
  // Both the number of forward presses and the suffix of the unlock key.
  int vehicle;
  int coins;
  bool bought;
  // Coins less the price when bought, e.g. 1000 - 800 = 200; the untouched balance when refused,
  // e.g. 799.
  int balance_after;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failures instead of its raw bytes.
void PrintTo(const PurchaseCase& c, std::ostream* os) {
  *os << c.name;
}

class PurchaseTest : public VehicleTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(PurchaseTest, BuysOnlyWithEnoughCoinsAndUnlocksTheSharedKey) {
  const PurchaseCase c = GetParam();
  const std::string key = "UnlockBike" + std::to_string(c.vehicle);
  set_pref("Coins", c.coins);
  if (c.carousel == Carousel::Screen)
    open_vehicle_screen();
  else
    open_menu_panel();
  show_vehicle(c.carousel, c.vehicle);
  EXPECT_TRUE(active("LockIcon"));
  // No frame runs between this press and the checks up to the wait, so the purchase itself has to
  // update the key, the stored balance, the static, the text and the icons.
  press("UnlockButton");
  EXPECT_EQ(pref(key), c.bought ? 1 : 0);
  EXPECT_EQ(pref("Coins"), c.balance_after);
  EXPECT_EQ(EconomySystem::Coins.get(), c.balance_after);
  EXPECT_EQ(active("NotEnoughCoins"), !c.bought);
  EXPECT_EQ(log_count("NotEnough Coins"), c.bought ? 0 : 1);
  EXPECT_EQ(log_count("Unlocked Text Appear"), c.bought ? 1 : 0);
  if (c.bought) {
    EXPECT_EQ(coins_text(), std::to_string(c.balance_after));
    EXPECT_FALSE(active("LockIcon"));
  }
  // Just past the one second after which the menu takes its notice down.
  seconds(1.1);
  // The menu hides its notice after a second; the vehicle screen leaves it to the scene's button.
  EXPECT_EQ(active("NotEnoughCoins"), !c.bought && c.carousel == Carousel::Screen);

  if (!c.bought) return;
  // The other carousel shows the same vehicle unlocked.
  if (c.carousel == Carousel::Menu) {
    // The vehicle screen ends at index 3, so the menu's vehicle 4 has no counterpart to look at
    // there.
    if (c.vehicle > 3) return;
    // Loading the other scene leaves the stored key as the link between the carousels: what was
    // bought in one must be read back by the other.
    open_vehicle_screen();
    show_vehicle(Carousel::Screen, c.vehicle);
    EXPECT_FALSE(active("PurchasedUI"));
    EXPECT_FALSE(active("LockIcon"));
    EXPECT_FALSE(active("UnlockButton"));
    EXPECT_TRUE(active("BikeSelectButton"));
  } else {
    open_menu_panel();
    show_vehicle(Carousel::Menu, c.vehicle);
    EXPECT_FALSE(active("PurchaseSceneObject"));
    EXPECT_FALSE(active("LockIcon"));
    EXPECT_TRUE(interactable("SelectBike"));
  }
}

// The cases sit on the boundary: 800 coins buy an 800 vehicle and leave 0, while 799 buy nothing.
// Menu prices are 100 times the index, so 450 coins less 200 leave 250. The last argument turns
// each name into part of the test's name, so names must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Prices, PurchaseTest,
    ::testing::Values(PurchaseCase{"ScreenAtPrice", Carousel::Screen, 1, 800, true, 0},
                      PurchaseCase{"ScreenAbovePrice", Carousel::Screen, 1, 1000, true, 200},
                      PurchaseCase{"ScreenBelowPrice", Carousel::Screen, 1, 799, false, 799},
                      PurchaseCase{"ScreenDearest", Carousel::Screen, 3, 2500, true, 0},
                      PurchaseCase{"ScreenSecondBelow", Carousel::Screen, 2, 1499, false, 1499},
                      PurchaseCase{"MenuAtPrice", Carousel::Menu, 1, 100, true, 0},
                      PurchaseCase{"MenuAbovePrice", Carousel::Menu, 2, 450, true, 250},
                      PurchaseCase{"MenuFourth", Carousel::Menu, 4, 400, true, 0},
                      PurchaseCase{"MenuBelowPrice", Carousel::Menu, 3, 299, false, 299}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleTest, BuyingAnUnlockedVehicleChangesNeitherBalanceNorKey) {
  set_pref("Coins", 5000);
  open_vehicle_screen();
  show_vehicle(Carousel::Screen, 1);
  press("UnlockButton");
  ASSERT_EQ(pref("Coins"), 4200);
  // Calls the purchase directly instead of through the button. 5000 - 800 leaves 4200, and a
  // second charge would show as 3400.
  screen().UnlockBike();
  EXPECT_EQ(pref("Coins"), 4200);
  EXPECT_EQ(pref("UnlockBike1"), 1);
}

// ---- carousels ----

TEST_F(VehicleTest, VehicleScreenOpensOnItsOwnIndexAndItsArrowsKeepTheRange) {
  // A stored choice other than 0 makes the next check meaningful: the screen must ignore it and
  // open on vehicle 0.
  set_pref("SaveBikeValue", 2);
  open_vehicle_screen();
  EXPECT_EQ(screen().BikeMaterialNumber, 0);
  EXPECT_TRUE(active("Scooters[0]"));
  EXPECT_FALSE(active("UnlockButton")) << "hidden on the first frame";
  struct Step {
    bool forward;
    int n;
    bool back_usable, forward_usable;
  };
  // Walks from 0 up to 3 and back to 0, so each end is reached once and the arrow pointing past it
  // must be unusable there.
  for (const Step& s :
       {Step{true, 1, true, true}, Step{true, 2, true, true}, Step{true, 3, true, false},
        Step{false, 2, true, true}, Step{false, 1, true, true}, Step{false, 0, false, true}}) {
    press(s.forward ? "ForwardArrow" : "BackArrow");
    SCOPED_TRACE(s.n);
    // Checked before any frame runs: the arrow press itself swaps the models, leaving exactly one
    // of the four active. The price and the purchase panel are checked after the frame below.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(active_self("Scooters[" + std::to_string(i) + "]"), i == s.n);
    EXPECT_EQ(interactable("BackArrow"), s.back_usable);
    EXPECT_EQ(interactable("ForwardArrow"), s.forward_usable);
    frames(1);
    const int prices[] = {0, 800, 1500, 2500};
    if (s.n > 0) {
      EXPECT_EQ(component<engine::Text>("PurchaseRateText").text, std::to_string(prices[s.n]));
    }
    EXPECT_EQ(active("PurchasedUI"), s.n > 0);
  }
}

TEST_F(VehicleTest, MenuPanelArrowsAndPrices) {
  open_menu_panel();
  EXPECT_FALSE(interactable("backMaterial"));
  EXPECT_FALSE(interactable("UnlockButton")) << "vehicle 0 cannot be bought";
  EXPECT_EQ(component<engine::Text>("PurchaseRateText").text, "0");
  const int prices[] = {0, 100, 200, 300, 400};
  for (int n = 1; n <= 5; ++n) {
    press("nextMaterial");
    frames(1);
    SCOPED_TRACE(n);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(active_self("AllCars[" + std::to_string(i) + "]"), i == n);
    // Vehicles 1 to 4 have a price; vehicle 5 is earned by a video and offers "WatchAd" instead.
    // The bound also keeps `prices`, which has five entries, from being read at index 5.
    if (n < 5) {
      EXPECT_EQ(component<engine::Text>("PurchaseRateText").text, std::to_string(prices[n]));
      EXPECT_TRUE(active("UnlockButton"));
      EXPECT_FALSE(active("WatchAd"));
      EXPECT_TRUE(interactable("nextMaterial"));
    } else {
      EXPECT_TRUE(active("WatchAd"));
      EXPECT_TRUE(interactable("WatchAd"));
      EXPECT_FALSE(active("UnlockButton"));
      EXPECT_FALSE(active("PurchaseSceneObject"));
      EXPECT_FALSE(interactable("nextMaterial"));
    }
    EXPECT_TRUE(interactable("backMaterial"));
  }
}

TEST_F(VehicleTest, MenuRewardedVehicleIsGrantedOnce) {
  open_menu_panel();
  seconds(1.5);  // the rewarded video loads
  show_vehicle(Carousel::Menu, 5);
  press("WatchAd");
  seconds(0.2);
  EXPECT_EQ(pref("OneTimeWatchAd"), 1);
  EXPECT_EQ(pref("UnlockBike5"), 1);
  EXPECT_TRUE(interactable("Selected"));
  EXPECT_TRUE(active("UnlockedImage"));
  EXPECT_TRUE(active("UNLOCKTEXT"));
  EXPECT_FALSE(active("LockIcon"));
  EXPECT_EQ(count_design("BikeSelection:RewardGivenOnBikeSelection:1"), 1);
  frames(1);
  EXPECT_FALSE(interactable("WatchAd")) << "the price display closes the offer once granted";

  // Called directly because the button can no longer be pressed. The picture stays hidden and the
  // key stays 1, but the design event is sent again, hence the count of 2 below.
  menu().Access();  // a second video only reopens the select button
  EXPECT_FALSE(active("UnlockedImage"));
  EXPECT_TRUE(interactable("Selected"));
  EXPECT_FALSE(interactable("WatchAd"));
  EXPECT_EQ(pref("OneTimeWatchAd"), 1);
  EXPECT_EQ(count_design("BikeSelection:RewardGivenOnBikeSelection:1"), 2);
}

TEST_F(VehicleTest, MenuRewardedVehicleOfflineShowsTheNoticeAndAsksNoAd) {
  open_menu_panel();
  show_vehicle(Carousel::Menu, 5);
  // The connection goes after the panel is open, so the press itself has to notice it.
  engine().set_reachability(engine::Reachability::NotReachable);
  press("WatchAd");
  seconds(2);
  EXPECT_TRUE(active("NoInternetConnection")) << "only the scene's close button hides it";
  EXPECT_EQ(count_ad_op("show", "rewarded"), 0);
  EXPECT_EQ(pref("OneTimeWatchAd"), 0);
}

// ---- leaving the vehicle screen ----

struct LeaveCase {
  const char* name;
  const char* button;
  int shown;          // the vehicle left shown (2 is locked)
  int stored_before;  // "SaveBikeValue" before, -1 for missing
  bool online;
  // Game-side delay from the button press to the menu's load: 2 seconds, or 4 when an interstitial
  // is shown on the way.
  double seconds_to_menu;
  int interstitials;
  int level_selection;  // "LevelSelection" stored
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
  *os << c.name;
}

class LeaveTest : public VehicleTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, StoresTheShownVehicleAndReturnsToTheMenu) {
  const LeaveCase c = GetParam();
  returning_player();
  start_menu();
  seconds(1.5);  // the ad manager has its interstitial
  // -1 leaves the key unwritten, which stands for a fresh installation.
  if (c.stored_before >= 0) set_pref("SaveBikeValue", c.stored_before);
  // Vehicle 1 has to be unlocked for the case that leaves through the select button.
  set_pref("UnlockBike1", 1);
  press("PlayButton");
  seconds_until_scene("Scooter Selection");
  frames(1);
  show_vehicle(Carousel::Screen, c.shown);
  // Cut only after the interstitial has loaded, so the offline case's count of 0 comes from the
  // missing connection and not from a missing ad.
  if (!c.online) engine().set_reachability(engine::Reachability::NotReachable);
  press(c.button);
  EXPECT_NEAR(seconds_until_scene("MainMenu"), c.seconds_to_menu, 0.05);
  EXPECT_EQ(count_ad_op("show", "interstitial"), c.interstitials);
  EXPECT_EQ(pref("SaveBikeValue"), c.shown);
  // The event carries the choice stored before leaving, plus one, not the vehicle shown: 2 gives
  // "3", and a missing key counts as 0 and gives "1".
  EXPECT_EQ(count_design("BikeSelection:BikeSelected:" +
                         std::to_string(std::max(c.stored_before, 0) + 1)),
            1);
  EXPECT_EQ(log_count(std::to_string(c.shown) + " : Bike Number"), 1);
  // Read as soon as the menu has loaded. The following frame uses the flag to choose between level
  // selection and lobby and resets it to 0, so reading it later would lose it.
  EXPECT_EQ(pref("LevelSelection"), c.level_selection);
  frames(1);
  EXPECT_EQ(active("LevelSelection"), c.level_selection == 1);
  EXPECT_EQ(active("LobbyPanel"), c.level_selection == 0);
  EXPECT_EQ(pref("LevelSelection"), 0);
  EXPECT_EQ(menu().BikeMaterialNumber, c.shown) << "the menu's panel starts from the stored choice";
}

// The three buttons differ in effect: selecting leads to level selection, home and back lead to
// the lobby, and back shows an interstitial when online. All of them store the shown vehicle, even
// the locked vehicle 2.
INSTANTIATE_TEST_SUITE_P(
    Paths, LeaveTest,
    ::testing::Values(LeaveCase{"SelectFreshInstallation", "BikeSelectButton", 1, -1, true, 2.0, 0,
                                1},
                      LeaveCase{"HomeWithALockedVehicle", "HomeButton", 2, 2, true, 2.0, 0, 0},
                      LeaveCase{"BackOnline", "BackButton", 2, 0, true, 4.0, 1, 0},
                      LeaveCase{"BackOffline", "BackButton", 0, 3, false, 2.0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- coins for a rewarded video ----

TEST_F(VehicleTest, RewardedVideoAddsHundredStoredCoins) {
  returning_player();
  start_menu();
  seconds(1.5);
  set_pref("Coins", 40);
  open_vehicle_screen();
  frames(1);
  press("GetCoinsButton");
  EXPECT_TRUE(active("DoubleRewardConfirmation"));
  EXPECT_FALSE(active("BallSelectionPopUp"));
  press("WatchAdForCoinsButton");
  while (pref("Coins") == 40 && engine().frame() < 2000) frames(1);
  // The wait above also ends at engine frame 2000, so a reward that never comes fails here instead
  // of hanging the run.
  EXPECT_EQ(pref("Coins"), 140);
  EXPECT_EQ(coins_text(), "140");
  EXPECT_EQ(count_design("BikeSelection:RewardGiven:1"), 1);
  EXPECT_EQ(log_count("140"), 1);
  EXPECT_FALSE(active("DoubleRewardConfirmation"));
  EXPECT_TRUE(active("BallSelectionPopUp"));

  // The reward itself writes only the store; the display follows on the next frame.
  screen().DoubleReward_Now();
  // 140 + 100 is in the store at once, while the text still shows the previous balance because no
  // frame has run.
  EXPECT_EQ(pref("Coins"), 240);
  EXPECT_EQ(coins_text(), "140");
  frames(1);
  EXPECT_EQ(coins_text(), "240");
}

TEST_F(VehicleTest, RewardedCoinsWithoutAVideoShowTheNoAdsNotice) {
  // Set before the menu starts, so the ad requests made from there on already go unfilled.
  network().set_behaviour({.fill = false});
  returning_player();
  start_menu();
  seconds(1.5);
  open_vehicle_screen();
  press("GetCoinsButton");
  press("WatchAdForCoinsButton");
  EXPECT_EQ(count_design("BikeSelection:RewardFailed:1"), 1);
  EXPECT_TRUE(active("NoAdsAvailable"));
  EXPECT_TRUE(active("BallSelectionPopUp"));
  EXPECT_FALSE(active("DoubleRewardConfirmation"));
  EXPECT_EQ(pref("Coins"), 0);
}

TEST_F(VehicleTest, RewardedCoinsOfflineShowTheNoticeForOneSecond) {
  open_vehicle_screen();
  engine().set_reachability(engine::Reachability::NotReachable);
  press("GetCoinsButton");
  press("WatchAdForCoinsButton");
  EXPECT_TRUE(active("NoInternetConnection"));
  // 0.9 and then 1.1 seconds after the press bracket the one second the notice stays up.
  seconds(0.9);
  EXPECT_TRUE(active("NoInternetConnection"));
  seconds(0.2);
  EXPECT_FALSE(active("NoInternetConnection"));
  EXPECT_EQ(count_ad_op("show", "rewarded"), 0);
}

// ---- the vehicle screen's frame step ----

TEST_F(VehicleTest, PopUpsAreDrawnByTheInterfaceCamera) {
  open_vehicle_screen();
  auto& canvas = component<engine::Canvas>("UICanvas");
  EXPECT_TRUE(active("BallRendererCamera"));
  EXPECT_FALSE(active("UIRendererCamera"));
  EXPECT_EQ(canvas.worldCamera.get(), &component<engine::Camera>("BallRendererCamera"));
  for (const char* popup : {"NoInternetConnection", "NoAdAvailablePopup", "NotEnoughCoins",
                            "Unlocked_PopUp", "WatchAdToContinue_PopUp", "DoubleReward_PopUp"}) {
    SCOPED_TRACE(popup);
    // Activated directly, without the button that normally opens it, so the camera switch must
    // come from the frame step. Each pop-up is closed again before the next, which proves that it
    // triggers the switch on its own.
    object(popup).set_active(true);
    frames(1);
    EXPECT_TRUE(active("UIRendererCamera"));
    EXPECT_FALSE(active("BallRendererCamera"));
    EXPECT_EQ(canvas.worldCamera.get(), &component<engine::Camera>("UIRendererCamera"));
    object(popup).set_active(false);
    frames(1);
    EXPECT_TRUE(active("BallRendererCamera"));
    EXPECT_EQ(canvas.worldCamera.get(), &component<engine::Camera>("BallRendererCamera"));
  }
}

TEST_F(VehicleTest, SkyTurnsFiveDegreesPerSecondOfGameTime) {
  open_vehicle_screen();
  seconds(2);
  // An assertion that ends the test, since the lines below dereference the material.
  ASSERT_TRUE(engine::skybox_material());
  // Tied to total game time rather than to the two seconds waited: at 2.0 seconds the angle is 10
  // degrees.
  EXPECT_NEAR(engine::skybox_material()->GetFloat("_Rotation"), engine::Time::time() * 5.0, 1e-3);
  const float before = engine::skybox_material()->GetFloat("_Rotation");
  // With the scale at 0 frames still run but game time stands still, so the angle must not move.
  engine::Time::set_time_scale(0.0f);
  seconds(1);
  EXPECT_FLOAT_EQ(engine::skybox_material()->GetFloat("_Rotation"), before);
}

TEST_F(VehicleTest, VehicleScreenAppliesTheSettingsWithoutPictures) {
  // A stored 1 silences here: "Sound" mutes the five sources and "Music" keeps the lobby track
  // from playing. "Vibrate" at 0 gives a single 300 ms vibration as the screen opens.
  set_pref("Sound", 1);
  set_pref("Vibrate", 0);
  set_pref("Music", 1);
  open_vehicle_screen();
  for (const char* name : {"NextBack", "TapSound", "BikeSelectSound", "ChangeBikeSound", "Arrow"})
    EXPECT_TRUE(source(name).mute) << name;
  EXPECT_FALSE(source("LobbySound").isPlaying());
  EXPECT_EQ(events_of("vibrate", "ms"), std::vector<nlohmann::json>{300});
  // Opening the screen stores the first vehicle as unlocked; the test never sets this key.
  EXPECT_EQ(pref("UnlockBike0"), 1);
  engine().quit();
  EXPECT_EQ(count_design("BikeSelection:QuitGame:1"), 1);
}

}  // namespace
}  // namespace menus_test

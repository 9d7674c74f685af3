// The main menu's vehicle panel: six vehicles, four bought with coins and one granted once for a
// rewarded video. It unlocks vehicles (the same "UnlockBike" keys the vehicle screen uses) but
// never stores a choice.
#include <array>
#include <string>

#include "game/ads/Analytics.hpp"
#include "game/menus/EconomySystem.hpp"
#include "game/menus/MainMenuGame.hpp"
#include "game/menus/menu_support.hpp"
#include "game/saved_state/keys.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/saturating.hpp"

namespace key = saved_state::key;
using engine::Prefs;
using engine::set_active;

namespace {
// Prices of the panel's vehicles 1 to 4; vehicle 0 is free and vehicle 5 costs one video.
constexpr std::array<int, 4> kPanelPrices{100, 200, 300, 400};
constexpr int kRewardedVehicle = 5;

// Vehicle 0 gets no special case: it counts as unlocked through its own key, which
// PurchasingSelection::on_first_frame sets to 1.
bool vehicle_unlocked(int n) {
  return Prefs::get_int(saved_state::unlock_bike_key(n)) == 1;
}
}  // namespace

void MainMenuGame::LevelSelected(bool needed) {
  EnterInPurchasePanel = needed;
}

// Sets up the purchase controls for the current vehicle and leaves its price in PurchaseRate,
// which UnlockBike later charges. The price must therefore be refreshed after the carousel moves
// and before a purchase.
void MainMenuGame::show_vehicle_price() {
  const int n = BikeMaterialNumber;
  if (n == 0) {
    PurchaseRate = 0;
    engine::set_text(PurchaseRateText, "0");
    set_active(UnlockButton, true);
    set_active(WatchAd, false);
  } else if (n >= 1 && n <= 4) {
    // An owned vehicle has nothing to sell, so the panel and the last price stay as they were.
    if (Prefs::get_int(saved_state::unlock_bike_key(n)) != 0) return;
    set_active(PurchaseSceneObject, true);
    // The table starts at vehicle 1, hence the shift: vehicle 3 reads entry 2, a price of 300.
    PurchaseRate = kPanelPrices[static_cast<std::size_t>(n - 1)];
    engine::set_text(PurchaseRateText, std::to_string(PurchaseRate));
    set_active(UnlockButton, true);
    set_active(WatchAd, false);
  } else if (n == kRewardedVehicle) {
    set_active(WatchAd, true);
    // Once the video has been used its button stays visible but cannot be pressed; before that it
    // is live and the coin price is hidden.
    if (Prefs::get_int(key::kOneTimeWatchAd) == 1) {
      engine::set_interactable(WatchAd, false);
    } else {
      engine::set_interactable(WatchAd, true);
      set_active(PurchaseSceneObject, false);
    }
    set_active(UnlockButton, false);
  } else {
    hide_watch_ad_button_when_switched_off();
  }
}

// Moves the carousel one step, then derives the lock, the buttons and the arrows from the new
// index. It does not set the price; show_vehicle_price does.
void MainMenuGame::BikeSelect(bool isIncrement) {
  BikeMaterialNumber = engine::saturating_add(BikeMaterialNumber, isIncrement ? 1 : -1);
  const int n = BikeMaterialNumber;
  // Hiding every car first means the previous index need not be remembered.
  for (auto& car : AllCars) set_active(car, false);
  set_active(engine::element(AllCars, n), true);
  if (vehicle_unlocked(n)) {
    set_active(PurchaseSceneObject, false);
    set_active(LockIcon, false);
    engine::set_interactable(SelectBike, true);
    engine::set_interactable(UnlockButton, false);
    engine::set_interactable(WatchAd, false);
  } else {
    set_active(PurchaseSceneObject, true);
    engine::set_interactable(UnlockButton, true);
    set_active(LockIcon, true);
    engine::set_interactable(SelectBike, false);
  }
  // Vehicles 2 and 3 need no branch: they are reached from 1 or 4, where the arrows they need are
  // already on. Vehicle 1 turns back on the arrow that 0 disabled, and 4 does the same for the one
  // that 5 disabled.
  if (n == 0) {
    engine::set_interactable(backMaterial, false);
  } else if (n == 1) {
    engine::set_interactable(nextMaterial, true);
    engine::set_interactable(backMaterial, true);
  } else if (n == 4) {
    engine::set_interactable(nextMaterial, true);
  } else if (n == kRewardedVehicle) {
    engine::set_interactable(nextMaterial, false);
  }
}

// Buys the current vehicle at PurchaseRate. Every check comes before the first change to the
// balance, so a refused purchase costs nothing.
void MainMenuGame::UnlockBike() {
  const int n = BikeMaterialNumber;
  // An exact balance is enough: 300 coins buy the vehicle priced 300 and leave 0.
  if (EconomySystem::Coins < PurchaseRate) {
    engine::Log::info("NotEnough Coins");
    set_active(NotEnoughCoins, true);
    start_sequence(NotEnoughCoins_Co());
    return;
  }
  // Any non-zero key counts as already bought, and returning here prevents a second charge.
  if (Prefs::get_int(saved_state::unlock_bike_key(n)) != 0) {
    set_active(PurchaseSceneObject, true);
    set_active(LockIcon, true);
    engine::set_interactable(SelectBike, false);
    return;
  }
  set_active(PurchaseSceneObject, false);
  // The balance lives in the static, the label and the store; all three are brought into line
  // here.
  EconomySystem::Coins = engine::saturating_sub(EconomySystem::Coins, PurchaseRate);
  if (auto* economy = EconomySystem::Instance.get().get())
    engine::set_text(economy->CoinsText, std::to_string(EconomySystem::Coins.get()));
  // Stored in the same step: the coin display copies the stored balance every frame.
  Prefs::set_int(key::kCoins, EconomySystem::Coins);
  engine::Log::info("Unlocked Text Appear");
  set_active(UNLOCKTEXT, true);
  set_active(UnlockedImage, true);
  start_sequence(Unlocked_CO());
  set_active(LockIcon, false);
  engine::set_interactable(SelectBike, true);
  engine::set_interactable(UnlockButton, false);
  // This key is what makes the purchase last: BikeSelect reads it to show the vehicle as unlocked,
  // and show_vehicle_price to stop offering it.
  Prefs::set_int(saved_state::unlock_bike_key(n), 1);
}

// Takes the notice down one second after UnlockBike shows it.
engine::TimedSequence MainMenuGame::NotEnoughCoins_Co() {
  co_await engine::Seconds(1);
  set_active(NotEnoughCoins, false);
}

engine::TimedSequence MainMenuGame::Unlocked_CO() {
  co_await engine::Seconds(1);
  set_active(UnlockedImage, false);
}

void MainMenuGame::WatchAdFunc() {
  if (!engine::Application::online()) {
    // No operation hides this notice again; the scene's close button does.
    set_active(NoInternetConnection, true);
    return;
  }
  // Access grants the vehicle; FailedReward leaves everything as it was.
  request_rewarded(*this, &MainMenuGame::Access, &MainMenuGame::FailedReward);
}

// Handles a finished video. The first one stores the grant and shows the unlocked notice; later
// ones take the early return and store nothing.
void MainMenuGame::Access() {
  Analytics::LogEvent("BikeSelection", "RewardGivenOnBikeSelection", 1);
  if (Prefs::get_int(key::kOneTimeWatchAd) != 0) {
    // Granted before: a second video only reopens the select button.
    set_active(WatchAd, true);
    if (auto* button = engine::component_of<engine::Button>(WatchAd)) {
      // Enabled but not interactable: the button is kept on show without accepting presses.
      button->set_enabled(true);
      button->interactable = false;
    }
    set_active(UnlockedImage, false);
    set_active(LockIcon, false);
    engine::set_interactable(Selected, true);
    return;
  }
  // Two keys are needed: this one marks the video offer as used, the next marks vehicle 5 as owned
  // for BikeSelect.
  Prefs::set_int(key::kOneTimeWatchAd, 1);
  Prefs::set_int(saved_state::unlock_bike_key(kRewardedVehicle), 1);
  set_active(WatchAd, true);
  set_active(LockIcon, false);
  engine::set_interactable(Selected, true);
  set_active(UnlockedImage, true);
  set_active(UNLOCKTEXT, true);
}

// Nothing is stored, so the one-time offer stays open for another try.
void MainMenuGame::FailedReward() {}

// Vehicle 0 is free, so there is nothing to unlock while it is shown.
void MainMenuGame::OneTimePlayerPref() {
  if (BikeMaterialNumber == 0) engine::set_interactable(UnlockButton, false);
}

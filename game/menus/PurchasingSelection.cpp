/*
 * Runs the vehicle shop: a carousel index selects the model, its stored unlock key decides between
 * the select and buy controls, and a purchase moves coins into that key. Work is split between
 * events and frames: BikeSelect sets the controls once per step, while on_frame refreshes the
 * price and picks the camera. UnlockBike charges whatever price the frame step left in
 * PurchaseRate. The exits differ in what they set beforehand, but all run one timed sequence that
 * ends in SelectLevel, where the choice is stored and the main menu loaded.
 */
#include "game/menus/PurchasingSelection.hpp"

#include <array>
#include <string>

#include "game/ads/Analytics.hpp"
#include "game/menus/EconomySystem.hpp"
#include "game/menus/menu_support.hpp"
#include "game/saved_state/keys.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/saturating.hpp"
#include "platform/services/device.hpp"

namespace key = saved_state::key;
using engine::Prefs;
using engine::set_active;

namespace {
// Prices of vehicles 1 to 3; vehicle 0 is free.
constexpr std::array<int, 3> kScreenPrices{800, 1500, 2500};
constexpr int kCoinsForVideo = 100;
constexpr int kPurchaseVibrationMs = 300;
// A full turn of the sky takes 360 / 5 = 72 seconds.
constexpr float kSkyDegreesPerSecond = 5.0f;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Engine steps

void PurchasingSelection::on_first_frame() {
  // The first live instance keeps the slot; a later one takes it only if the handle no longer
  // resolves.
  if (!Instance.get()) Instance = engine::Handle<PurchasingSelection>(this);
  menus::apply_stored_settings(*this);
  // Stores the free vehicle as owned, so that code testing the key for 1, here and in the main
  // menu's panel, needs no exception for index 0.
  Prefs::set_int(saved_state::unlock_bike_key(0), 1);
  set_active(UnlockButton, false);
}

void PurchasingSelection::on_frame() {
  // The angle comes from total running time rather than from adding up steps, so frame rate has no
  // effect on the speed.
  if (auto& sky = engine::skybox_material())
    sky->SetFloat("_Rotation", static_cast<float>(engine::Time::time()) * kSkyDegreesPerSecond);
  // Chosen afresh every frame, so code that opens or closes a pop-up need not switch cameras
  // itself.
  WhichCamera(any_popup_open());
  show_vehicle_price();
}

void PurchasingSelection::on_quit() {
  Analytics::LogEvent("BikeSelection", "QuitGame", 1);
}

// Tells on_frame whether the interface camera is needed. A new pop-up that should be drawn by that
// camera has to be added to this list; NoAdsAvailable and BallSelectionPopUp are not in it.
bool PurchasingSelection::any_popup_open() const {
  for (const ObjectRef* popup : {&NoInternetConnection, &NoAdAvailablePopup, &NotEnoughCoins,
                                 &Unlocked_PopUp, &WatchAdToContinue_PopUp, &DoubleReward_PopUp})
    if (engine::is_active(*popup)) return true;
  return false;
}

void PurchasingSelection::WhichCamera(bool check) {
  // Pop-ups are drawn by the interface camera; otherwise the vehicle camera draws the interface
  // over the vehicles.
  const ObjectRef& on = check ? UIRendererCamera : BallRendererCamera;
  const ObjectRef& off = check ? BallRendererCamera : UIRendererCamera;
  // The chosen camera goes on before the other goes off, so there is no moment between the two
  // calls with both switched off.
  set_active(on, true);
  set_active(off, false);
  engine::SceneObject* canvas_object = UICanvas.get();
  engine::Canvas* canvas = canvas_object ? canvas_object->get_component<engine::Canvas>() : nullptr;
  engine::SceneObject* camera_object = on.get();
  // The canvas must follow the switch, or it would go on pointing at the camera just turned off. A
  // missing canvas or camera object leaves the old link in place.
  if (canvas && camera_object)
    canvas->worldCamera =
        engine::Handle<engine::Camera>(camera_object->get_component<engine::Camera>());
}

void PurchasingSelection::show_vehicle_price() {
  // Runs every frame and keeps PurchaseRate in step with the carousel. An owned vehicle from 1 to
  // 3 matches neither branch, so the controls set by BikeSelect or UnlockBike stay and the last
  // price remains in the field.
  const int n = BikeMaterialNumber;
  if (n == 0) {
    set_active(PurchasedUI, false);
    set_active(UnlockButton, false);
  } else if (n >= 1 && n <= 3 && Prefs::get_int(saved_state::unlock_bike_key(n)) == 0) {
    set_active(PurchasedUI, true);
    // Vehicle 1 is entry 0 of the table, so vehicle 2 reads entry 1 and costs 1500.
    PurchaseRate = kScreenPrices[static_cast<std::size_t>(n - 1)];
    engine::set_text(PurchaseRateText, std::to_string(PurchaseRate));
    set_active(UnlockButton, true);
  }
}

// ---------------------------------------------------------------------------------------------
// Carousel and purchase

void PurchasingSelection::hide_all_vehicles() {
  for (auto& vehicle : Scooters) set_active(vehicle, false);
}

// Moves the carousel one step and sets the controls for the new vehicle. The price follows from
// show_vehicle_price in the frame step.
void PurchasingSelection::BikeSelect(bool isIncrement) {
  BikeMaterialNumber = engine::saturating_add(BikeMaterialNumber, isIncrement ? 1 : -1);
  const int n = BikeMaterialNumber;
  hide_all_vehicles();
  set_active(engine::element(Scooters, n), true);
  // The select button is hidden as a whole object, not just disabled, and may be absent from the
  // scene, hence the null checks below.
  engine::SceneObject* select = BikeSelectButton ? &BikeSelectButton->object() : nullptr;
  // A locked vehicle can be looked at but offers no select button; an owned one offers no
  // purchase.
  if (Prefs::get_int(saved_state::unlock_bike_key(n)) == 1) {
    set_active(PurchasedUI, false);
    set_active(LockIcon, false);
    if (select) select->set_active(true);
    set_active(UnlockButton, false);
  } else {
    set_active(PurchasedUI, true);
    set_active(UnlockButton, true);
    set_active(LockIcon, true);
    if (select) select->set_active(false);
  }
  // The arrows keep the index within 0 to 3. Each end disables the arrow that leads outwards, and
  // vehicles 1 and 2 enable both, which undoes either end.
  if (n == 0) {
    engine::set_interactable(BackArrow, false);
  } else if (n == 1 || n == 2) {
    engine::set_interactable(ForwardArrow, true);
    engine::set_interactable(BackArrow, true);
  } else if (n == 3) {
    engine::set_interactable(ForwardArrow, false);
  }
}

// Buys the shown vehicle. Both refusals return before any coins move, and the unlock key is
// written in the same call as the new balance.
void PurchasingSelection::UnlockBike() {
  const int n = BikeMaterialNumber;
  engine::SceneObject* select = BikeSelectButton ? &BikeSelectButton->object() : nullptr;
  // The price was set by show_vehicle_price on an earlier frame. A balance equal to it passes: 800
  // coins buy vehicle 1 and leave 0.
  if (EconomySystem::Coins < PurchaseRate) {
    engine::Log::info("NotEnough Coins");
    set_active(NotEnoughCoins, true);  // the scene's own button closes it
    return;
  }
  // A vehicle whose key is already set is not charged again.
  if (Prefs::get_int(saved_state::unlock_bike_key(n)) != 0) {
    set_active(PurchasedUI, true);
    set_active(LockIcon, true);
    if (select) select->set_active(false);
    return;
  }
  set_active(PurchasedUI, false);
  // The static holds the working balance; the label and the store are updated from it below, so
  // the three agree when this returns.
  EconomySystem::Coins = engine::saturating_sub(EconomySystem::Coins, PurchaseRate);
  if (auto* economy = EconomySystem::Instance.get().get())
    engine::set_text(economy->CoinsText, std::to_string(EconomySystem::Coins.get()));
  // Stored in the same step: the coin display copies the stored balance every frame.
  Prefs::set_int(key::kCoins, EconomySystem::Coins);
  engine::Log::info("Unlocked Text Appear");
  set_active(LockIcon, false);
  if (select) select->set_active(true);
  set_active(UnlockButton, false);
  // From here on BikeSelect treats the vehicle as owned, and show_vehicle_price stops bringing the
  // purchase controls back on the next frame.
  Prefs::set_int(saved_state::unlock_bike_key(n), 1);
}

// ---------------------------------------------------------------------------------------------
// Leaving the screen

void PurchasingSelection::BallSelectionToMainMenu() {
  // SelectLevel turns this flag into the stored level-selection value 1. No other exit sets it.
  isMainMenu = true;
  hide_all_vehicles();
  set_active(LoadingImage, true);
  set_active(LoadingAdImage, false);
  set_active(LoadingScreenPanel, true);
  // Cleared so that the sequence skips the interstitial; this has to happen before it starts.
  isInternetAvailable = false;
  start_sequence(SelectButtonForGameplay_Co());
}

// Leaves without an interstitial, like BallSelectionToMainMenu, but does not touch isMainMenu or
// hide the vehicles.
void PurchasingSelection::BackToLobbyMainMenu() {
  set_active(LoadingImage, true);
  set_active(LoadingAdImage, false);
  set_active(LoadingScreenPanel, true);
  isInternetAvailable = false;
  start_sequence(SelectButtonForGameplay_Co());
}

// The one exit that may show an interstitial: the loading screen helper decides, and its answer is
// kept for the sequence.
void PurchasingSelection::BackToLobby() {
  hide_all_vehicles();
  isInternetAvailable =
      menus::show_loading_screen(LoadingScreenPanel, LoadingImage, LoadingAdImage);
  start_sequence(SelectButtonForGameplay_Co());
}

// Shared by all three exits. The loading screen stays for 2 seconds, or for 4 when an interstitial
// is requested in the middle, and then SelectLevel changes scene.
engine::TimedSequence PurchasingSelection::SelectButtonForGameplay_Co() {
  co_await engine::Seconds(2);
  if (isInternetAvailable) {
    // Without an ad manager the request is skipped, but the second wait still runs.
    if (auto* manager = ad_manager()) manager->ShowInterstitial();
    co_await engine::Seconds(2);
  }
  SelectLevel();
}

void PurchasingSelection::SelectLevel() {
  // The event carries the choice made last time, read before this one is stored.
  Analytics::LogEvent(
      "BikeSelection", "BikeSelected",
      static_cast<float>(engine::saturating_add(Prefs::get_int(key::kSaveBikeValue), 1)));
  // Hands the main menu its starting hint: 1 after BallSelectionToMainMenu, otherwise 0 unless the
  // scene set the flag. It must be stored before the scene is loaded, as must the vehicle on the
  // next line.
  Prefs::set_int(key::kLevelSelection, isMainMenu ? 1 : 0);
  Prefs::set_int(key::kSaveBikeValue, BikeMaterialNumber);
  engine::Log::info(std::to_string(BikeMaterialNumber) + " : Bike Number");
  engine::Scenes::load(saved_state::scene::kMainMenu);
}

// ---------------------------------------------------------------------------------------------
// Coins for a rewarded video

void PurchasingSelection::WatchAdToGetMoreCoins() {
  // Offline, the notice is shown for a second and no video is requested. It is one of the pop-ups
  // that any_popup_open checks, so the interface camera takes over for that time.
  if (!engine::Application::online()) {
    set_active(NoInternetConnection, true);
    start_sequence(NoInternetConnection_CO());
    return;
  }
  // DoubleReward_Now pays out; ActiveLevelComplete handles the case where no reward was earned.
  request_rewarded(*this, &PurchasingSelection::DoubleReward_Now,
                   &PurchasingSelection::ActiveLevelComplete);
}

engine::TimedSequence PurchasingSelection::NoInternetConnection_CO() {
  co_await engine::Seconds(1);
  set_active(NoInternetConnection, false);
}

void PurchasingSelection::DoubleReward_Now() {
  Analytics::LogEvent("BikeSelection", "RewardGiven", 1);
  // Adds to the stored balance, not to EconomySystem::Coins: the coin display copies the store
  // every frame and brings the rest up to date. A stored 450 becomes 550, and saturation keeps a
  // huge balance from wrapping.
  const int balance = engine::saturating_add(Prefs::get_int(key::kCoins), kCoinsForVideo);
  Prefs::set_int(key::kCoins, balance);
  engine::Log::info(std::to_string(balance));
  // Closes the confirmation and returns to the selection pop-up, as the failure path does too.
  set_active(DoubleRewardConfirmation, false);
  set_active(BallSelectionPopUp, true);
}

// Pays nothing, and opens the no-ads notice along with the selection pop-up.
void PurchasingSelection::ActiveLevelComplete() {
  Analytics::LogEvent("BikeSelection", "RewardFailed", 1);
  set_active(DoubleRewardConfirmation, false);
  set_active(BallSelectionPopUp, true);
  set_active(NoAdsAvailable, true);
}

// ---------------------------------------------------------------------------------------------
// Settings switches (this screen has no switch pictures)

void PurchasingSelection::SoundOn() {
  engine::Log::info("Sound On Func Called");
  // Lifts both a paused and a silenced listener, since either one would keep the sources unmuted
  // below from being heard.
  engine::Listener::set_paused(false);
  engine::Listener::set_volume(1.0f);
  // The sound, music and vibration switches store 0 for on and 1 for off, so a value of 0 means
  // enabled.
  Prefs::set_int(key::kSound, 0);
  engine::set_mute(NextBack, false);
  engine::set_mute(TapSound, false);
  // Played after its own unmute, so that the click is audible as confirmation.
  engine::play(TapSound);
  engine::set_mute(BikeSelectSound, false);
  engine::set_mute(ChangeBikeSound, false);
  engine::set_mute(Arrow, false);
}

void PurchasingSelection::SoundOff() {
  engine::Log::info("Sound Off Func Called");
  // The listener is left alone and the five effect sources are muted one by one, so LobbySound
  // goes on under the music switch. A new effect source must be added both here and in SoundOn.
  Prefs::set_int(key::kSound, 1);
  engine::set_mute(NextBack, true);
  engine::set_mute(TapSound, true);
  engine::set_mute(BikeSelectSound, true);
  engine::set_mute(ChangeBikeSound, true);
  engine::set_mute(Arrow, true);
}

void PurchasingSelection::VibrationOff() {
  engine::Log::info("Vibration On Func Called");
  // Stores 0, the enabled value, and gives a 300 ms buzz so the player feels the setting take
  // effect.
  Prefs::set_int(key::kVibrate, 0);
  services::Vibration::vibrate(kPurchaseVibrationMs);
}

void PurchasingSelection::VibrationOn() {
  engine::Log::info("Vibration off Func Called");
  // Stores 1, the disabled value, and does not vibrate.
  Prefs::set_int(key::kVibrate, 1);
}

void PurchasingSelection::MusicOn() {
  // Starts the lobby music at once; the stored 0 keeps the choice for later.
  menus::start_music(LobbySound);
  engine::Log::info("Music On Func Called");
  Prefs::set_int(key::kMusic, 0);
}

void PurchasingSelection::MusicOff() {
  menus::stop_music(LobbySound);
  engine::Log::info("Music off Func Called");
  Prefs::set_int(key::kMusic, 1);
  // The click sources are handed over after the music has stopped and the choice is stored;
  // NextBack and Arrow are not among them.
  menus::clicks_after_music_off({&TapSound, &BikeSelectSound, &ChangeBikeSound});
}

// ---------------------------------------------------------------------------------------------
// Scene description

void PurchasingSelection::describe(engine::TypeBuilder<PurchasingSelection>& t) {
  // Registered through its own call because the member is private. The names are plain strings, so
  // renaming a C++ member does not change the name it is registered under.
  t.private_field("isMainMenu", &PurchasingSelection::isMainMenu);
  t.field("Scooters", &PurchasingSelection::Scooters)
      .field("NoAdAvailablePopup", &PurchasingSelection::NoAdAvailablePopup)
      .field("Unlocked_PopUp", &PurchasingSelection::Unlocked_PopUp)
      .field("WatchAdToContinue_PopUp", &PurchasingSelection::WatchAdToContinue_PopUp)
      .field("DoubleReward_PopUp", &PurchasingSelection::DoubleReward_PopUp)
      .field("PurchaseRate", &PurchasingSelection::PurchaseRate)
      .field("BikeMaterialNumber", &PurchasingSelection::BikeMaterialNumber)
      .field("PurchasedUI", &PurchasingSelection::PurchasedUI)
      .field("LockIcon", &PurchasingSelection::LockIcon)
      .field("BikeSelectButton", &PurchasingSelection::BikeSelectButton)
      .field("UnlockButton", &PurchasingSelection::UnlockButton)
      .field("NotEnoughCoins", &PurchasingSelection::NotEnoughCoins)
      .field("BackArrow", &PurchasingSelection::BackArrow)
      .field("ForwardArrow", &PurchasingSelection::ForwardArrow)
      .field("PurchaseRateText", &PurchasingSelection::PurchaseRateText)
      .field("LoadingImage", &PurchasingSelection::LoadingImage)
      .field("LoadingAdImage", &PurchasingSelection::LoadingAdImage)
      .field("LoadingScreenPanel", &PurchasingSelection::LoadingScreenPanel)
      .field("isInternetAvailable", &PurchasingSelection::isInternetAvailable)
      .field("Arrow", &PurchasingSelection::Arrow)
      .field("BallSelectionPopUp", &PurchasingSelection::BallSelectionPopUp)
      .field("NextBack", &PurchasingSelection::NextBack)
      .field("TapSound", &PurchasingSelection::TapSound)
      .field("LobbySound", &PurchasingSelection::LobbySound)
      .field("BikeSelectSound", &PurchasingSelection::BikeSelectSound)
      .field("ChangeBikeSound", &PurchasingSelection::ChangeBikeSound)
      .field("UICanvas", &PurchasingSelection::UICanvas)
      .field("UIRendererCamera", &PurchasingSelection::UIRendererCamera)
      .field("BallRendererCamera", &PurchasingSelection::BallRendererCamera)
      .field("NoInternetConnection", &PurchasingSelection::NoInternetConnection)
      .field("NoAdsAvailable", &PurchasingSelection::NoAdsAvailable)
      .field("DoubleRewardConfirmation", &PurchasingSelection::DoubleRewardConfirmation);

  // Operations are registered by name as well, sequences included. The private helpers for hiding
  // vehicles, refreshing the price and checking pop-ups are left out and can be changed freely
  // within this class.
  t.op("BikeSelect", &PurchasingSelection::BikeSelect)
      .op("UnlockBike", &PurchasingSelection::UnlockBike)
      .op("BallSelectionToMainMenu", &PurchasingSelection::BallSelectionToMainMenu)
      .op("BackToLobbyMainMenu", &PurchasingSelection::BackToLobbyMainMenu)
      .op("BackToLobby", &PurchasingSelection::BackToLobby)
      .op("SelectButtonForGameplay_Co", &PurchasingSelection::SelectButtonForGameplay_Co)
      .op("SelectLevel", &PurchasingSelection::SelectLevel)
      .op("WatchAdToGetMoreCoins", &PurchasingSelection::WatchAdToGetMoreCoins)
      .op("NoInternetConnection_CO", &PurchasingSelection::NoInternetConnection_CO)
      .op("DoubleReward_Now", &PurchasingSelection::DoubleReward_Now)
      .op("ActiveLevelComplete", &PurchasingSelection::ActiveLevelComplete)
      .op("WhichCamera", &PurchasingSelection::WhichCamera)
      .op("SoundOn", &PurchasingSelection::SoundOn)
      .op("SoundOff", &PurchasingSelection::SoundOff)
      .op("VibrationOn", &PurchasingSelection::VibrationOn)
      .op("VibrationOff", &PurchasingSelection::VibrationOff)
      .op("MusicOn", &PurchasingSelection::MusicOn)
      .op("MusicOff", &PurchasingSelection::MusicOff);
}

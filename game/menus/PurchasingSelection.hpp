#pragma once
// The vehicle screen ("Scooter Selection"): a carousel of four vehicles in 3D, buying with coins,
// a rewarded video for 100 coins, and three ways back to the main menu that store the shown
// vehicle as the chosen one.
#include <vector>

#include "platform/engine/components/audio.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"
#include "platform/engine/core/statics.hpp"

class PurchasingSelection : public engine::Component {
 public:
  using ObjectRef = engine::ObjectRef;
  using AudioRef = engine::Handle<engine::AudioSource>;

  static constexpr const char* kTypeName = "PurchasingSelection";
  static inline engine::Static<engine::Handle<PurchasingSelection>> Instance{
      "PurchasingSelection.Instance"};

  // Fields in the order the scene lists them.
  std::vector<ObjectRef> Scooters;
  ObjectRef NoAdAvailablePopup, Unlocked_PopUp, WatchAdToContinue_PopUp, DoubleReward_PopUp;
  int PurchaseRate = 0;
  int BikeMaterialNumber = 0;  // the screen opens on the scene's value, not on the stored choice
  ObjectRef PurchasedUI;
  ObjectRef LockIcon;
  engine::Handle<engine::Button> BikeSelectButton;
  ObjectRef UnlockButton;
  ObjectRef NotEnoughCoins;
  ObjectRef BackArrow, ForwardArrow;
  engine::Handle<engine::Text> PurchaseRateText;
  ObjectRef LoadingImage, LoadingAdImage, LoadingScreenPanel;
  bool isInternetAvailable = false;
  AudioRef Arrow;
  ObjectRef BallSelectionPopUp;
  AudioRef NextBack, TapSound, LobbySound, BikeSelectSound, ChangeBikeSound;
  ObjectRef UICanvas, UIRendererCamera, BallRendererCamera;
  ObjectRef NoInternetConnection, NoAdsAvailable, DoubleRewardConfirmation;

  void on_first_frame() override;
  void on_frame() override;
  void on_quit() override;

  void BikeSelect(bool isIncrement);
  void UnlockBike();
  void BallSelectionToMainMenu();
  void BackToLobbyMainMenu();
  void BackToLobby();
  engine::TimedSequence SelectButtonForGameplay_Co();
  void SelectLevel();
  void WatchAdToGetMoreCoins();
  engine::TimedSequence NoInternetConnection_CO();
  void DoubleReward_Now();
  void ActiveLevelComplete();
  void WhichCamera(bool check);
  void SoundOn();
  void SoundOff();
  void VibrationOn();
  void VibrationOff();
  void MusicOn();
  void MusicOff();

  static void describe(engine::TypeBuilder<PurchasingSelection>& t);

 private:
  void hide_all_vehicles();
  void show_vehicle_price();
  bool any_popup_open() const;

  bool isMainMenu = false;  // leaving through the select path
};

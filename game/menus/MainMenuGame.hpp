#pragma once
// The main menu's controller: consent screen, lobby, settings switches, links, exit pop-up, the
// level selection and the menu's vehicle panel. It lives as long as the "MainMenu" scene; the
// background storm and the sparkles belong to it too.
#include <string>
#include <vector>

#include "platform/engine/components/audio.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"
#include "platform/engine/core/statics.hpp"

class MainMenuGame : public engine::Component {
 public:
  using ObjectRef = engine::ObjectRef;
  using ImageRef = engine::Handle<engine::Image>;
  using AudioRef = engine::Handle<engine::AudioSource>;
  using ButtonRef = engine::Handle<engine::Button>;

  static constexpr const char* kTypeName = "MainMenuGame";

  // Fields in the order the scene lists them.
  ObjectRef BG1;
  std::vector<ObjectRef> WatchAdOnLock;
  ObjectRef WatchAdOnLevelSelection_Btn;
  ObjectRef LevelSelection;
  static inline engine::Static<engine::Handle<MainMenuGame>> Instance{"MainMenuGame.Instance"};
  ObjectRef UNLOCKTEXT;
  ImageRef SoundOnImage, SoundOffImage, VibrationOnImage, VibrationOffImage, MusicOnImage,
      MusicOffImage;
  AudioRef NextBack, TapSound, LobbySound, BikeSelectSound, ChangeBikeSound;
  ObjectRef PurchaseSceneObject;
  ObjectRef ExitPopUp;
  bool EnterInPurchasePanel = false;
  std::vector<ObjectRef> AllCars;
  ObjectRef WatchAd;
  ObjectRef NoInternetConnection;
  ObjectRef LoadingImage, LoadingAdImage;
  ObjectRef LoadingScreenPanel, LobbyPanel, PrivacyPolicyPanel;
  std::vector<ButtonRef> allButtons;
  std::vector<ObjectRef> allButtonsSceneobject;
  ButtonRef nextButton, backButton;
  // The 0-based level the gameplay scene plays; carried across scene loads within a run.
  static inline engine::Static<int> WhichLevelLoad{"MainMenuGame.WhichLevelLoad", 0};
  ObjectRef NotEnoughCoins;
  ObjectRef UnlockedImage;
  ObjectRef Selected;
  ObjectRef LockIcon;
  ObjectRef UnlockButton;
  ButtonRef SelectButton;
  int BikeMaterialNumber = 0;  // the scene's value is the default for the stored choice
  ObjectRef nextMaterial, backMaterial;
  ButtonRef SelectBike;
  engine::Handle<engine::Text> PurchaseRateText;
  int PurchaseRate = 0;
  bool isInternetAvailable = false;
  ObjectRef Sparkles_Particles, Storm_Particles;

  // ---- engine steps ----
  void on_create() override;
  void on_first_frame() override;
  void on_frame() override;
  void on_quit() override;

  // ---- main menu ----
  void SoundOn();
  void SoundOff();
  void VibrationOn();
  void VibrationOff();
  void MusicOn();
  void MusicOff();
  engine::TimedSequence TimeDelay();
  void OnAccept();
  void PlayButtonClicked_Func();
  void IconAdCanvasActivator(bool decide);
  void ExitSound();
  void Quit();
  void MoreGames();
  void PrivacyPolicy();
  void VisitSite();
  void RateUs();
  void TapSound_Func();
  void LobbySound_Func();
  void BikeSelectSound_Func();
  void ChangeBikeSound_Func();
  void NextBack_FUnc();
  void BG_Handler();
  engine::TimedSequence BG_Co();

  // ---- level selection ----
  void LevelUnlockingSystem();
  void OnLevelClick(int LevelNumber);
  void NextLevelInterface(bool isIncrement);
  void SelectButtonForGameplay();
  void BallSelectionInterface();
  void LevelSelectionBackPressed();
  engine::TimedSequence SelectButtonForGameplay_Co();
  void SelectLevel();
  void UnlockLevel();
  void WatchAdToUnlockLevel();
  void WatchAdCompleteWatchAdOnOtherLevel();
  void RewardCancel();

  // ---- vehicle panel ----
  void LevelSelected(bool needed);
  void BikeSelect(bool isIncrement);
  void UnlockBike();
  engine::TimedSequence NotEnoughCoins_Co();
  engine::TimedSequence Unlocked_CO();
  void WatchAdFunc();
  void Access();
  void FailedReward();
  void OneTimePlayerPref();

  static void describe(engine::TypeBuilder<MainMenuGame>& t);

 private:
  // Opening a level button: usable, lock overlay (child 1) hidden.
  void open_level_button(std::size_t index);
  // The vehicle panel's price display, run by the frame step while the panel is open.
  void show_vehicle_price();
  void hide_watch_ad_button_when_switched_off();

  int temp = 0;        // highlighted level button
  int LevelIndex = 0;  // shown page of level buttons
  bool exitsound = true;
  bool back_key_held_ = false;  // the back key as it was on the last frame
  bool isBackPressed = false;
  bool isFinalButtonPress = false;
  ObjectRef icon_ad_canvas_;  // the object tagged "Icon Ad", found once and kept while it lives
};

#pragma once
// The gameplay scene's controller and hub: from level start to level outcome and navigation.
// Level objects reach it through GamePlay::Instance.
#include <memory>
#include <string>
#include <vector>

#include "game/gameplay/LevelTable.hpp"
#include "platform/engine/components/audio.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"
#include "platform/engine/core/statics.hpp"

class GamePlay : public engine::Component {
 public:
  using ObjectRef = engine::ObjectRef;
  using AudioRef = engine::Handle<engine::AudioSource>;
  using TextRef = engine::Handle<engine::Text>;
  using MaterialRef = std::shared_ptr<engine::Material>;

  static constexpr const char* kTypeName = "GamePlay";
  static inline engine::Static<engine::Handle<GamePlay>> Instance{"GamePlay.Instance"};
  static inline engine::Static<int> Counter{"GamePlay.Counter", 0};

  // ---- level and placement ----
  int currentLevelIndex = 0;
  std::vector<ObjectRef> Levels_Container;
  std::vector<ObjectRef> allCar;
  ObjectRef CurrentController;
  ObjectRef LevelSpawnPosition0, LevelSpawnPosition1, LevelSpawnPosition2, LevelSpawnPosition3,
      LevelSpawnPosition4, LevelSpawnPosition5, LevelSpawnPosition6, LevelSpawnPosition7,
      LevelSpawnPosition8, LevelSpawnPosition9;
  ObjectRef FPSPlayer_Obj;
  int Coroutine_Handler = 0;  // the level's selector from the level table, once it is set up
  // What every level index sets up (content/scenes/Cafe/level-table.json).
  engine::Handle<LevelTable> levelTable;

  // ---- HUD: what the player sees over the level, its buttons, hints, fade and panels ----
  struct Hud {
    ObjectRef LevelNumber, LevelNumberUI, PauseButton, TouchControlPanel, Task_Levels_UI,
        CrossHair_Handler, MiniMap_UI;
    // level buttons
    ObjectRef AttackButton, AttackButtonLevel5, UseButton, CrossHair;
    // hints
    ObjectRef Hint_UI, HintTextDisplay;
    // fade
    engine::Handle<engine::CanvasGroup> FadeCanvasGroup;
    bool FadeCheck = false;
    // loading and pause panels
    ObjectRef LoadingScreenPanel, PausePanel, LoadingImage, LoadingAdImage, ControlsCanvas;
  };
  Hud hud;
  // ---- story: openings, set dressing and story events ----
  struct Story {
    // openings
    ObjectRef Dreaming_CutScene, WakingUp_CutScene, SkipCutSceneButton1, SkipCutSceneButton2,
        ComingBackFromHome_CutScene, FireAI_CutScene;
    // set dressing
    ObjectRef Old_House, New_House, NewShop_Door1, NewShop_Door2, Door_1_Level7, Door_2_Level7,
        Level7_MonitorScreen1, Level7_MonitorScreen2, Level7_MonitorScreen3;
    MaterialRef Fortnite_Mat, GTA_Mat, Black_Mat;
    // story events
    std::vector<ObjectRef> All_Lights_Level3;
    ObjectRef All_Lights_CutScene, Bulb1_Level3, Bulb2_Level3, Bulb3_Level3, SittingOnPC_CutScene,
        MiniGameStart, HorseComingWithBoxes, UserComingIn_CutScene, Arrow1_Level7, Arrow2_Level7,
        Arrow3_Level7, KeyDisplayImage, LevelCompleteCutScene, StandardCamera;
    std::vector<ObjectRef> KeyImages;
    MaterialRef White_Mat_Level3;
  };
  Story story;
  // ---- level objects: held items, objectives, and what the player handles in the levels ----
  struct LevelObjects {
    // held items (each carries the kit's HeldWeapon)
    ObjectRef Bat_FPS, Mop_FPS, Chairs_FPS, Nothing_FPS, Fire_Extinghser, Smoke_Fire_Extinghser;
    // objectives
    ObjectRef Fire1, Fire2, Fire3, Fire4, Fire5;
    std::vector<ObjectRef> Garbage_Level5;
    bool isLevel5Complete = false;
    bool isLevel10Needed = false;
    // player interaction
    ObjectRef Level4Waypoint1, Level4Waypoint2, Level4Waypoint3, Level4Waypoint4;
    ObjectRef Level4Chair1, Level4Chair2, Level4Chair3, Level4Chair4;
    ObjectRef Level4Chair1_Dummy, Level4Chair2_Dummy, Level4Chair3_Dummy, Level4Chair4_Dummy;
    ObjectRef Arrow_Level8, Arrow1_Level9, Arrow2_Level9, Arrow3_Level9;
    ObjectRef Ragdoll_Mia, Ragdoll_Elven, Ragdoll_Brian, Ragdoll_Alex;
    ObjectRef Ref_Obj, playerHealthBar, LastCheckPointPosition;
  };
  LevelObjects levelObjects;
  // ---- outcome: the result screens, lives, reward and the level's end ----
  struct Outcome {
    ObjectRef LevelComplete, GameOver, TimerOverText, LevelFailedText, DoYouReallyWannaWatchAd,
        LivesDisplay, DoubleRewardConfirmationPopUp, DoubleCoins_Button, NoAdAvailable,
        NoInternetConnection, rewardButton, nextButtonGO, MainMenuSimple, RestartSimple,
        LastLevelMainMenu, RestartLastlevel, LevelCompleteImage, WellDoneImage, TimerUI, Timer,
        DummyHolder;
    TextRef LevelCompleteCoinsText, LivesText;
    int Lives = 3;
    int Final_Coins = 0;
    bool isGameOver = false;
    bool isComplete = false;
  };
  Outcome outcome;
  // ---- navigation ----
  bool isInternetAvailable = false;
  // ---- audio ----
  struct Audio {
    AudioRef ButtonHitSound, GamePlaySound, LevelCompleteSound, GameOverFailed, BottleSprayUp,
        MainSwitchBoard, Dead_Sound, Door_Open_Sound, Door_Closed_Sound, Drawer_Open_Sound,
        Drawer_Close_Sound, Truck_Gate_Hit_Sound, Truck_Gate_Missed_Sound,
        Truck_Gate_Start_DriveOff, WiperForward, WiperBackward, Things_PickUpSound,
        WoodenChairPlacement, AnythingPickUp;
    AudioRef CoinTickSound;  // each step of the result screen's coin count-up
    ObjectRef OldGameplaySound, NewGameplaySound;
    bool isNeeded = false;
  };
  Audio audio;

  // ---- level start ----
  // The level table's row for the level being played (the story's own table when the scene has
  // none), or null when the table has no row for it.
  const LevelTable::Level* level_setup() const;
  void FadeSetup();
  void LevelSelection();
  engine::TimedSequence CarPositionAssignDelay();
  engine::TimedSequence Level_Handler();
  void write_task();  // the level number and the task manager's task of this level
  engine::TimedSequence Dreaming_CutScene_Co();
  engine::TimedSequence CutBackFromHome_Co();
  void Stop_Dreaming_CutScene_Co();
  void ControlsActive(bool Needed);
  void SelectWeapon(int whichWeapon);
  void Chappiyaan();
  void Sounds_Manager();
  void CheckAllSoundsWorking();
  void SoundOn();
  void SoundOff();
  engine::TimedSequence AudioBlockerFromStart();

  // ---- level outcome ----
  void LevelCompleteAction();
  void LevelFailedAction();
  engine::TimedSequence TimeDelay();
  engine::TimedSequence UpdateCurrency(TextRef textElement, int reward, bool addPlus);
  void SetAnimationText(TextRef textElement, int amount, bool addplus);
  void TickCoin();
  void DoubleReward();
  void DoubleReward_Now();
  void ActiveLevelComplete();
  void Reward();
  void Access();
  engine::TimedSequence RewardAdDelay();
  void FailedReward();
  engine::TimedSequence NoInternetConnection_CO();
  void RewardButtonClick();
  void WatchAdForHealth();
  void GiveFullHealth();
  void RemainSameHealth();
  void SpawnFromLastCheckPoint();
  void EndLevel();
  void LevelComplete_Func();
  void GameOver_Func();
  void ReviveButtonHit();

  // ---- story events ----
  void Lighting_Setup();
  engine::TimedSequence AllLighting_Co();
  void Stairs_Func();
  void UserComingIn();
  engine::TimedSequence UserComingIn_Co();
  void Start_Mini_Game();
  engine::TimedSequence Start_Mini_Game_Co();
  void Purchased_Complete();
  void HorseComingWithBoxes_Func();
  engine::TimedSequence HorseComingWithBoxes_Co();
  void Keys_Handler(int Key_Number);
  void Key2Setup();
  void Key3Setup();
  void LevelComplete_CutScene();
  engine::TimedSequence LevelComplete_CutScene_Co();

  // ---- per-frame control ----
  void TimeScale(bool timeScale);
  void SettingTimeScale(float timescale);
  void ControlsDeactivate();
  void BackToGameplay();

  // ---- pause, restart, next level, menu, audio ----
  void NextButtonMain();
  engine::TimedSequence NextButtonClicked();
  void NextLevel();
  void NextLevelOrMainMenu();
  void Restart();
  void RestartForPausedAndLevelFailed();
  void RestartLastLevelFunc();
  void MainMenuLastLevelFunc();
  void MainMenuButtonHit();
  void GameplayToMainMenu();
  engine::TimedSequence MainMenu();
  void PauseButtonHit();
  void AnalyONPauseButton();
  void ResumeButtonHit();
  void AnalyticsOnResumeButton();
  void TapSound();
  void EngineSound();
  void AudioListenerController(bool audio);
  void GameplaySound_Func();
  void MusicOn();
  void MusicOff();

  // ---- engine calls ----
  void on_create() override;
  void on_first_frame() override;
  void on_frame() override;
  void on_quit() override;

  static void describe(engine::TypeBuilder<GamePlay>& t);

 private:
  // The last level's result screens: its main menu and restart buttons instead of the next level.
  static void show_last_level_buttons(const Outcome& screens);

  bool garbage_list_reported_ = false;  // a short garbage list is reported once, not every frame
};

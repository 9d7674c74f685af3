// Level outcome: the two entry points, the outcome routine, the coin count-up, the rewarded
// offers on the result screens and the respawn at the last checkpoint.
#include <algorithm>
#include <string>
#include <vector>

#include "game/ads/Analytics.hpp"
#include "game/ads/ad_requests.hpp"
#include "game/gameplay/GamePlay.hpp"
#include "game/gameplay/TimerGame.hpp"
#include "game/gameplay/text_formats.hpp"
#include "game/saved_state/keys.hpp"
#include "game/saved_state/settings.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/saturating.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/services/device.hpp"

using engine::component_of;
using engine::RealSeconds;
using engine::Seconds;
using engine::set_active;
using saved_state::setting_on;
namespace key = saved_state::key;

namespace {
constexpr int kOutcomeVibrationMs = 300;

void show_interstitial() {
  if (auto* a = ad_manager()) a->ShowInterstitial();
}

// The object at the same place under `copy` as `original` has under `root` (the same child
// positions from the root down), or an empty reference when `original` is not under `root`.
engine::ObjectRef counterpart(const engine::ObjectRef& original, const engine::SceneObject& root,
                              engine::SceneObject& copy) {
  std::vector<std::size_t> path;
  const engine::SceneObject* o = original.get();
  for (; o && o != &root; o = o->parent()) {
    const engine::SceneObject* parent = o->parent();
    if (!parent) return {};
    const auto& siblings = parent->children();
    path.push_back(static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), o) -
                                            siblings.begin()));
  }
  if (!o) return {};
  engine::SceneObject* at = &copy;
  for (auto it = path.rbegin(); it != path.rend() && at; ++it) at = at->child(*it);
  return at ? at->handle() : engine::ObjectRef();
}

// A respawn copies the beaten first-person rig. The copy becomes the player in control: the
// beaten rig is put away (two rigs would both walk on the same input, and opponents would keep
// standing over the dead one), and the controller's references into the rig (the held items,
// the followed player) move to the copy's own items, so item changes reach the player who plays.
void hand_over_to_respawned_rig(GamePlay& g, const engine::ObjectRef& beaten) {
  engine::SceneObject* old_rig = beaten.get();
  engine::SceneObject* new_rig = g.CurrentController.get();
  if (!old_rig || !new_rig || old_rig == new_rig) return;
  if (!old_rig->get_component<fpskit::FirstPersonPlayer>()) return;
  GamePlay::LevelObjects& items = g.levelObjects;
  for (engine::ObjectRef* ref :
       {&items.Bat_FPS, &items.Mop_FPS, &items.Chairs_FPS, &items.Nothing_FPS,
        &items.Fire_Extinghser, &items.Smoke_Fire_Extinghser, &g.FPSPlayer_Obj})
    if (engine::ObjectRef moved = counterpart(*ref, *old_rig, *new_rig)) *ref = moved;
  old_rig->set_active(false);
  services::Minimap::set_target(g.FPSPlayer_Obj);
  // A fresh rig: full hit points whatever the chosen rig had left when it was copied.
  if (auto* player = new_rig->get_component<fpskit::FirstPersonPlayer>()) player->Revive();
}

int analytics_level_number() {
  return engine::saturating_add(engine::Prefs::get_int(key::kSaveLevelValue), 1);
}
}  // namespace

void GamePlay::LevelCompleteAction() {
  levelObjects.isLevel5Complete = true;
  levelObjects.isLevel10Needed = true;
  engine::Log::info("How Much Time Level Complete");
  outcome.isGameOver = false;
  outcome.isComplete = true;
  start_sequence(TimeDelay());
}

void GamePlay::LevelFailedAction() {
  set_active(outcome.LevelFailedText, true);
  set_active(outcome.TimerOverText, false);
  outcome.isGameOver = true;
  outcome.isComplete = false;
  engine::Log::info("Level Failed Called By Function");
  start_sequence(TimeDelay());
}

engine::TimedSequence GamePlay::TimeDelay() {
  ControlsActive(false);
  if (auto* cover = hud.FadeCanvasGroup.get()) cover->object().set_active(false);
  co_await Seconds(2);
  if (outcome.isGameOver) {
    engine::Log::info("Level Failed Called From Gameplay Script");
    Analytics::LogLevelFail(analytics_level_number());
    if (setting_on(key::kVibrate)) services::Vibration::vibrate(kOutcomeVibrationMs);
    engine::Listener::set_paused(true);
    set_active(outcome.TimerUI, false);
    engine::Time::set_time_scale(0.0f);
    outcome.isGameOver = false;
    show_interstitial();
    if (setting_on(key::kSound)) {
      if (auto* s = audio.GameOverFailed.get()) {
        s->ignoreListenerPause = true;
        s->ignoreListenerVolume = true;
        s->Play();
      }
    }
    if (setting_on(key::kVibrate)) services::Vibration::vibrate(kOutcomeVibrationMs);
    set_active(outcome.GameOver, true);
  }
  if (outcome.isComplete) {
    engine::play(audio.LevelCompleteSound);
    Analytics::LogLevelComplete(analytics_level_number());
    if (setting_on(key::kVibrate)) services::Vibration::vibrate(kOutcomeVibrationMs);
    if (setting_on(key::kSound)) {
      if (auto* s = audio.LevelCompleteSound.get()) {
        s->ignoreListenerPause = true;
        s->ignoreListenerVolume = true;
        s->Play();
      }
    }
    engine::Prefs::set_int(key::kLevelNumber,
                           engine::saturating_add(engine::Prefs::get_int(key::kLevelNumber), 1));
    engine::Listener::set_paused(true);
    set_active(outcome.TimerUI, false);
    services::RatePopup::count_custom_event();
    services::RatePopup::ask_to_show();
    show_interstitial();
    engine::Time::set_time_scale(0.0f);
    set_active(outcome.LevelComplete, true);
    outcome.isComplete = false;
    engine::Prefs::set_int(key::kCoins, engine::saturating_add(engine::Prefs::get_int(key::kCoins),
                                                               outcome.Final_Coins));
    start_sequence(UpdateCurrency(outcome.LevelCompleteCoinsText, outcome.Final_Coins, true));
  }
}

engine::TimedSequence GamePlay::UpdateCurrency(TextRef textElement, int reward, bool addPlus) {
  // Real time: the result screen that shows the count has frozen game time.
  co_await RealSeconds(0.1);
  if (reward <= 50) {
    SetAnimationText(textElement, reward, addPlus);
    co_return;
  }
  const int step = static_cast<int>(static_cast<float>(reward) * 0.02f);
  int shown = 0;
  while (true) {
    if (shown >= reward) {
      SetAnimationText(textElement, reward, addPlus);
      co_return;
    }
    SetAnimationText(textElement, shown, addPlus);
    // The count moves every frame; a tick on every third step keeps them apart to the ear.
    if (step > 0 && (shown / step) % 3 == 0) TickCoin();
    co_await engine::NextFrame();
    shown = engine::saturating_add(shown, step);
  }
}

// The count-up ticks like coins dropping; the result screen has paused the listener, so the tick
// is heard past it, and only while sound effects are on.
void GamePlay::TickCoin() {
  if (!setting_on(key::kSound)) return;
  if (auto* tick = audio.CoinTickSound.get()) {
    tick->ignoreListenerPause = true;
    tick->ignoreListenerVolume = true;
    tick->Play();
  }
}

void GamePlay::SetAnimationText(TextRef textElement, int amount, bool addplus) {
  if (auto* t = textElement.get())
    t->text = (addplus ? "+" : "Coins: ") + gameplay::grouped_amount(amount);
}

void GamePlay::DoubleReward() {
  if (engine::Application::online()) {
    request_rewarded(*this, &GamePlay::DoubleReward_Now, &GamePlay::ActiveLevelComplete);
  } else {
    set_active(outcome.NoInternetConnection, true);
    start_sequence(NoInternetConnection_CO());
  }
}

void GamePlay::DoubleReward_Now() {
  set_active(outcome.DoubleRewardConfirmationPopUp, false);
  set_active(outcome.LevelComplete, true);
  engine::Prefs::set_int(key::kCoins, engine::saturating_add(engine::Prefs::get_int(key::kCoins),
                                                             outcome.Final_Coins));
  outcome.Final_Coins = engine::saturating_mul(2, outcome.Final_Coins);
  start_sequence(UpdateCurrency(outcome.LevelCompleteCoinsText, outcome.Final_Coins, true));
  set_active(outcome.DoubleCoins_Button, false);
}

void GamePlay::ActiveLevelComplete() {
  set_active(outcome.LevelComplete, true);
  set_active(outcome.NoAdAvailable, true);
}

engine::TimedSequence GamePlay::NoInternetConnection_CO() {
  co_await Seconds(1);
  set_active(outcome.NoInternetConnection, false);
}

void GamePlay::Reward() {
  if (engine::Application::online()) {
    request_rewarded(*this, &GamePlay::Access, &GamePlay::FailedReward);
  } else {
    set_active(outcome.NoInternetConnection, true);
    start_sequence(NoInternetConnection_CO());
  }
}

void GamePlay::Access() {
  start_sequence(RewardAdDelay());
}

engine::TimedSequence GamePlay::RewardAdDelay() {
  co_await RealSeconds(1);
  FadeSetup();
  set_active(outcome.TimerUI, true);
  set_active(outcome.Timer, true);
  set_active(outcome.LivesDisplay, true);
  outcome.Lives = 3;
  Analytics::LogEvent("Gameplay", "RewardGiven On LevelFailed", 1);
  TimerGame* timer = TimerGame::Instance.get().get();
  if (timer && timer->LevelFailedCheck) {
    timer->currentTimeLeft = 200.0f;
    timer->LevelFailedCheck = false;
    ControlsActive(true);
  } else {
    SpawnFromLastCheckPoint();
  }
  // Whatever ended the level, the player in control goes on alive with full hit points: one the
  // bullies killed would otherwise stay dead in the kit, unable to walk or swing, although the
  // revive gave three lives.
  if (auto* player = component_of<fpskit::FirstPersonPlayer>(CurrentController)) player->Revive();
  ControlsActive(true);
  set_active(hud.PauseButton, true);
  set_active(outcome.GameOver, false);
  engine::Time::set_time_scale(1.0f);
  engine::Log::info("Watch Ads Function called");
  CheckAllSoundsWorking();
}

void GamePlay::FailedReward() {
  Analytics::LogEvent("Gameplay", "RewardFailed", 1);
  engine::Time::set_time_scale(1.0f);
  set_active(outcome.NoAdAvailable, true);
}

void GamePlay::RewardButtonClick() {
  if (setting_on(key::kSound)) engine::play(audio.ButtonHitSound);
  if (auto* button = component_of<engine::Button>(outcome.rewardButton)) {
    button->interactable = false;
    engine::Handle<engine::Button> locked(button);
    // Owned by the controller so the lock ends with the level run.
    start_sequence([](engine::Handle<engine::Button> b) -> engine::TimedSequence {
      co_await RealSeconds(2);
      if (auto* again = b.get()) again->interactable = true;
    }(locked));
  }
}

void GamePlay::WatchAdForHealth() {
  if (engine::Application::online()) {
    request_rewarded(*this, &GamePlay::GiveFullHealth, &GamePlay::RemainSameHealth);
  } else {
    set_active(outcome.NoInternetConnection, true);
    start_sequence(NoInternetConnection_CO());
  }
}

void GamePlay::GiveFullHealth() {
  CheckAllSoundsWorking();
  set_active(hud.HintTextDisplay, true);
  set_active(outcome.DoYouReallyWannaWatchAd, false);
}

void GamePlay::RemainSameHealth() {
  set_active(outcome.NoAdAvailable, true);
}

void GamePlay::SpawnFromLastCheckPoint() {
  const int choice = engine::Prefs::get_int(key::kSaveBikeValue);
  if (choice < 0 || choice >= static_cast<int>(allCar.size()) ||
      !allCar[static_cast<std::size_t>(choice)].get()) {
    engine::Log::warning("no vehicle " + std::to_string(choice) + " in GamePlay.allCar to respawn");
    return;
  }
  engine::SceneObject* checkpoint = levelObjects.LastCheckPointPosition.get();
  if (!checkpoint) {
    engine::Log::warning("no last checkpoint to respawn at");
    return;
  }
  const ObjectRef previous = CurrentController;
  engine::SceneObject& copy = engine::Objects::instantiate(
      *allCar[static_cast<std::size_t>(choice)], checkpoint->transform().position(),
      checkpoint->transform().rotation());
  // The chosen rig may itself have been put away by an earlier respawn; its copy plays.
  copy.set_active(true);
  CurrentController = ObjectRef(&copy);
  hand_over_to_respawned_rig(*this, previous);
  if (auto* holder = outcome.DummyHolder.get()) engine::Objects::destroy(*holder);
}

void GamePlay::show_last_level_buttons(const Outcome& screens) {
  set_active(screens.nextButtonGO, false);
  set_active(screens.MainMenuSimple, false);
  set_active(screens.RestartSimple, false);
  set_active(screens.LastLevelMainMenu, true);
  set_active(screens.RestartLastlevel, true);
}

void GamePlay::EndLevel() {
  const LevelTable::Level* level = level_setup();
  if (!level || !level->lastLevel) return;
  show_last_level_buttons(outcome);
  set_active(outcome.LevelCompleteImage, false);
  set_active(outcome.WellDoneImage, true);
}

void GamePlay::LevelComplete_Func() {
  engine::play(audio.LevelCompleteSound);
}
void GamePlay::GameOver_Func() {
  engine::play(audio.GameOverFailed);
}
void GamePlay::ReviveButtonHit() {
  engine::stop(audio.GameOverFailed);
}

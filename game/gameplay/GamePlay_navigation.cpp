// Pause, resume, restart, next level, the way back to the menu, the quit step and the small
// audio operations the scene binds.
#include "game/ads/Analytics.hpp"
#include "game/ads/ad_requests.hpp"
#include "game/gameplay/GamePlay.hpp"
#include "game/menus/MainMenuGame.hpp"
#include "game/saved_state/keys.hpp"
#include "game/saved_state/settings.hpp"
#include "game/tags.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/saturating.hpp"

using engine::Seconds;
using engine::set_active;
using saved_state::setting_on;
namespace key = saved_state::key;

namespace {
// Loading the active scene again starts the level afresh. Which level then plays is decided by
// MainMenuGame::WhichLevelLoad, which the new controller reads in on_create.
void reload_gameplay() {
  engine::Scenes::load(engine::Scenes::active_index());
}

// Progress is written only when the player goes on from a level (next level or restart).
void save_progress(int current_level_index) {
  // The stored value is the index plus one, and the unlock value moves only when that value has
  // caught up with it. From index 3 the save is 4: an unlock value of 4 becomes 5, while one of 7
  // stays, so replaying an early level never locks later ones.
  engine::Prefs::set_int(key::kSaveLevelValue, engine::saturating_add(current_level_index, 1));
  const int saved = engine::Prefs::get_int(key::kSaveLevelValue);
  if (saved >= engine::Prefs::get_int(key::kUnlockLevelValue))
    engine::Prefs::set_int(key::kUnlockLevelValue, engine::saturating_add(saved, 1));
}
}  // namespace

void GamePlay::NextButtonMain() {
  start_sequence(NextButtonClicked());
}

engine::TimedSequence GamePlay::NextButtonClicked() {
  // The result screen has frozen game time, and the two-second wait below counts game time, so the
  // scale must be restored first or the wait would not end.
  engine::Time::set_time_scale(1.0f);
  set_active(hud.LoadingScreenPanel, true);
  set_active(hud.PausePanel, false);
  set_active(outcome.LevelComplete, false);
  co_await Seconds(2);
  NextLevel();
  NextLevelOrMainMenu();
}

void GamePlay::NextLevel() {
  engine::Time::set_time_scale(1.0f);
  reload_gameplay();
}

void GamePlay::NextLevelOrMainMenu() {
  save_progress(currentLevelIndex);
  // WhichLevelLoad belongs to the class, not to a scene object, so the new index outlives the
  // scene change. It saturates rather than wrapping at the top of the int range.
  MainMenuGame::WhichLevelLoad = engine::saturating_add(MainMenuGame::WhichLevelLoad, 1);
}

// WhichLevelLoad is left alone, so the same level loads again although progress is saved as if it
// had been passed.
void GamePlay::Restart() {
  save_progress(currentLevelIndex);
  engine::Time::set_time_scale(1.0f);
  reload_gameplay();
}

// Unlike Restart this writes no progress, since the level was not finished.
void GamePlay::RestartForPausedAndLevelFailed() {
  engine::Time::set_time_scale(1.0f);
  reload_gameplay();
}

void GamePlay::RestartLastLevelFunc() {
  engine::Time::set_time_scale(1.0f);
  reload_gameplay();
}

void GamePlay::MainMenuLastLevelFunc() {
  engine::Scenes::load(saved_state::scene::kMainMenu);
}

void GamePlay::MainMenuButtonHit() {
  if (setting_on(key::kSound)) engine::play(audio.ButtonHitSound);
  // The connection is sampled once: the loading picture chosen here and the interstitial branch in
  // MainMenu both follow this one value, even if the connection changes during the wait.
  isInternetAvailable = engine::Application::online();
  set_active(hud.LoadingImage, !isInternetAvailable);
  set_active(hud.LoadingAdImage, isInternetAvailable);
  engine::Time::set_time_scale(1.0f);
  set_active(hud.LoadingScreenPanel, true);
  set_active(hud.PausePanel, false);
  set_active(outcome.LevelComplete, false);
  start_sequence(MainMenu());
}

void GamePlay::GameplayToMainMenu() {
  Analytics::LogEvent("Gameplay", "MoveToMainMenuFromGameplay", 1);
  if (auto* a = ad_manager()) a->ShowBanner();
  MainMenuButtonHit();
}

// Offline the menu loads after 2 s; online the interstitial is requested at 2 s and the load
// follows at 4 s.
engine::TimedSequence GamePlay::MainMenu() {
  co_await Seconds(2);
  if (isInternetAvailable) {
    if (auto* a = ad_manager()) a->ShowInterstitial();
    co_await Seconds(2);
  }
  engine::Scenes::load(saved_state::scene::kMainMenu);
}

void GamePlay::PauseButtonHit() {
  // Muting leaves the track playing silently, and CheckAllSoundsWorking on resume sets the mute
  // again from the music setting.
  if (auto* music = audio.GamePlaySound.get()) music->mute = true;
  Analytics::LogEvent("Gameplay", "Paused", 1);
}

void GamePlay::AnalyONPauseButton() {
  if (auto* a = ad_manager()) a->ShowInterstitial();
}

void GamePlay::ResumeButtonHit() {
  // The stored value is 0 for sound on and 1 for sound off, as SoundOn and SoundOff write it.
  const int sound = engine::Prefs::get_int(key::kSound);
  if (sound == 0)
    engine::play(audio.ButtonHitSound);
  else if (sound == 1)
    SoundOff();
  CheckAllSoundsWorking();
}

void GamePlay::AnalyticsOnResumeButton() {
  Analytics::LogEvent("Gameplay", "Resume", 1);
}

void GamePlay::on_quit() {
  Analytics::LogEvent("Gameplay", "QuitGame", 1);
}

void GamePlay::TapSound() {
  if (!setting_on(key::kSound)) return;
  if (auto* click = audio.ButtonHitSound.get()) {
    // Without this the tap would be silent on screens that pause the listener.
    click->ignoreListenerPause = true;
    click->Play();
  }
}

void GamePlay::EngineSound() {
  if (engine::SceneObject* body = engine::Objects::find_with_tag(tags::kBody))
    if (auto* source = body->get_component<engine::AudioSource>()) source->Play();
}

// The parameter hides the audio member inside this method; true pauses the listener and false lets
// it run.
void GamePlay::AudioListenerController(bool audio) {
  engine::Listener::set_paused(audio);
}

void GamePlay::GameplaySound_Func() {
  engine::play(audio.GamePlaySound);
}
void GamePlay::MusicOn() {
  engine::play(audio.GamePlaySound);
}
void GamePlay::MusicOff() {
  engine::stop(audio.GamePlaySound);
}

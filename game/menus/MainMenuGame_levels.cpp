// The main menu's level selection: the unlock pass, level clicks, page arrows, the loading
// screen on the way to gameplay or the vehicle screen, and the rewarded-video unlock.
#include <string>

#include "game/ads/Analytics.hpp"
#include "game/menus/MainMenuGame.hpp"
#include "game/menus/menu_support.hpp"
#include "game/saved_state/keys.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/saturating.hpp"

namespace key = saved_state::key;
using engine::element;
using engine::Prefs;
using engine::set_active;

// Makes a level playable by enabling its button and hiding child 1, the lock. If the lookup yields
// no button, nothing changes. Nothing is stored here, so callers keep the unlock count themselves.
void MainMenuGame::open_level_button(std::size_t index) {
  auto* button = element(allButtons, static_cast<long>(index)).get();
  if (!button) return;
  button->interactable = true;
  if (auto* lock = button->object().child(1)) lock->set_active(false);
}

// Opens buttons from index 0 up to the stored count: a count of 3 visits 0, 1 and 2, and zero or
// less visits none. Comparing as long keeps a negative count from turning into a huge unsigned
// number. Buttons past the count are left as they are, not locked again.
void MainMenuGame::LevelUnlockingSystem() {
  // The count is read again before each index; an index beyond the buttons is never visited.
  for (std::size_t i = 0;
       static_cast<long>(i) < Prefs::get_int(key::kUnlockLevelValue) && i < allButtons.size();
       ++i) {
    const std::string marker = saved_state::unlock_level_marker_key(static_cast<int>(i));
    // A marker of 1 diverts this index for one pass: button 0 is opened instead and the marker is
    // cleared, so the next pass opens button i itself.
    if (Prefs::get_int(marker) == 1) {
      open_level_button(0);
      Prefs::set_int(marker, 0);
    } else {
      open_level_button(i);
    }
  }
}

void MainMenuGame::OnLevelClick(int LevelNumber) {
  WhichLevelLoad = LevelNumber;
  // temp holds the index highlighted last. Its highlight goes off before the new one comes on, so
  // clicking the same level twice leaves it lit.
  if (auto* previous = element(allButtons, temp).get())
    if (auto* highlight = previous->object().child(0)) highlight->set_active(false);
  if (auto* clicked = element(allButtons, LevelNumber).get())
    if (auto* highlight = clicked->object().child(0)) highlight->set_active(true);
  temp = LevelNumber;
  Prefs::set_int(key::kSaveLevelValue, LevelNumber);
  engine::set_interactable(SelectButton, true);
}

void MainMenuGame::NextLevelInterface(bool isIncrement) {
  // Steps the page by one either way; saturating arithmetic stops the index from wrapping at the
  // ends of int.
  LevelIndex = engine::saturating_add(LevelIndex, isIncrement ? 1 : -1);
  for (auto& page : allButtonsSceneobject) set_active(page, false);
  set_active(element(allButtonsSceneobject, LevelIndex), true);
  // The arrows are set for two pages, 0 and 1, so neither can lead past them.
  if (LevelIndex == 0) {
    engine::set_interactable(backButton, false);
    engine::set_interactable(nextButton, true);
  } else if (LevelIndex == 1) {
    engine::set_interactable(nextButton, false);
    engine::set_interactable(backButton, true);
  }
}

void MainMenuGame::SelectButtonForGameplay() {
  // Both flags are set before the sequence starts, because it reads isBackPressed to choose its
  // wait and SelectLevel reads isFinalButtonPress to choose the scene.
  isBackPressed = false;
  isFinalButtonPress = true;
  // An interstitial is worth announcing only when one can be fetched.
  isInternetAvailable =
      menus::show_loading_screen(LoadingScreenPanel, LoadingImage, LoadingAdImage);
  start_sequence(SelectButtonForGameplay_Co());
}

void MainMenuGame::BallSelectionInterface() {
  SelectButtonForGameplay();
}

void MainMenuGame::LevelSelectionBackPressed() {
  isBackPressed = true;
  set_active(LoadingImage, true);
  set_active(LoadingAdImage, false);
  set_active(LoadingScreenPanel, true);
  isInternetAvailable = false;
  start_sequence(SelectButtonForGameplay_Co());
}

// Holds the loading screen for 2 seconds, or for 4 with an interstitial requested halfway, then
// changes scene. A missing ad manager skips the request but not the second wait.
engine::TimedSequence MainMenuGame::SelectButtonForGameplay_Co() {
  if (!isInternetAvailable || isBackPressed) {
    co_await engine::Seconds(2);
  } else {
    co_await engine::Seconds(2);
    if (auto* manager = ad_manager()) manager->ShowInterstitial();
    co_await engine::Seconds(2);
  }
  SelectLevel();
}

void MainMenuGame::SelectLevel() {
  Analytics::LogEvent("LevelSelection", "LevelSelected", 1);
  Prefs::set_int(key::kSaveLevelValue, WhichLevelLoad);
  engine::Scenes::load(isFinalButtonPress ? saved_state::scene::kGameplay
                                          : saved_state::scene::kVehicleScreen);
}

void MainMenuGame::UnlockLevel() {
  if (!engine::Application::online()) {
    // Without a network no video can play: say so instead of doing nothing.
    set_active(NoInternetConnection, true);
    return;
  }
  request_rewarded(*this, &MainMenuGame::WatchAdToUnlockLevel, &MainMenuGame::RewardCancel);
}

void MainMenuGame::WatchAdToUnlockLevel() {
  // With WhichLevelLoad at 2 and an unlock count of 3, the level becomes 3, both stored values
  // become 4 and button 3 opens. The count is one above the highest open index.
  WhichLevelLoad = engine::saturating_add(WhichLevelLoad, 1);
  Prefs::set_int(key::kSaveLevelValue,
                 engine::saturating_add(Prefs::get_int(key::kUnlockLevelValue), 1));
  // Copies the sum just written under the save key, so the order of these two writes matters.
  // SelectLevel later puts the level index back under that key.
  Prefs::set_int(key::kUnlockLevelValue, Prefs::get_int(key::kSaveLevelValue));
  // A negative level must not reach the cast, which would make it a huge index.
  if (WhichLevelLoad >= 0) open_level_button(static_cast<std::size_t>(WhichLevelLoad.get()));
  WatchAdCompleteWatchAdOnOtherLevel();
}

void MainMenuGame::WatchAdCompleteWatchAdOnOtherLevel() {
  const int count = Prefs::get_int(key::kUnlockLevelValue);
  // The count is turned back into an index: a count of 4 shows entry 3.
  set_active(element(WatchAdOnLock, static_cast<long>(count) - 1), true);
  engine::Log::info("Unlock Level Value: " + std::to_string(count));
  engine::Log::info("Save Level Value: " + std::to_string(Prefs::get_int(key::kSaveLevelValue)));
  engine::Log::info("Which Level Load: " + std::to_string(WhichLevelLoad.get()));
}

void MainMenuGame::RewardCancel() {}

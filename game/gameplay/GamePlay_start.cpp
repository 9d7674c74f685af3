// Level start: creation, first frame, the level's activation, per-level set-up, openings, the
// play HUD, the held item and the sound settings.
#include <array>
#include <iterator>
#include <string>

#include "game/ads/Analytics.hpp"
#include "game/gameplay/GamePlay.hpp"
#include "game/gameplay/Level_N_TaskManager.hpp"
#include "game/menus/MainMenuGame.hpp"
#include "game/saved_state/keys.hpp"
#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/saturating.hpp"
#include "platform/fpskit/damage.hpp"
#include "platform/fpskit/first_person_input.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/fpskit/held_weapon.hpp"
#include "platform/input/touch_input.hpp"
#include "platform/services/device.hpp"

using engine::component_of;
using engine::Seconds;
using engine::set_active;
namespace key = saved_state::key;

namespace {
// Containers exist for level indexes 0..14.
constexpr int kLastContainerIndex = 14;

// What GamePlay::Level_Handler plays for each selector (GamePlay.Coroutine_Handler): the level
// table gives each level its selector, and the pipe rule asks for selector 1 again.
enum class Opening { Unknown, None, Dreaming, BackFromHome, FireBriefing };
// The position in the array is the selector: 0 dreams, 1 comes back from home, 2 to 9 have no
// opening and 10 is the fire briefing. A new opening must keep these positions, because the level
// table stores the numbers.
constexpr std::array<Opening, 11> kOpenings = {
    Opening::Dreaming, Opening::BackFromHome, Opening::None,        Opening::None,
    Opening::None,     Opening::None,         Opening::None,        Opening::None,
    Opening::None,     Opening::None,         Opening::FireBriefing};

// Selectors outside 0 to 10, such as -1 or 11, give Unknown, for which Level_Handler leaves the
// controls as they are. None is different: it turns the controls on.
Opening opening_of(int selector) {
  if (selector < 0 || selector >= std::ssize(kOpenings)) return Opening::Unknown;
  return kOpenings[static_cast<std::size_t>(selector)];
}

// Keep leaves the object in whatever state the scene or an earlier step gave it, so a level row
// only has to name what it changes.
void switch_to(const engine::ObjectRef& o, LevelTable::Switch to) {
  if (to != LevelTable::Switch::Keep) set_active(o, to == LevelTable::Switch::On);
}

void set_carried(const engine::ObjectRef& item, bool carried) {
  if (auto* w = component_of<fpskit::HeldWeapon>(item)) w->carried = carried;
}
}  // namespace

void GamePlay::on_create() {
  engine::Application::set_never_sleep(true);
  // This copy is taken before anything else needs it: level_setup, LevelSelection and the progress
  // saved at the end all work from currentLevelIndex, not from the static value, which
  // NextLevelOrMainMenu moves on.
  currentLevelIndex = MainMenuGame::WhichLevelLoad;
  CheckAllSoundsWorking();
  // Read after CheckAllSoundsWorking, so that it holds the listener state the sound setting has
  // just produced. AudioBlockerFromStart uses it a second later as the click's mute state: false
  // with sound on, true with sound off.
  audio.isNeeded = engine::Listener::paused();
  start_sequence(AudioBlockerFromStart());
}

void GamePlay::on_first_frame() {
  FadeSetup();
  // A live instance is not replaced; the handle is filled only when it is empty or its controller
  // is gone.
  if (!Instance.get()) Instance = engine::Handle<GamePlay>(this);
  LevelSelection();
  // Time scale is global and may still be 0 from a pause or result screen. CarPositionAssignDelay
  // waits in game time, so the level would not set itself up while time stood still.
  engine::Time::set_time_scale(1.0f);
  services::Minimap::set_target(FPSPlayer_Obj);
  Chappiyaan();
  Sounds_Manager();
}

// Arms the fade that on_frame carries out: alpha starts at 1 and loses 0.5 per second, reaching 0
// after 2 s, when on_frame disables the image and clears FadeCheck. A revive calls this again for
// a second fade. With no cover, on_frame just clears the flag.
void GamePlay::FadeSetup() {
  if (auto* cover = hud.FadeCanvasGroup.get()) {
    if (auto* image = cover->object().get_component<engine::Image>()) image->set_enabled(true);
    cover->alpha = 1.0f;
  }
  hud.FadeCheck = true;
}

void GamePlay::LevelSelection() {
  Analytics::LogLevelStart(engine::saturating_add(engine::Prefs::get_int(key::kSaveLevelValue), 1));
  // Every container goes off first, so a container left on in the scene cannot run beside the
  // chosen level.
  for (auto& container : Levels_Container) set_active(container, false);
  const int index = currentLevelIndex;
  const bool story_range = index >= 0 && index <= kLastContainerIndex;
  // The range test comes first because the index is cast to an unsigned type; a negative one would
  // turn into a huge position. An empty slot in the list counts as no container.
  const bool has_container = story_range && index < static_cast<int>(Levels_Container.size()) &&
                             Levels_Container[static_cast<std::size_t>(index)].get();
  if (has_container) {
    set_active(Levels_Container[static_cast<std::size_t>(index)], true);
    start_sequence(CarPositionAssignDelay());
  } else {
    engine::Log::warning("Level index " + std::to_string(index) +
                         " has no level container (the scene has " +
                         std::to_string(Levels_Container.size()) + "); the level is not started");
  }
  // Written even when the level has no container and was not started.
  engine::Prefs::set_int(key::kUnlockLevel, index);
  if (has_container) set_active(Levels_Container[static_cast<std::size_t>(index)], true);
}

// Places the player and applies the level's row in two stages: position, buttons and held item
// after 0.1 s, then task text, doors and opening after the row's own delay. Each missing piece
// ends the routine with a warning, so later steps can rely on the rig, the row and the marker.
engine::TimedSequence GamePlay::CarPositionAssignDelay() {
  co_await Seconds(0.1);
  if (allCar.empty() || !allCar.front().get()) {
    engine::Log::warning("GamePlay.allCar has no player rig; the level is not set up");
    co_return;
  }
  // Set before the early returns below, so a level without a story start still has a controller
  // for SelectWeapon and the revive to use.
  CurrentController = allCar.front();
  const int index = currentLevelIndex;
  const LevelTable::Level* level = level_setup();
  if (!level) {
    engine::Log::warning("the level table has no row for level index " + std::to_string(index) +
                         "; the level is not set up");
    co_return;
  }
  // Other levels stop here: this routine neither moves their rig nor writes their task nor starts
  // an opening.
  if (!level->storyStart) co_return;

  const ObjectRef markers[] = {LevelSpawnPosition0, LevelSpawnPosition1, LevelSpawnPosition2,
                               LevelSpawnPosition3, LevelSpawnPosition4, LevelSpawnPosition5,
                               LevelSpawnPosition6, LevelSpawnPosition7, LevelSpawnPosition8,
                               LevelSpawnPosition9};
  // There are ten markers but containers up to index 14, so a story level at index 10 or above
  // gets no marker and stops at the warning. LevelSelection has already ruled out negative
  // indexes.
  engine::SceneObject* marker = index < std::ssize(markers) ? markers[index].get() : nullptr;
  if (!marker) {
    engine::Log::warning("LevelSpawnPosition" + std::to_string(index) +
                         " is not set; the level is not set up");
    co_return;
  }
  engine::Transform& rig = CurrentController->transform();
  rig.set_position(marker->transform().position());
  rig.set_rotation(marker->transform().rotation());
  // A story level has no checkpoints of its own: until one is passed, a revive brings the player
  // back where the level started rather than at whatever marker the scene left as the last one.
  levelObjects.LastCheckPointPosition = markers[index];
  // A player that falls below the level comes back here.
  if (auto* walker = CurrentController->get_component<fpskit::FirstPersonPlayer>())
    walker->set_spawn_point(marker->transform().position(), marker->transform().rotation());

  // The level's buttons and held item at once; its task, doors and opening after its delay.
  switch_to(hud.AttackButton, level->attackButton);
  switch_to(hud.UseButton, level->useButton);
  switch_to(hud.AttackButtonLevel5, level->cleaningButton);
  if (level->crossHair != LevelTable::Switch::Keep)
    if (auto* image = component_of<engine::Image>(hud.CrossHair))
      image->set_enabled(level->crossHair == LevelTable::Switch::On);
  // Zero or less means the row sets no reach, and the player's own value stays.
  if (level->useReach > 0.0f)
    if (auto* player = CurrentController->get_component_in_children<fpskit::FirstPersonPlayer>())
      player->useReach = level->useReach;
  // The row's item values lie one above the slots SelectWeapon takes, hence the subtraction, which
  // Level_Handler repeats for the extinguisher.
  if (level->heldItem != LevelTable::HeldItem::Keep)
    SelectWeapon(static_cast<int>(level->heldItem) - 1);
  if (level->taskDelay > 0.0f) co_await Seconds(level->taskDelay);
  write_task();
  switch_to(story.Door_1_Level7, level->level7Doors);
  switch_to(story.Door_2_Level7, level->level7Doors);
  // Level_Handler takes no argument and reads this member, so it must be set before the sequence
  // starts.
  Coroutine_Handler = level->selector;
  start_sequence(Level_Handler());
}

// An assigned table takes precedence; the built-in story rows serve only when there is none. The
// result may be null for an index without a row, so callers test it before use.
const LevelTable::Level* GamePlay::level_setup() const {
  if (const LevelTable* table = levelTable.get()) return table->level(currentLevelIndex);
  const auto& story = LevelTable::story();
  if (currentLevelIndex < 0 || static_cast<std::size_t>(currentLevelIndex) >= story.size())
    return nullptr;
  return &story[static_cast<std::size_t>(currentLevelIndex)];
}

void GamePlay::write_task() {
  Level_N_TaskManager* tasks = Level_N_TaskManager::Instance.get().get();
  if (!tasks) {
    engine::Log::warning("no Level_N_TaskManager in the scene; the task text is not shown");
    return;
  }
  tasks->Levels_Manager();
  tasks->Tasks_Manager();
}

// Each opening that takes the controls away has to give them back: the two longer cutscenes do so
// in their own routines, the fire briefing here after 5 s.
engine::TimedSequence GamePlay::Level_Handler() {
  switch (opening_of(Coroutine_Handler)) {
    case Opening::Dreaming:
      ControlsActive(false);
      set_active(story.Dreaming_CutScene, true);
      start_sequence(Dreaming_CutScene_Co());
      break;
    case Opening::BackFromHome:
      ControlsActive(false);
      set_active(story.ComingBackFromHome_CutScene, true);
      start_sequence(CutBackFromHome_Co());
      break;
    case Opening::None:
      ControlsActive(true);
      break;
    case Opening::FireBriefing:
      ControlsActive(false);
      set_active(story.FireAI_CutScene, true);
      co_await Seconds(5);
      set_active(story.FireAI_CutScene, false);
      ControlsActive(true);
      // The extinguisher is handed over only after the controls return, so the briefing runs with
      // the item the level started with.
      SelectWeapon(static_cast<int>(LevelTable::HeldItem::Extinguisher) - 1);
      break;
    case Opening::Unknown:
      break;
  }
}

// The whole opening lasts 34 s of game time: skip buttons at 5 s, the waking scene at 27 s, play
// at 34 s. The new house stands in for the old one throughout and the two are swapped back at the
// end.
engine::TimedSequence GamePlay::Dreaming_CutScene_Co() {
  set_active(story.Old_House, false);
  set_active(story.New_House, true);
  co_await Seconds(5);
  set_active(story.SkipCutSceneButton1, true);
  set_active(story.SkipCutSceneButton2, true);
  co_await Seconds(22);
  set_active(story.Dreaming_CutScene, false);
  set_active(story.WakingUp_CutScene, true);
  co_await Seconds(7);
  set_active(story.WakingUp_CutScene, false);
  set_active(story.Old_House, true);
  set_active(story.New_House, false);
  ControlsActive(true);
}

engine::TimedSequence GamePlay::CutBackFromHome_Co() {
  co_await Seconds(8);
  set_active(story.ComingBackFromHome_CutScene, false);
  ControlsActive(true);
}

void GamePlay::Stop_Dreaming_CutScene_Co() {
  // This stops every sequence the controller owns, not just the cutscene. The stopped routine no
  // longer reaches its own ControlsActive(true), so the call below does it instead.
  stop_all_sequences();
  ControlsActive(true);
}

void GamePlay::ControlsActive(bool Needed) {
  if (Needed) {
    set_active(hud.LevelNumber, true);
    set_active(hud.LevelNumberUI, true);
    set_active(hud.PauseButton, true);
    set_active(hud.TouchControlPanel, true);
    set_active(hud.Task_Levels_UI, true);
    set_active(hud.CrossHair_Handler, true);
    const LevelTable::Level* level = level_setup();
    // The map is the one item that depends on the level: a row can keep it hidden during play, and
    // a level without a row shows it.
    set_active(hud.MiniMap_UI, !level || level->minimap);
  } else {
    set_active(hud.LevelNumber, false);
    set_active(hud.PauseButton, false);
    set_active(hud.TouchControlPanel, false);
    set_active(hud.LevelNumberUI, false);
    set_active(hud.Task_Levels_UI, false);
    set_active(hud.CrossHair_Handler, false);
    set_active(hud.MiniMap_UI, false);
  }
}

// Changes the item indirectly: it marks one item as carried and then nudges the kit's weapon
// wheel, so the kit's step to the next carried item lands on the chosen one. The slots are 0 bat,
// 1 mop, 2 chairs, 3 nothing and 4 extinguisher.
void GamePlay::SelectWeapon(int whichWeapon) {
  const ObjectRef items[] = {levelObjects.Bat_FPS, levelObjects.Mop_FPS, levelObjects.Chairs_FPS,
                             levelObjects.Nothing_FPS, levelObjects.Fire_Extinghser};
  // A number outside 0 to 4 leaves the carried marks untouched, but the wheel below is still
  // turned.
  if (whichWeapon >= 0 && whichWeapon < 5) {
    for (int i = 0; i < 5; ++i) set_carried(items[i], i == whichWeapon);
  }
  // The kit reads a non-zero wheel value as "change to the next carried item".
  fpskit::FirstPersonInput* kit_input = nullptr;
  // The rig in control is asked first, because after a respawn it is a copy and no longer the
  // first entry of allCar. That entry is the last resort, for calls made before CurrentController
  // is set.
  for (const ObjectRef* rig : {&CurrentController, &FPSPlayer_Obj}) {
    if (kit_input) break;
    if (auto* o = rig->get()) kit_input = o->get_component_in_children<fpskit::FirstPersonInput>();
  }
  if (!kit_input && !allCar.empty())
    if (auto* o = allCar.front().get())
      kit_input = o->get_component_in_children<fpskit::FirstPersonInput>();
  // With the scroll axis at rest at 0 the sum is 1, which is the non-zero value the kit needs.
  if (kit_input)
    kit_input->weaponWheel = input::TouchInput::get_axis(input::axis::kScrollWheel) + 1.0f;
}

void GamePlay::Chappiyaan() {
  if (const LevelTable::Level* level = level_setup()) {
    switch_to(story.NewShop_Door1, level->shopDoors);
    switch_to(story.NewShop_Door2, level->shopDoors);
    auto dress = [](const ObjectRef& monitor, const MaterialRef& material) {
      if (auto* r = component_of<engine::MeshRenderer>(monitor)) r->material = material;
    };
    // One choice covers all three screens: game pictures for a Games row, black for anything else.
    const bool games = level->monitors == LevelTable::Monitors::Games;
    dress(story.Level7_MonitorScreen1, games ? story.Fortnite_Mat : story.Black_Mat);
    dress(story.Level7_MonitorScreen2, games ? story.GTA_Mat : story.Black_Mat);
    dress(story.Level7_MonitorScreen3, games ? story.Fortnite_Mat : story.Black_Mat);
    if (level->newHouse) {
      set_active(story.Old_House, false);
      set_active(story.New_House, true);
    }
  }
  // This counter is static and survives a scene reload, so without the reset a restarted level
  // would begin with the previous run's count.
  fpskit::CharacterDamage::DeadCounter_Level9 = 0;
  Counter = 0;
}

void GamePlay::Sounds_Manager() {
  // Music is on when the setting is 0; any other value leaves the track unstarted. Old rows play
  // the old track, all others the new one.
  if (engine::Prefs::get_int(key::kMusic) != 0) return;
  const LevelTable::Level* level = level_setup();
  if (!level) return;
  const ObjectRef& track =
      level->music == LevelTable::Music::Old ? audio.OldGameplaySound : audio.NewGameplaySound;
  if (auto* source = component_of<engine::AudioSource>(track)) source->Play();
}

// Brings the listener and the music source in line with the stored settings, where 0 is on and 1
// is off; another value changes nothing. Start, resume and revive call it, which also undoes the
// listener pause of a failed level when sound is on.
void GamePlay::CheckAllSoundsWorking() {
  const int sound = engine::Prefs::get_int(key::kSound);
  if (sound == 0)
    SoundOn();
  else if (sound == 1)
    SoundOff();
  const int music = engine::Prefs::get_int(key::kMusic);
  if (auto* music_source = audio.GamePlaySound.get()) {
    if (music == 0)
      music_source->mute = false;
    else if (music == 1)
      music_source->mute = true;
  }
}

void GamePlay::SoundOn() {
  engine::Log::info("Sound On Func Called");
  engine::Prefs::set_int(key::kSound, 0);
  engine::Listener::set_paused(false);
  engine::Listener::set_volume(1.0f);
  // With sound on the music follows the listener's pause again, ending the exemption SoundOff gave
  // it.
  if (engine::Prefs::get_int(key::kMusic) == 0) {
    engine::Log::info("Music On Again");
    if (auto* music = audio.GamePlaySound.get()) music->ignoreListenerPause = false;
  }
}

void GamePlay::SoundOff() {
  engine::Log::info("Sound Off Func Called");
  engine::Prefs::set_int(key::kSound, 1);
  engine::Listener::set_paused(true);
  engine::Listener::set_volume(0.0f);
  if (engine::Prefs::get_int(key::kMusic) == 0) {
    // Sound and music are separate settings: the listener is paused and at zero volume, so music
    // that is still on must ignore both to be heard.
    if (auto* music = audio.GamePlaySound.get()) {
      music->ignoreListenerPause = true;
      music->ignoreListenerVolume = true;
    }
    engine::Log::info("Ignore hoo gya hai");
  }
}

// Keeps the button click silent for the first second of the level.
engine::TimedSequence GamePlay::AudioBlockerFromStart() {
  if (auto* click = audio.ButtonHitSound.get()) click->mute = true;
  co_await Seconds(1);
  // The source is looked up again because it may have gone during the wait.
  if (auto* click = audio.ButtonHitSound.get()) click->mute = audio.isNeeded;
}

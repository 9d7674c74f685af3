// Story events in the middle of a level: lights, props, the customer, the PC mini game with the
// horse cart, the key picture and the closing cutscene.
#include "game/gameplay/GamePlay.hpp"
#include "game/saved_state/keys.hpp"
#include "game/saved_state/settings.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/saturating.hpp"

using engine::component_of;
using engine::Seconds;
using engine::set_active;
namespace key = saved_state::key;

namespace {
// Changes nothing when the target yields no MeshRenderer, so one missing prop doesn't stop the
// steps after it.
void set_material(const engine::ObjectRef& target,
                  const std::shared_ptr<engine::Material>& material) {
  if (auto* r = component_of<engine::MeshRenderer>(target)) r->material = material;
}
}  // namespace

// The controls go off here at once; the bulbs and lights follow 1.5 s later in AllLighting_Co,
// which then completes the level.
void GamePlay::Lighting_Setup() {
  if (saved_state::setting_on(key::kSound)) engine::play(audio.MainSwitchBoard);
  set_active(story.All_Lights_CutScene, true);
  ControlsActive(false);
  start_sequence(AllLighting_Co());
}

engine::TimedSequence GamePlay::AllLighting_Co() {
  co_await Seconds(1.5);
  set_material(story.Bulb1_Level3, story.White_Mat_Level3);
  set_material(story.Bulb2_Level3, story.White_Mat_Level3);
  set_material(story.Bulb3_Level3, story.White_Mat_Level3);
  for (auto& light : story.All_Lights_Level3) set_active(light, true);
  LevelCompleteAction();
}

void GamePlay::Stairs_Func() {
  Counter = engine::saturating_add(Counter, 1);
  // Testing for exactly 4 completes the level on the fourth call only: a fifth makes Counter 5 and
  // does nothing. The saturating add stops at the int limit, so the count can't wrap round and
  // come back to 4.
  if (Counter == 4) LevelCompleteAction();
}

// The sequence is started first but opens with a 3 s wait, so the doors, arrows and screens below
// are set well before the level completes.
void GamePlay::UserComingIn() {
  start_sequence(UserComingIn_Co());
  ControlsActive(false);
  set_active(story.Door_1_Level7, false);
  set_active(story.Door_2_Level7, false);
  set_active(story.UserComingIn_CutScene, true);
  set_active(story.Arrow1_Level7, false);
  set_active(story.Arrow2_Level7, false);
  set_active(story.Arrow3_Level7, false);
  set_material(story.Level7_MonitorScreen1, story.Fortnite_Mat);
  set_material(story.Level7_MonitorScreen2, story.GTA_Mat);
  set_material(story.Level7_MonitorScreen3, story.Fortnite_Mat);
}

engine::TimedSequence GamePlay::UserComingIn_Co() {
  co_await Seconds(3);
  LevelCompleteAction();
  // The cutscene object outlasts the completion by 2 s and goes off 5 s after the start.
  co_await Seconds(2);
  set_active(story.UserComingIn_CutScene, false);
}

// PlayerEvents calls this when the player reaches the level 6 marker. The controls stay off for
// the 3 s of the sitting-down cutscene.
void GamePlay::Start_Mini_Game() {
  ControlsActive(false);
  set_active(story.SittingOnPC_CutScene, true);
  start_sequence(Start_Mini_Game_Co());
}

engine::TimedSequence GamePlay::Start_Mini_Game_Co() {
  co_await Seconds(3);
  // The controls come back before the panels are hidden, because the minimap shows with the
  // controls; in the reverse order it could reappear over the mini game.
  ControlsActive(true);
  set_active(hud.MiniMap_UI, false);
  set_active(hud.TouchControlPanel, false);
  set_active(hud.Hint_UI, false);
  set_active(story.SittingOnPC_CutScene, false);
  set_active(story.MiniGameStart, true);
}

void GamePlay::Purchased_Complete() {
  set_active(story.MiniGameStart, false);
  HorseComingWithBoxes_Func();
}

// The houses are swapped at once, as the cart appears; the level completes 3 s later and the cart
// goes 2 s after that.
void GamePlay::HorseComingWithBoxes_Func() {
  set_active(story.Old_House, false);
  set_active(story.New_House, true);
  set_active(story.HorseComingWithBoxes, true);
  start_sequence(HorseComingWithBoxes_Co());
}

engine::TimedSequence GamePlay::HorseComingWithBoxes_Co() {
  ControlsActive(false);
  co_await Seconds(3);
  LevelCompleteAction();
  co_await Seconds(2);
  set_active(story.HorseComingWithBoxes, false);
}

void GamePlay::Keys_Handler(int Key_Number) {
  // Rejecting negative numbers here also protects the cast below, which would turn -1 into a huge
  // index. The next check covers a scene that lists fewer than three key images.
  if (Key_Number < 0 || Key_Number > 2) return;
  if (static_cast<std::size_t>(Key_Number) >= story.KeyImages.size()) return;
  auto* shown = component_of<engine::Image>(story.KeyDisplayImage);
  auto* key = component_of<engine::Image>(story.KeyImages[static_cast<std::size_t>(Key_Number)]);
  if (!shown || !key) return;
  shown->sprite = key->sprite;
  // Opaque white shows the sprite in its own colours, whatever tint or transparency the display
  // image had before.
  shown->color = engine::Color{1, 1, 1, 1};
}

// Key numbers count from zero, so the second key is index 1 and the third is index 2.
void GamePlay::Key2Setup() {
  Keys_Handler(1);
}
void GamePlay::Key3Setup() {
  Keys_Handler(2);
}

void GamePlay::LevelComplete_CutScene() {
  set_active(story.LevelCompleteCutScene, true);
  // TimerGame reads this button as the sign that the player is in control, so hiding it also keeps
  // the clock from running down during the 3 s cutscene.
  set_active(hud.PauseButton, false);
  set_active(hud.LevelNumber, false);
  set_active(outcome.TimerUI, false);
  set_active(outcome.Timer, false);
  set_active(story.StandardCamera, false);
  start_sequence(LevelComplete_CutScene_Co());
}

engine::TimedSequence GamePlay::LevelComplete_CutScene_Co() {
  co_await Seconds(3);
  LevelCompleteAction();
}

// The controller's per-frame step and the small time and control operations the scene binds.
#include <string>

#include "game/gameplay/GamePlay.hpp"
#include "game/saved_state/keys.hpp"
#include "game/saved_state/settings.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/input/touch_input.hpp"

using engine::is_active;
using engine::set_active;
namespace key = saved_state::key;

namespace {
constexpr std::size_t kGarbagePieces = 9;

bool all_gone(std::initializer_list<const engine::ObjectRef*> objects) {
  for (auto* o : objects)
    if (is_active(*o)) return false;
  return true;
}
}  // namespace

void GamePlay::on_frame() {
  // 1. The start fade: 2 s of game time, so it halts with the time scale.
  if (hud.FadeCheck) {
    if (auto* cover = hud.FadeCanvasGroup.get()) {
      cover->alpha -= engine::Time::delta_time() * 0.5f;
      if (cover->alpha <= 0.0f) {
        if (auto* image = cover->object().get_component<engine::Image>()) image->set_enabled(false);
        hud.FadeCheck = false;
      }
    } else {
      hud.FadeCheck = false;
    }
  }
  const LevelTable::Level* level = level_setup();
  const auto objective = level ? level->objective : LevelTable::Objective::None;
  // 2. The last level's result screens offer no next level.
  if (level && level->lastLevel) {
    show_last_level_buttons(outcome);
    set_active(outcome.LevelFailedText, true);
    set_active(outcome.TimerOverText, false);
  }
  // 3. Lives.
  if (auto* lives = outcome.LivesText.get()) lives->text = std::to_string(outcome.Lives);
  // 4. The fires; the guard makes the level complete once.
  if (all_gone({&levelObjects.Fire1, &levelObjects.Fire2, &levelObjects.Fire3, &levelObjects.Fire4,
                &levelObjects.Fire5}) &&
      objective == LevelTable::Objective::Fires && !levelObjects.isLevel10Needed)
    LevelCompleteAction();
  // 5. The garbage.
  if (levelObjects.Garbage_Level5.size() >= kGarbagePieces) {
    bool gone = true;
    for (std::size_t i = 0; i < kGarbagePieces && gone; ++i)
      gone = !is_active(levelObjects.Garbage_Level5[i]);
    if (gone && objective == LevelTable::Objective::Garbage && !levelObjects.isLevel5Complete)
      LevelCompleteAction();
  } else if (!garbage_list_reported_) {
    garbage_list_reported_ = true;
    engine::Log::warning("GamePlay.Garbage_Level5 holds " +
                         std::to_string(levelObjects.Garbage_Level5.size()) +
                         " pieces; the garbage check needs nine and is skipped");
  }
  // 6. The extinguisher's spray while Fire is held (Fire works every held tool; Use is for doors,
  // switches and picking up).
  const bool sound_on = saved_state::setting_on(key::kSound);
  if (input::TouchInput::get_axis(input::axis::kFire) == 1.0f &&
      is_active(levelObjects.Fire_Extinghser)) {
    set_active(levelObjects.Smoke_Fire_Extinghser, true);
    if (sound_on) {
      if (auto* spray = audio.BottleSprayUp.get(); spray && !spray->isPlaying()) spray->Play();
    }
  } else {
    set_active(levelObjects.Smoke_Fire_Extinghser, false);
    if (sound_on) engine::stop(audio.BottleSprayUp);
  }
}

void GamePlay::TimeScale(bool timeScale) {
  engine::Time::set_time_scale(timeScale ? 0.0f : 1.0f);
}

void GamePlay::SettingTimeScale(float timescale) {
  engine::Time::set_time_scale(timescale);
}

void GamePlay::ControlsDeactivate() {
  set_active(hud.ControlsCanvas, false);
  start_sequence([](ObjectRef canvas) -> engine::TimedSequence {
    co_await engine::RealSeconds(1);
    set_active(canvas, true);
  }(hud.ControlsCanvas));
}

void GamePlay::BackToGameplay() {
  engine::Listener::set_volume(1.0f);
}

#include "game/gameplay/TimerGame.hpp"

#include "game/gameplay/GamePlay.hpp"
#include "game/gameplay/text_formats.hpp"
#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"

void TimerGame::on_first_frame() {
  if (!Instance.get()) Instance = engine::Handle<TimerGame>(this);
  currentTimeLeft = 60.0f;
}

namespace {

// The clock runs while the player can play: not while an opening, a cutscene or a loading
// screen has taken the controls away (the controls show the pause button exactly then).
bool player_in_control() {
  GamePlay* gameplay = GamePlay::Instance.get().get();
  if (!gameplay || !gameplay->hud.PauseButton) return true;
  return engine::is_active(gameplay->hud.PauseButton) &&
         !engine::is_active(gameplay->hud.LoadingScreenPanel);
}

}  // namespace

void TimerGame::on_frame() {
  if (player_in_control()) currentTimeLeft -= engine::Time::delta_time();
  // The text keeps the last value written once the time is up (normally 00:00).
  if (currentTimeLeft >= 0.0f)
    if (auto* t = TimeValue.get()) t->text = gameplay::clock_text(currentTimeLeft);
  if (currentTimeLeft <= 0.0f) {
    currentTimeLeft = 0.0f;
    if (GamePlay* gameplay = GamePlay::Instance.get().get())
      if (auto* hint = engine::component_of<engine::Animation>(gameplay->hud.Hint_UI))
        hint->set_enabled(true);
    LevelFailedCheck = true;
  }
}

void TimerGame::describe(engine::TypeBuilder<TimerGame>& t) {
  t.field("currentTimeLeft", &TimerGame::currentTimeLeft)
      .field("TimeValue", &TimerGame::TimeValue)
      .field("LevelFailedCheck", &TimerGame::LevelFailedCheck);
}

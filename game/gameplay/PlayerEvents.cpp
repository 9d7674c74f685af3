#include "game/gameplay/PlayerEvents.hpp"

#include "game/gameplay/GamePlay.hpp"
#include "game/tags.hpp"

void PlayerEvents::on_trigger_enter(engine::Collider& other) {
  engine::SceneObject& marker = other.object();
  GamePlay* gameplay = GamePlay::Instance.get().get();
  // The marker is switched off first, so it can never fire twice.
  if (marker.compare_tag(tags::kLevel1WayPoint1) || marker.compare_tag(tags::kLevel2WayPoint1)) {
    marker.set_active(false);
    if (gameplay) gameplay->LevelCompleteAction();
  } else if (marker.compare_tag(tags::kLevel6WayPoint1)) {
    marker.set_active(false);
    if (gameplay) gameplay->Start_Mini_Game();
  }
}

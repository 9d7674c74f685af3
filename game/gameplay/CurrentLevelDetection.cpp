/*
 * On the first frame, takes the level number label from the first child and switches on the
 * picture for GamePlay's current level index.
 */
#include "game/gameplay/CurrentLevelDetection.hpp"

#include "game/gameplay/GamePlay.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"

namespace {
constexpr int kLastPictureIndex = 19;
}

void CurrentLevelDetection::on_first_frame() {
  if (engine::SceneObject* first = object().child(0))
    LevelNumber = engine::Handle<engine::Text>(first->get_component<engine::Text>());
  GamePlay* gameplay = GamePlay::Instance.get().get();
  if (!gameplay) return;
  const int index = gameplay->currentLevelIndex;
  // An index without a picture switches nothing on; index 20 is refused even when the list is
  // longer, because kLastPictureIndex is 19.
  if (index < 0 || index > kLastPictureIndex || index >= static_cast<int>(LevelImages.size()))
    return;
  engine::set_active(LevelImages[static_cast<std::size_t>(index)], true);
}

void CurrentLevelDetection::describe(engine::TypeBuilder<CurrentLevelDetection>& t) {
  t.field("LevelNumber", &CurrentLevelDetection::LevelNumber)
      .field("LevelImages", &CurrentLevelDetection::LevelImages);
}

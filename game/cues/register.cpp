#include "game/register.hpp"

#include "game/cues/DisabledNotice.hpp"
#include "game/cues/LevelGoals.hpp"
#include "game/cues/ObjectiveCount.hpp"
#include "game/cues/UseCue.hpp"
#include "platform/engine/core/named_values.hpp"

namespace game {
// Registers this folder's component types with the scene registry and its classes' statics
// with the run's named values.
void register_cues() {
  engine::NamedValues::add_static(LevelGoals::serving_);
  auto& r = engine::Registry::instance();
  if (r.find(UseCue::kTypeName)) return;
  r.add<UseCue>();
  r.add<LevelGoals>();
  r.add<HudOverlay>();
  r.add<DisabledNotice>();
  r.add<ObjectiveCount>();
}
}  // namespace game

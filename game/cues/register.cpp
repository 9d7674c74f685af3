#include "game/register.hpp"

#include "game/cues/DisabledNotice.hpp"
#include "game/cues/LevelGoals.hpp"
#include "game/cues/UseCue.hpp"

namespace game {
// Registers this folder's component types with the scene registry.
void register_cues_types() {
  auto& r = engine::Registry::instance();
  if (r.find(UseCue::kTypeName)) return;
  r.add<UseCue>();
  r.add<LevelGoals>();
  r.add<HudOverlay>();
  r.add<DisabledNotice>();
}
}  // namespace game

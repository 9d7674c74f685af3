#include "game/register.hpp"

#include "game/crosspromo/ServerIconAD.hpp"
#include "game/crosspromo/ZelIconAds.hpp"
#include "platform/engine/core/reflect.hpp"

namespace game {
// Registers this folder's component types with the scene registry.
void register_crosspromo_types() {
  auto& registry = engine::Registry::instance();
  registry.add<ServerIconAD>();
  registry.add<ZelIconAds>();
}
}  // namespace game

#include "game/register.hpp"

#include "game/crosspromo/ServerIconAD.hpp"
#include "game/crosspromo/ZelIconAds.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/reflect.hpp"

namespace game {
// Registers this folder's component types with the scene registry and its classes' statics
// with the run's named values.
void register_crosspromo() {
  engine::NamedValues::add_static(ServerIconAD::serverAdInstance);
  auto& registry = engine::Registry::instance();
  registry.add<ServerIconAD>();
  registry.add<ZelIconAds>();
}
}  // namespace game

#include "game/register.hpp"

namespace game {
// Registers this folder's component types with the scene registry.
void register_ads_types() {}
}  // namespace game

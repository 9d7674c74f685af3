#include "game/register.hpp"

#include "game/ads/AdsCallingScript.hpp"
#include "game/ads/MobAdsNetwork.hpp"
#include "game/ads/RewardedVideo.hpp"
#include "platform/engine/core/reflect.hpp"

namespace game {
// Registers this folder's component types with the scene registry.
void register_ads_types() {
  auto& registry = engine::Registry::instance();
  if (registry.find("MobAdsNetwork")) return;
  registry.add<MobAdsNetwork>();
  registry.add<AdsCallingScript>();
  registry.add<RewardedVideo>();
}
}  // namespace game

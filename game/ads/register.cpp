/*
 * Makes the ad components creatable by the scene registry and their run-wide statics reachable as
 * named values. Statics are added on every call, while the component types are added only once.
 */
#include "game/register.hpp"

#include "game/ads/AdsCallingScript.hpp"
#include "game/ads/MobAdsNetwork.hpp"
#include "game/ads/RewardedVideo.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/reflect.hpp"

namespace game {
// Registers this folder's component types with the scene registry and its classes' statics
// with the run's named values.
void register_ads() {
  // These stand before the early return below, so they are added again even when the types are
  // already registered.
  engine::NamedValues::add_static(MobAdsNetwork::instance);
  engine::NamedValues::add_static(MobAdsNetwork::bannerView);
  engine::NamedValues::add_static(MobAdsNetwork::interstitial);
  engine::NamedValues::add_static(MobAdsNetwork::rewardedAd);
  engine::NamedValues::add_static(MobAdsNetwork::isBannerCreated);
  engine::NamedValues::add_static(RewardedVideo::RewardedInterstitialAndroid);
  engine::NamedValues::add_static(RewardedVideo::RewardedInterstitialFinal);
  engine::NamedValues::add_static(RewardedVideo::adUnitId);
  engine::NamedValues::add_static(RewardedVideo::rewardedAd);
  engine::NamedValues::add_static(RewardedVideo::FirstTimeFlag);
  auto& registry = engine::Registry::instance();
  // MobAdsNetwork stands for all three types: they are added together, so finding it means the
  // others are present. A new type belongs after this check.
  if (registry.find("MobAdsNetwork")) return;
  registry.add<MobAdsNetwork>();
  registry.add<AdsCallingScript>();
  registry.add<RewardedVideo>();
}
}  // namespace game

/*
 * Passes a panel's button calls on to the ad manager and shows how rewarded videos ended. Each
 * direct call looks the manager up afresh and does nothing when there is none. A rewarded request
 * instead hands over two callbacks, and each of them raises its own count and rewrites the
 * matching label.
 */
#include "game/ads/AdsCallingScript.hpp"

#include <string>

#include "game/ads/ad_requests.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/saturating.hpp"

namespace {
using engine::set_text;
}  // namespace

void AdsCallingScript::InitializeAds() {
  // The manager is looked up on every call and not kept, so no pointer to it can go stale between
  // clicks.
  if (MobAdsNetwork* ads = ad_manager()) ads->InitializeAds();
  set_text(successCount, "0");
  set_text(failCOunt, "0");
}

void AdsCallingScript::ShowIntersitial() {
  if (MobAdsNetwork* ads = ad_manager()) ads->ShowInterstitial();
}

void AdsCallingScript::ShowBanner() {
  if (MobAdsNetwork* ads = ad_manager()) ads->ShowBanner();
}

void AdsCallingScript::HideBanner() {
  if (MobAdsNetwork* ads = ad_manager()) ads->HideBanner();
}

void AdsCallingScript::ShowRewardedAd() {
  // The video may end after the panel's scene was left; the counts then have no panel to reach.
  request_rewarded(*this, &AdsCallingScript::RewardSuccessfull, &AdsCallingScript::RewardFailed);
}

void AdsCallingScript::RewardSuccessfull() {
  // The count stops at the largest int instead of overflowing, which would be undefined behaviour
  // for a signed type.
  success = engine::saturating_add(success, 1);
  set_text(successCount, std::to_string(success));
}

void AdsCallingScript::RewardFailed() {
  fails = engine::saturating_add(fails, 1);
  set_text(failCOunt, std::to_string(fails));
}

void AdsCallingScript::describe(engine::TypeBuilder<AdsCallingScript>& t) {
  t.field("success", &AdsCallingScript::success)
      .field("fails", &AdsCallingScript::fails)
      .field("successCount", &AdsCallingScript::successCount)
      .field("failCOunt", &AdsCallingScript::failCOunt);
  // The reward callbacks are registered beside the button actions, so an outcome can also be
  // invoked by name without a video.
  t.op("InitializeAds", &AdsCallingScript::InitializeAds)
      .op("ShowIntersitial", &AdsCallingScript::ShowIntersitial)
      .op("ShowBanner", &AdsCallingScript::ShowBanner)
      .op("HideBanner", &AdsCallingScript::HideBanner)
      .op("ShowRewardedAd", &AdsCallingScript::ShowRewardedAd)
      .op("RewardSuccessfull", &AdsCallingScript::RewardSuccessfull)
      .op("RewardFailed", &AdsCallingScript::RewardFailed);
}

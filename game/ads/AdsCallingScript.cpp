#include "game/ads/AdsCallingScript.hpp"

#include <string>

#include "game/ads/MobAdsNetwork.hpp"
#include "platform/engine/core/saturating.hpp"

namespace {
MobAdsNetwork* manager() {
  return MobAdsNetwork::instance.get().get();
}

void show(const engine::Handle<engine::Text>& text, const std::string& value) {
  if (engine::Text* t = text.get()) t->text = value;
}
}  // namespace

void AdsCallingScript::InitializeAds() {
  if (MobAdsNetwork* ads = manager()) ads->InitializeAds();
  show(successCount, "0");
  show(failCOunt, "0");
}

void AdsCallingScript::ShowIntersitial() {
  if (MobAdsNetwork* ads = manager()) ads->ShowInterstitial();
}

void AdsCallingScript::ShowBanner() {
  if (MobAdsNetwork* ads = manager()) ads->ShowBanner();
}

void AdsCallingScript::HideBanner() {
  if (MobAdsNetwork* ads = manager()) ads->HideBanner();
}

void AdsCallingScript::ShowRewardedAd() {
  MobAdsNetwork* ads = manager();
  if (!ads) {
    RewardFailed();  // no manager: no video
    return;
  }
  // The video may end after the panel's scene was left; the counts then have no panel to reach.
  engine::Handle<AdsCallingScript> self(this);
  ads->ShowRewardedAd(
      [self] {
        if (AdsCallingScript* panel = self.get()) panel->RewardSuccessfull();
      },
      [self] {
        if (AdsCallingScript* panel = self.get()) panel->RewardFailed();
      });
}

void AdsCallingScript::RewardSuccessfull() {
  success = engine::saturating_add(success, 1);
  show(successCount, std::to_string(success));
}

void AdsCallingScript::RewardFailed() {
  fails = engine::saturating_add(fails, 1);
  show(failCOunt, std::to_string(fails));
}

void AdsCallingScript::describe(engine::TypeBuilder<AdsCallingScript>& t) {
  t.field("success", &AdsCallingScript::success)
      .field("fails", &AdsCallingScript::fails)
      .field("successCount", &AdsCallingScript::successCount)
      .field("failCOunt", &AdsCallingScript::failCOunt);
  t.op("InitializeAds", &AdsCallingScript::InitializeAds)
      .op("ShowIntersitial", &AdsCallingScript::ShowIntersitial)
      .op("ShowBanner", &AdsCallingScript::ShowBanner)
      .op("HideBanner", &AdsCallingScript::HideBanner)
      .op("ShowRewardedAd", &AdsCallingScript::ShowRewardedAd)
      .op("RewardSuccessfull", &AdsCallingScript::RewardSuccessfull)
      .op("RewardFailed", &AdsCallingScript::RewardFailed);
}

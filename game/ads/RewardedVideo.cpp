/*
 * Loads one rewarded video shortly after the first component starts and shows it on request,
 * keeping the ad, its unit identifier and the first-start flag in run-wide statics. on_first_frame
 * settles the identifier and starts the delayed load, and ShowRewardedAd then uses whatever ad is
 * held. Events only write to the log, and no handler loads a further ad, so another video needs a
 * new call to CreateAndLoadRewardedAd.
 */
#include "game/ads/RewardedVideo.hpp"

#include "game/saved_state/keys.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/data/settings.hpp"

namespace {

// A free function, so the tag can still be logged when no component is left. A value outside the
// four scenes logs nothing.
void log_success_tag(RewardedVideo::ActiveScene scene) {
  switch (scene) {
    case RewardedVideo::ActiveScene::MainMenu:
      engine::Log::info("onSuccess: MM");
      break;
    case RewardedVideo::ActiveScene::Selection:
      engine::Log::info("onSuccess: SS");
      break;
    case RewardedVideo::ActiveScene::Level:
      engine::Log::info("onSuccess: LS");
      break;
    case RewardedVideo::ActiveScene::Gameplay:
      engine::Log::info("onSuccess: GP");
      break;
  }
}

}  // namespace

void RewardedVideo::on_first_frame() {
  if (FirstTimeFlag.get()) return;
  // Set before the delayed load starts, so a second component whose first frame falls within that
  // second does not load another ad.
  FirstTimeFlag = true;
  if (engine::Settings::has("RewardedVideoId"))
    RewardedInterstitialAndroid = engine::Settings::get_string("RewardedVideoId");
  // Copied after the setting has been applied; CreateAndLoadRewardedAd reads only this final
  // value.
  RewardedInterstitialFinal = RewardedInterstitialAndroid.get();
  start_sequence(LoadAfterStartUp());
}

engine::TimedSequence RewardedVideo::LoadAfterStartUp() {
  // Game time: a frozen screen holds the load back.
  co_await engine::Seconds(1);
  CreateAndLoadRewardedAd();
}

void RewardedVideo::CreateAndLoadRewardedAd() {
  adUnitId = RewardedInterstitialFinal.get();
  auto ad = services::ads_sdk().create_rewarded(adUnitId.get());
  rewardedAd = ad;
  // The ad outlives this component's scene; its handlers stay this component's, so a reward
  // earned later still logs the tag of the scene that created the ad.
  engine::Handle<RewardedVideo> self(this);
  // Copied by value because the component, and activeScene with it, may be gone when the reward
  // arrives.
  ActiveScene created_in = activeScene;
  ad->on_loaded.connect(&RewardedVideo::HandleRewardedAdLoaded);
  ad->on_opening.connect(&RewardedVideo::HandleRewardedAdOpening);
  ad->on_failed_to_show.connect(&RewardedVideo::HandleRewardedAdFailedToShow);
  ad->on_user_earned_reward.connect([self, created_in](const services::Reward&) {
    // A living creator logs its current activeScene; otherwise the value saved at creation is
    // used.
    if (RewardedVideo* creator = self.get())
      creator->OnSuccess();
    else
      log_success_tag(created_in);
  });
  ad->on_closed.connect(&RewardedVideo::HandleRewardedAdClosed);
  services::AdRequestBuilder request;
  request.add_keyword("game");
  // Without recorded consent only non-personalised ads may be requested, as the manager does.
  if (engine::Prefs::get_int(saved_state::key::kConsentSet) != 1) request.add_extra("npa", "1");
  ad->load(request.build());
}

// An ad that is missing or still loading is only logged; the caller gets no result and no load is
// started.
void RewardedVideo::ShowRewardedAd() {
  auto& held = rewardedAd.get();
  if (held && held->is_loaded())
    held->show();
  else
    engine::Log::info("Rewarded ad is not ready yet");
}

void RewardedVideo::HandleRewardedAdLoaded() {
  engine::Log::info("RewardedAdLoaded event received");
}

void RewardedVideo::HandleRewardedAdOpening() {
  engine::Log::info("RewardedAdOpening event received");
}

void RewardedVideo::HandleRewardedAdFailedToShow(const services::AdError& error) {
  engine::Log::info("RewardedAdFailedToShow event received with message: " + error.message);
}

void RewardedVideo::HandleRewardedAdClosed() {
  engine::Log::info("RewardedAdClosed event received");
}

void RewardedVideo::OnSuccess() {
  log_success_tag(activeScene);
}

void RewardedVideo::describe(engine::TypeBuilder<RewardedVideo>& t) {
  // The labels must stay in the order of ActiveScene, 0 to 3.
  t.field("activeScene", &RewardedVideo::activeScene,
          {"MainMenu", "Selection", "Level", "Gameplay"});
  t.op("CreateAndLoadRewardedAd", &RewardedVideo::CreateAndLoadRewardedAd)
      .op("ShowRewardedAd", &RewardedVideo::ShowRewardedAd)
      .op("OnSuccess", &RewardedVideo::OnSuccess);
}

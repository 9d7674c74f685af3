#pragma once
// A self-contained rewarded-video loader: the first one to start in a run loads one ad, shared by
// every later copy, and a watched video only writes the creating component's scene tag to the log.
#include <memory>
#include <string>

#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"
#include "platform/engine/core/statics.hpp"
#include "platform/services/ads_sdk.hpp"

class RewardedVideo : public engine::Component {
 public:
  static constexpr const char* kTypeName = "RewardedVideo";

  enum class ActiveScene { MainMenu = 0, Selection = 1, Level = 2, Gameplay = 3 };
  ActiveScene activeScene = ActiveScene::MainMenu;

  // Shared by the whole run.
  static inline engine::Static<std::string> RewardedInterstitialAndroid{
      "RewardedVideo.RewardedInterstitialAndroid", "ca-app-pub-3940256099942544/5224354917"};
  static inline engine::Static<std::string> RewardedInterstitialFinal{
      "RewardedVideo.RewardedInterstitialFinal", ""};
  static inline engine::Static<std::string> adUnitId{"RewardedVideo.adUnitId", ""};
  static inline engine::Static<std::shared_ptr<services::RewardedAd>> rewardedAd{
      "RewardedVideo.rewardedAd"};
  static inline engine::Static<bool> FirstTimeFlag{"RewardedVideo.FirstTimeFlag", false};

  void on_first_frame() override;

  void CreateAndLoadRewardedAd();
  void ShowRewardedAd();
  // The handlers only log, so they need no component and keep working after its scene is gone.
  static void HandleRewardedAdLoaded();
  static void HandleRewardedAdOpening();
  static void HandleRewardedAdFailedToShow(const services::AdError& error);
  static void HandleRewardedAdClosed();
  void OnSuccess();

  static void describe(engine::TypeBuilder<RewardedVideo>& t);

 private:
  engine::TimedSequence LoadAfterStartUp();
};

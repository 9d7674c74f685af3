#pragma once
// The game's single ad manager: lives in "MainMenu", survives every later load, and is reached by
// every screen through MobAdsNetwork::instance.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"
#include "platform/engine/core/statics.hpp"
#include "platform/services/ads_sdk.hpp"

class MobAdsNetwork : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MobAdsNetwork";
  static inline engine::Static<engine::Handle<MobAdsNetwork>> instance{"MobAdsNetwork.instance"};

  void InitializeAds();
  void ShowBanner();
  void HideBanner();
  void ShowInterstitial();
  // Fail is called before this returns when no video is ready; Success when the reward is
  // earned; Fail when the video fails to show; neither when it is closed early.
  void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);
  void ShowRewardedAd();
  void RateUs();

  enum class BannerStatus { Show = 0, Hide = 1 };

  // Scene fields, in the scene's order. Unit identifiers and the package name are replaced by
  // the release settings (content/settings.json) when those name them.
  BannerStatus statusOfBanner = BannerStatus::Show;
  std::string BannerID = "ca-app-pub-3940256099942544/6300978111";
  std::string RewardedVideoId = "ca-app-pub-3940256099942544/5224354917";
  std::string PackageName;
  std::vector<std::string> InterstitialIds;
  int interstitialCounter = -1;
  bool initialized = false;
  bool initializedCalled = false;
  bool bannerUsed = true;
  bool intersitialUsed = true;
  bool rewardedAdUsed = true;
  std::function<void()> successAction;
  std::function<void()> failAction;

  // Shared by the whole run.
  static inline engine::Static<std::shared_ptr<services::BannerView>> bannerView{
      "MobAdsNetwork.bannerView"};
  static inline engine::Static<std::shared_ptr<services::InterstitialAd>> interstitial{
      "MobAdsNetwork.interstitial"};
  static inline engine::Static<std::shared_ptr<services::RewardedAd>> rewardedAd{
      "MobAdsNetwork.rewardedAd"};
  static inline engine::Static<bool> isBannerCreated{"MobAdsNetwork.isBannerCreated", false};

  void on_create() override;
  void on_first_frame() override;

  // One attempt 5 s of real time later while offline; at most one is pending.
  engine::TimedSequence InitializeWithTimeDelay();
  // What the SDK's initialization completion runs.
  void HandleInitCompleteAction();
  services::AdRequest CreateAdRequest() const;

  void RequestBanner();
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const services::AdError& error);
  void HandleOnAdOpened();
  void HandleOnAdClosed();

  // Loads the identifier at `id`; an index outside the list advances the rotation instead.
  void LoadInterstitial(int id);
  // Advances the rotation to the next identifier and loads it.
  void LoadInterstitial();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const services::AdError& error);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();

  void CreateAndLoadRewardedAd();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const services::AdError& error);
  void OnSuccess(const services::Reward& reward);
  void HandleRewardedAdClosed();
  void RemoveRewardedEvents();

  static void describe(engine::TypeBuilder<MobAdsNetwork>& t);

 private:
  // Connects `fn` of this manager to an ad's event, for as long as this manager exists.
  template <class... A>
  engine::Connection bind(engine::Signal<A...>& event, void (MobAdsNetwork::*fn)(A...));
  void RemoveInterstitialEvents();

  std::vector<engine::Connection> interstitialHandlers_;
  std::vector<engine::Connection> rewardedHandlers_;
  bool noInterstitialsLogged_ = false;
};

#pragma once
// The game's single ad manager: lives in "MainMenu", survives every later load, and is reached by
// every screen through MobAdsNetwork::instance.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/reflect.hpp"
#include "platform/engine/statics.hpp"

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

  // (the rest of the manager's fields and operations are declared by its implementation)
};

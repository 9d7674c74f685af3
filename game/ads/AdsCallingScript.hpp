#pragma once
// A test panel of buttons (in the main menu, hidden by default) that drives the ad manager and
// counts rewarded-video outcomes.
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

class AdsCallingScript : public engine::Component {
 public:
  static constexpr const char* kTypeName = "AdsCallingScript";

  int success = 0;
  int fails = 0;
  engine::Handle<engine::Text> successCount;
  engine::Handle<engine::Text> failCOunt;

  void InitializeAds();
  void ShowIntersitial();
  void ShowBanner();
  void HideBanner();
  void ShowRewardedAd();
  void RewardSuccessfull();
  void RewardFailed();

  static void describe(engine::TypeBuilder<AdsCallingScript>& t);
};

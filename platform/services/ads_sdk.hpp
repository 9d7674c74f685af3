#pragma once
// The mobile ads SDK as the ad manager sees it: initialization with a completion callback, the
// mediation network's consent flag, requests with keywords and extras, and banner, interstitial and
// rewarded ad objects whose outcomes arrive through handlers registered on them. An SDK delivers
// every handler call on the engine's main thread, later than the call that caused it.
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/core/signal.hpp"

namespace services {

struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
};

class AdRequestBuilder {
 public:
  AdRequestBuilder& add_keyword(std::string keyword) {
    request_.keywords.push_back(std::move(keyword));
    return *this;
  }
  AdRequestBuilder& add_extra(std::string key, std::string value) {
    request_.extras[std::move(key)] = std::move(value);
    return *this;
  }
  AdRequest build() const { return request_; }

 private:
  AdRequest request_;
};

// Failure details of a load or a show.
struct AdError {
  int code = 0;
  std::string message;
  std::string to_string() const {
    return "Code: " + std::to_string(code) + ", Message: " + message;
  }
};

struct Reward {
  std::string type;
  double amount = 0;
};

struct InitializationStatus {
  bool complete = true;
};

enum class AdSize { SmartBanner };
enum class AdPosition { Top, Bottom };

// Ad events are signals (platform/engine/signal.hpp): a handler may connect or disconnect
// handlers, its own included, while an event is delivered; such changes apply from the next one.
enum class AdFormat { Banner, Interstitial, Rewarded };
const char* to_string(AdFormat format);  // "banner", "interstitial", "rewarded"

class AdObject {
 public:
  virtual ~AdObject() = default;
  virtual AdFormat format() const = 0;
  virtual const std::string& unit_id() const = 0;
  virtual void load(const AdRequest& request) = 0;
  virtual bool is_loaded() const = 0;
};

// A loaded banner is visible at its position until hidden; show() brings a hidden one back.
class BannerView : public AdObject {
 public:
  AdFormat format() const override { return AdFormat::Banner; }
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void destroy() = 0;
  virtual bool visible() const = 0;

  engine::Signal<> on_loaded;
  engine::Signal<const AdError&> on_failed_to_load;
  engine::Signal<> on_opening;  // the player tapped it and its page opens
  engine::Signal<> on_closed;   // the page the tap opened was closed
};

class InterstitialAd : public AdObject {
 public:
  AdFormat format() const override { return AdFormat::Interstitial; }
  virtual void show() = 0;
  virtual void destroy() = 0;

  engine::Signal<> on_loaded;
  engine::Signal<const AdError&> on_failed_to_load;
  engine::Signal<> on_opening;
  engine::Signal<> on_closed;
  engine::Signal<const AdError&> on_failed_to_show;
};

// Rewarded ads have no destroy: a replaced one is simply dropped.
class RewardedAd : public AdObject {
 public:
  AdFormat format() const override { return AdFormat::Rewarded; }
  virtual void show() = 0;

  engine::Signal<> on_loaded;
  engine::Signal<const AdError&> on_failed_to_load;
  engine::Signal<> on_opening;
  engine::Signal<const AdError&> on_failed_to_show;
  engine::Signal<const Reward&> on_user_earned_reward;
  engine::Signal<> on_closed;
};

class AdsSdk {
 public:
  virtual ~AdsSdk() = default;
  // `on_complete` runs once per call, on the main thread, after this returns.
  virtual void initialize(std::function<void(const InitializationStatus&)> on_complete) = 0;
  // Pause the app while a full-screen ad covers it (honoured on devices that need it).
  virtual void set_pause_while_full_screen(bool pause) = 0;
  virtual void set_mediation_consent(bool granted) = 0;
  virtual std::shared_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size,
                                                    AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) = 0;
  virtual std::shared_ptr<RewardedAd> create_rewarded(const std::string& unit_id) = 0;
};

// The installed SDK: the simulated network unless a frontend installs another.
AdsSdk& ads_sdk();
// Installs `sdk` (not owned); nullptr puts the simulated network back.
void set_ads_sdk(AdsSdk* sdk);

// Lets ad objects be held in engine::Static members: the automation protocol reads them as
// {"format", "unit", "loaded"} (null when none is held) and cannot write them.
std::string describe_ad(const AdObject* ad);
template <class Ad>
requires std::derived_from<Ad, AdObject> std::string static_json_text(
    const std::shared_ptr<Ad>& ad) {
  return describe_ad(ad.get());
}
template <class Ad>
requires std::derived_from<Ad, AdObject>
bool static_parse(std::string_view, std::shared_ptr<Ad>&) {
  return false;
}

}  // namespace services

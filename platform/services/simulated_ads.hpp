#pragma once
// The simulated ad network behind the ads SDK interface: what a test or the runner's `ads` and `ad`
// commands set is how it behaves from then on.
//
//   load      -> after load_seconds (real time): "loaded", or "load_failed" (no fill)
//   show      -> on the next frame "shown", then on the frame after:
//                Reward: "reward" (rewarded ads only) and "closed";  Close: "closed";
//                Manual: waits for resolve("reward" | "close" | "fail");
//                Fail:   "show_failed" on the next frame instead of "shown".
//
// Interstitials are paced as mediation platforms cap them (AdPacing, from the release settings):
// a show the cap holds back is traced as "capped" and shows nothing, and the ad stays loaded for
// a later request. An interstitial asked for while the rate pop-up is up waits until it closes,
// so only one thing at a time covers the game.
//
// Every callback is posted to the engine's main-thread queue, so none runs inside the call that
// caused it. Every SDK call and every callback is traced as kind "ad" with op, format, unit,
// keywords and extras (those of the ad's last load request). The network, its behaviour and
// whatever is on screen belong to the engine run, so a new run starts from the defaults; the
// automation protocol reaches the behaviour by the name "SimulatedAdNetwork.behaviour".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/ads_sdk.hpp"

namespace services {

struct AdBehaviour {
  bool fill = true;
  double load_seconds = 0.5;
  enum class Show { Reward, Close, Fail, Manual } show = Show::Reward;
};

// "reward" | "close" | "fail" | "manual"; parse_show is false for any other text.
const char* to_string(AdBehaviour::Show show);
bool parse_show(std::string_view text, AdBehaviour::Show& show);

// How often the network lets an interstitial through. Each is in real seconds of the run and 0
// means no limit; the release settings (content/settings.json) name them.
struct AdPacing {
  double interstitial_interval = 0.0;     // "InterstitialIntervalSeconds": one per this long
  double first_interstitial_after = 0.0;  // "InterstitialFirstAfterSeconds": none before this
  double after_rewarded = 0.0;            // "InterstitialAfterRewardedSeconds": none this soon
                                          // after a rewarded video ended
  static AdPacing from_settings();
};

class SimulatedAdNetwork : public AdsSdk {
 public:
  // The running engine's network (made on first use, ended with the run); needs a running engine.
  static SimulatedAdNetwork& instance();
  // Made by the engine run as its state; the game, tests and the protocol use instance().
  SimulatedAdNetwork() = default;

  void set_behaviour(const AdBehaviour& behaviour);
  AdBehaviour behaviour() const;

  // Resolves the full-screen ad that waits in Manual mode: "reward" | "close" | "fail"; false when
  // none waits or the outcome is not one of those. The outcome arrives on the next frame.
  bool resolve(std::string_view outcome);
  bool waiting_for_outcome() const;
  // A full-screen ad (interstitial or rewarded) is on screen: from its show call until it closes
  // or fails to show.
  bool showing() const;
  std::string showing_format() const;  // "interstitial" | "rewarded" | ""

  // What the manager told the SDK so far in this run.
  int initialize_calls() const { return initialize_calls_; }
  bool pause_while_full_screen() const { return pause_while_full_screen_; }
  std::optional<bool> mediation_consent() const { return mediation_consent_; }

  // Why the cap holds an interstitial back at `now` (real seconds of the run), or nullptr when
  // it may show: "first_seconds", "interval", "after_rewarded".
  const char* interstitial_held_back(double now) const;

  // Back to the defaults; callbacks still queued from before are dropped when they come due.
  void reset();

  void initialize(std::function<void(const InitializationStatus&)> on_complete) override;
  void set_pause_while_full_screen(bool pause) override;
  void set_mediation_consent(bool granted) override;
  std::shared_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size,
                                            AdPosition position) override;
  std::shared_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) override;
  std::shared_ptr<RewardedAd> create_rewarded(const std::string& unit_id) override;

  // Used by the simulated ad objects.
  struct Access;

 private:
  AdBehaviour behaviour_;
  std::uint64_t generation_ = 1;
  std::shared_ptr<AdObject> on_screen_;  // held until it closes, even if the game drops it
  bool waiting_ = false;
  int initialize_calls_ = 0;
  bool pause_while_full_screen_ = false;
  std::optional<bool> mediation_consent_;
  double last_interstitial_at_ = -1.0;  // real seconds of the run; negative: none yet
  double last_rewarded_at_ = -1.0;
};

}  // namespace services

#pragma once
// The simulated ad network's full-screen ads as the player meets them in the window: an
// interstitial can be closed after 2 s; a rewarded video counts down 5 s and then earns its
// reward, or can be closed early (no reward). The network waits in its manual mode; this
// overlay resolves it. The release settings may set the interstitial's wait
// ("InterstitialCloseAfterSeconds"). Also the small status line (network reachability after F9).
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "apps/presentation/view/ui_layout.hpp"

namespace cafe_app {

class AdOverlay {
 public:
  static constexpr double kInterstitialCloseAfter = 2.0;
  static constexpr double kRewardedSeconds = 5.0;

  // Whether the network can be driven at all in this build.
  static bool available();
  // Makes shown ads wait for this overlay (the window's mode).
  static void take_over_network();

  // Follows the network once per frame (`now` in real seconds): notices a new ad, and earns a
  // rewarded video's reward when its countdown is over.
  void update(double now);
  bool showing() const { return !format_.empty(); }
  const std::string& format() const { return format_; }
  double remaining(double now) const;  // of the rewarded countdown
  bool can_close(double now) const;

  // A press while an ad shows always lands on the ad; the close button resolves it.
  void press(glm::vec2 p, glm::vec2 screen, double now);
  static Rect close_button(glm::vec2 screen);

  std::vector<UiItem> items(glm::vec2 screen, double now) const;

 private:
  std::string format_;
  double shown_at_ = 0.0;
};

}  // namespace cafe_app

/*
 * Shows a simulated ad over the game and decides when it ends. The network is polled in update,
 * which notes the format on show and the time it appeared; the countdown, the close button and the
 * drawn items all follow from those two values. Without the simulated network's header, the steps
 * that talk to it compile to nothing.
 */
#include "apps/cafe/ad_overlay.hpp"

#include <algorithm>
#include <cmath>

#if __has_include("platform/services/simulated_ads.hpp")
#include "platform/services/simulated_ads.hpp"
#define CAFE_HAS_SIMULATED_ADS 1
#else
// Defined as 0, not left undefined, because available() uses it in an expression.
#define CAFE_HAS_SIMULATED_ADS 0
#endif

namespace cafe_app {

bool AdOverlay::available() {
  return CAFE_HAS_SIMULATED_ADS != 0;
}

void AdOverlay::take_over_network() {
#if CAFE_HAS_SIMULATED_ADS
  auto& network = services::SimulatedAdNetwork::instance();
  services::AdBehaviour b = network.behaviour();
  // In manual mode an ad stays up until resolve is called, which update and press do.
  b.show = services::AdBehaviour::Show::Manual;
  network.set_behaviour(b);
#endif
}

void AdOverlay::update(double now) {
#if CAFE_HAS_SIMULATED_ADS
  auto& network = services::SimulatedAdNetwork::instance();
  const std::string showing = network.showing() ? network.showing_format() : std::string();
  // A change of format starts the clock, so later polls of the same ad keep its start time.
  if (showing != format_) {
    format_ = showing;
    shown_at_ = now;
  }
  if (format_ == "rewarded" && remaining(now) <= 0.0) {
    network.resolve("reward");
    format_.clear();
  }
#else
  (void)now;
#endif
}

double AdOverlay::remaining(double now) const {
  return std::max(0.0, kRewardedSeconds - (now - shown_at_));
}

bool AdOverlay::can_close(double now) const {
  // A rewarded video can be closed from the start, at the cost of the reward; other formats wait.
  return format_ == "rewarded" || now - shown_at_ >= kInterstitialCloseAfter;
}

// Sized by the shorter side, with equal gaps at the top and right: on 1000 x 600 the button is 54
// wide, its left edge at 924.4 and its top at 21.6.
Rect AdOverlay::close_button(glm::vec2 screen) {
  const float s = std::min(screen.x, screen.y) * 0.09f;
  return Rect{screen.x - s * 1.4f, s * 0.4f, s, s};
}

void AdOverlay::press(glm::vec2 p, glm::vec2 screen, double now) {
#if CAFE_HAS_SIMULATED_ADS
  if (!showing() || !can_close(now) || !close_button(screen).contains(p)) return;
  // Closing a rewarded video before its end earns nothing.
  services::SimulatedAdNetwork::instance().resolve("close");
  // Cleared at once, so a following ad of the same format counts as new in update and gets its own
  // start time.
  format_.clear();
#else
  (void)p, (void)screen, (void)now;
#endif
}

std::vector<UiItem> AdOverlay::items(glm::vec2 screen, double now) const {
  std::vector<UiItem> out;
  if (!showing()) return out;
  UiItem back;
  back.rect = Rect{0, 0, screen.x, screen.y};
  back.color = format_ == "rewarded" ? engine::Color{0.10f, 0.12f, 0.22f, 0.97f}
                                     : engine::Color{0.16f, 0.10f, 0.18f, 0.97f};
  out.push_back(back);
  UiItem title;
  title.kind = UiItem::Kind::Text;
  title.rect = Rect{0, screen.y * 0.30f, screen.x, screen.y * 0.15f};
  title.text = format_ == "rewarded" ? "Rewarded video" : "Advertisement";
  title.font_size = static_cast<int>(screen.y * 0.08f);
  title.color = {1, 1, 1, 1};
  out.push_back(title);
  UiItem line = title;
  line.rect = Rect{0, screen.y * 0.50f, screen.x, screen.y * 0.12f};
  line.font_size = static_cast<int>(screen.y * 0.045f);
  line.color = {0.85f, 0.85f, 0.9f, 1};
  if (format_ == "rewarded") {
    // Rounded up, so 2.1 seconds left reads as 3 and 0 appears only when the time is over.
    const int left = static_cast<int>(std::ceil(remaining(now)));
    line.text = "Reward in " + std::to_string(left) + " s  (close now: no reward)";
  } else {
    line.text = can_close(now) ? "Close the ad to go on" : "The ad can be closed in a moment";
  }
  out.push_back(line);
  if (can_close(now)) {
    const Rect c = close_button(screen);
    UiItem button;
    button.rect = c;
    button.color = {0.9f, 0.9f, 0.92f, 0.95f};
    button.round = true;
    out.push_back(button);
    UiItem x = title;
    x.rect = c;
    x.text = "X";
    x.font_size = static_cast<int>(c.h * 0.55f);
    x.color = {0.1f, 0.1f, 0.12f, 1};
    out.push_back(x);
  }
  return out;
}

}  // namespace cafe_app

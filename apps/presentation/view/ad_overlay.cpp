#include "apps/presentation/view/ad_overlay.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/data/settings.hpp"

#if __has_include("platform/services/simulated_ads.hpp")
#include "platform/services/simulated_ads.hpp"
#define CAFE_HAS_SIMULATED_ADS 1
#else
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
  b.show = services::AdBehaviour::Show::Manual;
  network.set_behaviour(b);
#endif
}

void AdOverlay::update(double now) {
#if CAFE_HAS_SIMULATED_ADS
  auto& network = services::SimulatedAdNetwork::instance();
  const std::string showing = network.showing() ? network.showing_format() : std::string();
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
  return format_ == "rewarded" ||
         now - shown_at_ >=
             engine::Settings::get_number("InterstitialCloseAfterSeconds", kInterstitialCloseAfter);
}

namespace {

constexpr const char* kClose = "Ad/Close";

// The close button's side: a share of the screen's shorter side, so it fits a phone held
// either way.
// A finger's size on a phone (44 CSS pixels on a 390-pixel-high screen is 61 of its 540 units).
float close_side(glm::vec2 screen) {
  return std::min(screen.x, screen.y) * 0.12f;
}

// A line of the ad's screen across its whole width, `bottom` to `top` as shares of its height.
Panel band(float bottom, float top, std::string text, int font_size, engine::Color color) {
  Panel p;
  p.anchor_min = {0.0f, bottom};
  p.anchor_max = {1.0f, top};
  p.text = std::move(text);
  p.font_size = font_size;
  p.text_color = color;
  return p;
}

Panel close_panel(glm::vec2 screen) {
  const float side = close_side(screen);
  Panel x;
  x.name = kClose;
  x.anchor_min = x.anchor_max = {1.0f, 1.0f};  // from the top right corner
  x.pivot = {0.0f, 1.0f};
  // Clear of the corner, where a phone's rounded edge or notch may sit.
  x.position = {-side * 1.5f, -side * 0.5f};
  x.size_delta = {side, side};
  x.color = engine::Color{0.9f, 0.9f, 0.92f, 0.95f};
  x.round = true;
  x.text = "X";
  x.font_size = static_cast<int>(side * 0.55f);
  x.text_color = {0.1f, 0.1f, 0.12f, 1};
  return x;
}

}  // namespace

Rect AdOverlay::close_button(glm::vec2 screen) {
  Panel whole;
  whole.anchor_min = {0.0f, 0.0f};
  whole.anchor_max = {1.0f, 1.0f};
  whole.children = {close_panel(screen)};
  return lay_out(whole, screen).rects.at(kClose);
}

void AdOverlay::press(glm::vec2 p, glm::vec2 screen, double now) {
#if CAFE_HAS_SIMULATED_ADS
  if (!showing() || !can_close(now) || !close_button(screen).contains(p)) return;
  // Closing a rewarded video before its end earns nothing.
  services::SimulatedAdNetwork::instance().resolve("close");
  format_.clear();
#else
  (void)p, (void)screen, (void)now;
#endif
}

std::vector<UiItem> AdOverlay::items(glm::vec2 screen, double now) const {
  if (!showing()) return {};
  const bool rewarded = format_ == "rewarded";
  Panel page;
  page.anchor_min = {0.0f, 0.0f};
  page.anchor_max = {1.0f, 1.0f};
  page.color = rewarded ? engine::Color{0.10f, 0.12f, 0.22f, 0.97f}
                        : engine::Color{0.16f, 0.10f, 0.18f, 0.97f};
  const engine::Color white{1, 1, 1, 1}, grey{0.85f, 0.85f, 0.9f, 1};
  page.children.push_back(band(0.55f, 0.70f, rewarded ? "Rewarded video" : "Advertisement",
                               static_cast<int>(screen.y * 0.08f), white));
  std::string line;
  if (rewarded) {
    const int left = static_cast<int>(std::ceil(remaining(now)));
    line = "Reward in " + std::to_string(left) + " s  (close now: no reward)";
  } else {
    line = can_close(now) ? "Close the ad to go on" : "The ad can be closed in a moment";
  }
  page.children.push_back(band(0.38f, 0.50f, line, static_cast<int>(screen.y * 0.045f), grey));
  if (can_close(now)) page.children.push_back(close_panel(screen));
  return lay_out(page, screen).items;
}

}  // namespace cafe_app

/*
 * Builds the rating popup as a list of interface items and answers presses on it. Drawing and hit
 * testing both take their button rectangles from rate_popup_button, so they agree as long as both
 * get the same screen size.
 */
#include "apps/cafe/rate_popup.hpp"

#include <string>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/services/device.hpp"

namespace cafe_app {
namespace {

Rect rate_popup_box(glm::vec2 s) {
  return Rect{s.x * 0.5f - 220, s.y * 0.5f - 110, 440, 220};
}

}  // namespace

// On a 1280 by 720 screen the box starts at 420, 250, so Later sits at 460, 390 and Rate at 660,
// 390, with 40 units between them.
Rect rate_popup_button(glm::vec2 screen, bool rate) {
  const Rect box = rate_popup_box(screen);
  return Rect{rate ? box.x + 240 : box.x + 40, box.y + 140, 160, 56};
}

std::vector<UiItem> rate_popup_items(glm::vec2 screen) {
  std::vector<UiItem> out;
  auto quad = [&](Rect r, engine::Color c) {
    UiItem i;
    i.rect = r;
    i.color = c;
    out.push_back(i);
  };
  auto text = [&](Rect r, std::string t, int size) {
    UiItem i;
    i.kind = UiItem::Kind::Text;
    i.rect = r;
    i.text = std::move(t);
    i.font_size = size;
    i.color = {1, 1, 1, 1};
    out.push_back(i);
  };
  quad(Rect{0, 0, screen.x, screen.y}, {0, 0, 0, 0.55f});
  const Rect box = rate_popup_box(screen);
  quad(box, {0.16f, 0.18f, 0.26f, 1});
  text(Rect{box.x, box.y + 20, box.w, 90}, "Enjoying the game? Rate it in the store!", 24);
  const Rect later = rate_popup_button(screen, false), rate = rate_popup_button(screen, true);
  quad(later, {0.35f, 0.35f, 0.4f, 1});
  text(later, "Later", 22);
  quad(rate, {0.2f, 0.6f, 0.3f, 1});
  text(rate, "Rate", 22);
  return out;
}


// A press outside both buttons, even inside the box, changes nothing.
void rate_popup_press(engine::Engine& engine, glm::vec2 p, glm::vec2 screen) {
  if (rate_popup_button(screen, true).contains(p)) {
    engine.open_url("market://details?id=" + engine::Settings::get_string("PackageName", ""));
    services::RatePopup::rated();
  } else if (rate_popup_button(screen, false).contains(p)) {
    services::RatePopup::dismiss();
  }
}

}  // namespace cafe_app

#include "apps/presentation/view/rate_popup.hpp"

#include <string>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/services/device.hpp"

namespace cafe_app {
namespace {

constexpr const char* kLater = "RatePopup/Later";
constexpr const char* kRate = "RatePopup/Rate";
constexpr const char* kNo = "RatePopup/No";

Panel button(const char* name, float x, const char* label, engine::Color color) {
  Panel b;
  b.name = name;
  b.anchor_min = b.anchor_max = b.pivot = {0.0f, 0.0f};  // from the dialog's lower left corner
  b.position = {x, 24.0f};
  b.size_delta = {120.0f, 56.0f};
  b.color = color;
  b.text = label;
  b.font_size = 22;
  return b;
}

// A dimmed screen with the dialog in the middle: the question over two buttons.
Panel rate_popup_panel() {
  Panel question;
  question.anchor_min = {0.0f, 1.0f};
  question.anchor_max = {1.0f, 1.0f};
  question.pivot = {0.5f, 1.0f};
  question.position = {0.0f, -20.0f};
  question.size_delta = {0.0f, 90.0f};
  question.text = "Enjoying the game? Rate it in the store!";
  question.font_size = 24;

  Panel box;
  box.name = "RatePopup";
  box.size_delta = {440.0f, 220.0f};
  box.color = engine::Color{0.16f, 0.18f, 0.26f, 1};
  box.children = {question, button(kNo, 20.0f, "No", {0.35f, 0.35f, 0.4f, 1}),
                  button(kLater, 160.0f, "Later", {0.35f, 0.35f, 0.4f, 1}),
                  button(kRate, 300.0f, "Rate", {0.2f, 0.6f, 0.3f, 1})};

  Panel dim;
  dim.anchor_min = {0.0f, 0.0f};
  dim.anchor_max = {1.0f, 1.0f};
  dim.color = engine::Color{0, 0, 0, 0.55f};
  dim.children = {box};
  return dim;
}

}  // namespace

std::vector<UiItem> rate_popup_items(glm::vec2 screen) {
  return lay_out(rate_popup_panel(), screen).items;
}

Rect rate_popup_button(glm::vec2 screen, bool rate) {
  return lay_out(rate_popup_panel(), screen).rects.at(rate ? kRate : kLater);
}

Rect rate_popup_no_button(glm::vec2 screen) {
  return lay_out(rate_popup_panel(), screen).rects.at(kNo);
}

void rate_popup_press(engine::Engine& engine, glm::vec2 p, glm::vec2 screen) {
  if (rate_popup_button(screen, true).contains(p)) {
    engine.open_url("market://details?id=" + engine::Settings::get_string("PackageName", ""));
    services::RatePopup::rated();
  } else if (rate_popup_button(screen, false).contains(p)) {
    services::RatePopup::dismiss();
  } else if (rate_popup_no_button(screen).contains(p)) {
    services::RatePopup::declined();
  }
}

}  // namespace cafe_app

#pragma once
// The rate-the-app package's dialog as the window shows it: "No" and "Later" dismiss it (the
// package never asks again after "No"), "Rate" opens the store page. While it shows it takes
// every press.
#include <glm/glm.hpp>
#include <vector>

#include "apps/presentation/view/ui_layout.hpp"

namespace engine {
class Engine;
}

namespace cafe_app {

std::vector<UiItem> rate_popup_items(glm::vec2 screen);
Rect rate_popup_button(glm::vec2 screen, bool rate);  // "Rate", or "Later"
Rect rate_popup_no_button(glm::vec2 screen);
// A press at `point` while the dialog shows: a press on one of its buttons answers it.
void rate_popup_press(engine::Engine& engine, glm::vec2 point, glm::vec2 screen);

}  // namespace cafe_app

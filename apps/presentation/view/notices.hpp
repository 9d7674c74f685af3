#pragma once
// Short notices the window shows over everything: what a button says when it is pressed while it
// cannot act (a locked level, from its DisabledNotice), a flash on such a button that has nothing
// to say, and the banner that says the network is gone.
#include <string>
#include <vector>

#include "apps/presentation/view/ui_layout.hpp"

namespace cafe_app {

class Notices {
 public:
  static constexpr double kShowSeconds = 1.8;
  static constexpr double kFlashSeconds = 0.25;
  // A press on `button` (at `rect`) that the button could not take, at real time `now`.
  void refused(const engine::SceneObject& button, Rect rect, double now);
  // A line the window says on its own (where a saved replay went), near the bottom of `screen`.
  void say(std::string text, glm::vec2 screen, double now);
  static constexpr double kSaySeconds = 4.0;
  std::vector<UiItem> items(glm::vec2 screen, double now) const;
  // The notice that the game is offline, readable over any screen.
  static std::vector<UiItem> offline_banner(glm::vec2 screen);

 private:
  struct Shown {
    std::string text;  // empty: a flash over `rect`
    Rect rect;
    double until = 0.0;
    float width = 420.0f;
  };
  std::vector<Shown> shown_;
};

}  // namespace cafe_app

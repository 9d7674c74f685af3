#pragma once
// Short notices the window shows over everything: what a button says when it is pressed while it
// cannot act (a locked level, from its DisabledNotice), a flash on such a button that has nothing
// to say, and the banner that says the network is gone.
#include <string>
#include <string_view>
#include <vector>

#include "apps/presentation/view/ui_layout.hpp"

namespace cafe_app {

// Whether the game may hand `url` to the system's opener: a web address (http or https) of
// sensible length without spaces or control characters. Anything else (a store app's market:
// address, a file: path, text that an opener would read as its own option) is only shown.
bool is_web_address(std::string_view url);

class Notices {
 public:
  static constexpr double kShowSeconds = 1.8;
  static constexpr double kFlashSeconds = 0.25;
  // A press on `button` (at `rect`) that the button could not take, at real time `now`.
  void refused(const engine::SceneObject& button, Rect rect, double now);
  // A line the window says on its own (where a saved replay went), near the bottom of `screen`.
  void say(std::string text, glm::vec2 screen, double now);
  static constexpr double kSaySeconds = 4.0;
  // An address the game opened: `opened` says a browser took it; else it was copied to the
  // clipboard and the notice shows it, so a link never does nothing visible.
  void link(const std::string& url, bool opened, double now);
  std::vector<UiItem> items(glm::vec2 screen, double now) const;
  // What the link notice says.
  static std::string link_text(const std::string& url, bool opened);
  // The notice that the game is offline, readable over any screen.
  static std::vector<UiItem> offline_banner(glm::vec2 screen);

 private:
  struct Shown {
    std::string text;  // empty: a flash over `rect`
    Rect rect;
    double until = 0.0;
    float width = 420.0f;
    bool link = false;  // a link's notice, at the foot of the screen
  };
  std::vector<Shown> shown_;
};

}  // namespace cafe_app

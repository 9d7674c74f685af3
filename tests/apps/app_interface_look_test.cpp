// Labels read against what is behind them, measured on the drawn picture: the lobby's Quit and
// the quit pop-up (its question, Yes and No), where every label's text must contrast with the
// colour around it, and the Quit button must stand out from the lobby behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "tests/apps/app_content.hpp"

namespace {

double luminance(glm::u8vec4 c) {
  auto channel = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(glm::u8vec4 a, glm::u8vec4 b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int distance(glm::u8vec4 a, glm::u8vec4 b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class InterfaceLookTest : public cafe_test::ShippedWindowTest {
 protected:
  void SetUp() override { open_window("look"); }

  // The contrast between a label's text and the colour behind it, in its drawn rectangle: the
  // commonest colour there is the background (text covers less), the pixel furthest from it is
  // the text's own colour.
  double label_contrast(const cafe_app::Picture& p, const std::string& label) {
    const auto rect = cafe_app::screen_rect(frontend_->session().object_at(label),
                                            frontend_->current_ui().screen);
    EXPECT_TRUE(rect);
    if (!rect) return 0.0;
    const float k = frontend_->ui_scale();
    std::map<int, std::pair<int, glm::u8vec4>> counts;
    for (int y = int(rect->y * k); y < int((rect->y + rect->h) * k); ++y)
      for (int x = int(rect->x * k); x < int((rect->x + rect->w) * k); ++x) {
        const auto c = p.at(x, y);
        auto& slot = counts[(c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8)];
        ++slot.first;
        slot.second = c;
      }
    glm::u8vec4 background{0};
    int most = 0;
    for (const auto& [_, v] : counts)
      if (v.first > most) most = v.first, background = v.second;
    glm::u8vec4 text = background;
    for (int y = int(rect->y * k); y < int((rect->y + rect->h) * k); ++y)
      for (int x = int(rect->x * k); x < int((rect->x + rect->w) * k); ++x)
        if (distance(p.at(x, y), background) > distance(text, background)) text = p.at(x, y);
    return contrast(text, background);
  }
};

TEST_F(InterfaceLookTest, TheQuitButtonAndTheQuitPopUpReadAgainstWhatIsBehindThem) {
  ask({{"cmd", "until"}, {"object", "PrivacyPolicyPanel"}, {"active", true}, {"timeout", 20}});
  ask({{"cmd", "press"}, {"op", "MainMenuGame.OnAccept"}});
  ask({{"cmd", "until"}, {"object", "LobbyPanel"}, {"active", true}, {"timeout", 20}});
  ask({{"cmd", "seconds"}, {"s", 1.5}});
  cafe_app::Picture lobby = frontend_->render();
  EXPECT_GE(label_contrast(lobby, "ExitButton Label"), 4.5);
  // The button itself stands out from the lobby: just inside its left edge against just outside.
  const auto quit = cafe_app::screen_rect(frontend_->session().object_at("ExitButton"),
                                          frontend_->current_ui().screen);
  ASSERT_TRUE(quit);
  const float k = frontend_->ui_scale();
  const auto inside = lobby.at(int((quit->x + 6) * k), int(quit->center().y * k));
  const auto outside = lobby.at(int((quit->x - 6) * k), int(quit->center().y * k));
  EXPECT_GT(distance(inside, outside), 120) << "the Quit button shares the lobby's colour";

  ask({{"cmd", "click"}, {"object", "ExitButton"}});
  ask({{"cmd", "seconds"}, {"s", 1.0}});
  cafe_app::Picture popup = frontend_->render();
  for (const char* label : {"ExitQuestion", "ExitYesButton Label", "ExitNoButton Label"}) {
    SCOPED_TRACE(label);
    EXPECT_GE(label_contrast(popup, label), 4.5);
  }
}

}  // namespace

// Every menu, pop-up and panel fits the screen it is drawn on, across (960x540) and on a phone
// held upright (540x960, 390x844): nothing the lobby, the quit question, the settings or the
// rate pop-up draws reaches past the screen's edges. Laid out as a window of that many pixels
// lays it out, without opening one.
#include <gtest/gtest.h>

#include <string>

#include "apps/presentation/view/rate_popup.hpp"
#include "platform/services/device.hpp"
#include "tests/presentation/shipped_screen.hpp"

namespace {

class ScreenFitTest : public cafe_test::ShippedScreenTest {
 protected:
  // Everything drawn now lies on the screen (half a unit of rounding allowed), or covers all of
  // it (a pop-up's dimmed backdrop).
  void expect_all_on_screen(const std::string& what) {
    SCOPED_TRACE(what);
    const cafe_app::UiFrame ui = current_ui();
    ASSERT_FALSE(ui.items.empty());
    for (const auto& item : ui.items) expect_on_screen(item.rect, ui.screen, item);
  }
  static void expect_on_screen(const cafe_app::Rect& r, glm::vec2 screen,
                               const cafe_app::UiItem& item) {
    const std::string name =
        item.object ? item.object->path() : (item.text.empty() ? "an overlay" : item.text);
    const bool inside = r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= screen.x + 0.5f &&
                        r.y + r.h <= screen.y + 0.5f;
    const bool covers =
        r.x <= 0.0f && r.y <= 0.0f && r.x + r.w >= screen.x && r.y + r.h >= screen.y;
    EXPECT_TRUE(inside || covers) << name << " at [" << r.x << ", " << r.y << ", " << r.w << ", "
                                  << r.h << "] on a screen of " << screen.x << " x " << screen.y;
  }
  void click(const std::string& object) {
    ask({{"cmd", "click"}, {"object", object}});
    ask({{"cmd", "seconds"}, {"s", 1.0}});  // what opens has slid in
  }
};

TEST_F(ScreenFitTest, TheMenusAndPopUpsFitAScreenAcrossAndUpright) {
  const struct { int width, height; } sizes[] = {{960, 540}, {540, 960}, {390, 844}, {1280, 1024}};
  for (const auto& size : sizes) {
    const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(at);
    open_screen("fit-" + at, size.width, size.height);
    ask({{"cmd", "until"}, {"object", "PrivacyPolicyPanel"}, {"active", true}, {"timeout", 20}});
    expect_all_on_screen("the consent");
    ask({{"cmd", "press"}, {"op", "MainMenuGame.OnAccept"}});
    ask({{"cmd", "until"}, {"object", "LobbyPanel"}, {"active", true}, {"timeout", 20}});
    ask({{"cmd", "seconds"}, {"s", 1.5}});
    expect_all_on_screen("the lobby");
    click("ExitButton");
    expect_all_on_screen("the quit question");
    click("ExitNoButton");
    click("SettingsButton");
    expect_all_on_screen("the settings");
    click("SettingsCloseButton");

    // The rate pop-up is drawn by the frontend over whatever shows.
    const glm::vec2 screen = current_ui().screen;
    for (int i = 0; i < 3; ++i) services::RatePopup::count_custom_event();
    services::RatePopup::ask_to_show();
    ASSERT_TRUE(services::RatePopup::showing());
    for (const auto& item : cafe_app::rate_popup_items(screen))
      expect_on_screen(item.rect, screen, item);
    for (const cafe_app::Rect& button :
         {cafe_app::rate_popup_button(screen, false), cafe_app::rate_popup_button(screen, true),
          cafe_app::rate_popup_no_button(screen)})
      EXPECT_GE(button.w, 60.0f) << "a button a thumb can press";
    services::RatePopup::dismiss();
    TearDown();
  }
}

}  // namespace

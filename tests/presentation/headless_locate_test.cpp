// A run without a window answers where the interface draws an element, as the window does: by
// name or path, or by what a button's click calls, in interface units of the run's screen; what
// is not drawn now is refused as not drawn.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/presentation/shipped_screen.hpp"

namespace {

using nlohmann::json;

class HeadlessLocateTest : public cafe_test::ShippedScreenTest {
 protected:
  void reach_lobby() {
    ask({{"cmd", "until"}, {"object", "PrivacyPolicyPanel"}, {"active", true}, {"timeout", 20}});
    ask({{"cmd", "press"}, {"op", "MainMenuGame.OnAccept"}});
    ask({{"cmd", "until"}, {"object", "LobbyPanel"}, {"active", true}, {"timeout", 20}});
    ask({{"cmd", "seconds"}, {"s", 1.5}});  // the lobby's buttons have slid in
  }
};

TEST_F(HeadlessLocateTest, TheLobbysPlayButtonIsWhereItIsDrawnOnEveryScreen) {
  const struct { int width, height; } sizes[] = {{960, 540}, {540, 960}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    open_screen("locate-" + std::to_string(size.width), size.width, size.height);
    reach_lobby();
    const json by_name = ask({{"cmd", "locate"}, {"object", "PlayButton"}});
    const json by_op = ask({{"cmd", "locate"}, {"op", "MainMenuGame.PlayButtonClicked_Func"}});
    EXPECT_EQ(by_name["rect"], by_op["rect"]) << "the button and what its click calls";
    EXPECT_EQ(by_name["screen"], json({screen_size().x, screen_size().y}));
    const float x = by_name["rect"][0], y = by_name["rect"][1], w = by_name["rect"][2],
                h = by_name["rect"][3];
    EXPECT_GT(w, 60.0f);
    EXPECT_GT(h, 30.0f);
    EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= screen_size().x && y + h <= screen_size().y);
    // The rectangle is where a press reaches the button.
    const cafe_app::PointerHit hit =
        cafe_app::pointer_hit(current_ui(), {x + w * 0.5f, y + h * 0.5f});
    ASSERT_NE(hit.button, nullptr);
    EXPECT_EQ(hit.button->object().name(), "PlayButton");
    TearDown();
  }
}

TEST_F(HeadlessLocateTest, WhatIsNotDrawnOrNotNamedIsRefused) {
  open_screen("locate-refusals");
  reach_lobby();
  const struct {
    json request;
    const char* code;
  } cases[] = {
      {{{"cmd", "locate"}, {"object", "ExitPopUp"}}, "not_drawn"},  // exists, switched off
      {{{"cmd", "locate"}, {"object", "Nowhere"}}, "not_drawn"},
      {{{"cmd", "locate"}, {"op", "MainMenuGame.OnAccept"}}, "not_drawn"},  // consent closed
      {{{"cmd", "locate"}, {"op", "MainMenuGame.PlayButtonClicked_Func"}, {"arg", 3}},
       "not_drawn"},                                           // the button passes no argument
      {{{"cmd", "locate"}, {"ad_close", true}}, "not_drawn"},  // no window, no drawn ad
      {{{"cmd", "locate"}}, "bad_request"},
      {{{"cmd", "locate"}, {"object", 7}}, "bad_request"},
  };
  for (const auto& c : cases) {
    const json reply = session().handle(c.request);
    EXPECT_FALSE(reply.value("ok", true)) << c.request.dump();
    EXPECT_EQ(reply.value("code", ""), c.code) << c.request.dump() << " -> " << reply.dump();
  }
}

}  // namespace

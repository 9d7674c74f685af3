// Turning the phone upright (or hiding the page) pauses a level under way with its own pause
// button, and keeps it paused; a level still in its opening, before the player has control and
// the pause button is drawn, pauses at the first frame it can while the game is still away.
#include <gtest/gtest.h>

#include <string>

#include "apps/cafe/window/frontend.hpp"
#include "tests/apps/app_content.hpp"

namespace {

constexpr double kAwayFrame = 1.0 / 60.0;

class AwayPauseTest : public cafe_test::ShippedWindowTest {
 protected:
  // Level 2 opens with a cutscene: for its first seconds no pause button is drawn. Returns
  // once the cutscene has taken the controls away.
  void start_level_two() {
    ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 1}});
    ask({{"cmd", "load"}, {"scene", "Cafe"}});
    ask({{"cmd", "until"}, {"scene", "Cafe"}, {"timeout", 20}});
    for (int n = 0; pause_drawn() && n < 5 * 60; ++n) frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frontend_->frame(kAwayFrame);
  }
  bool paused() { return ask({{"cmd", "get"}, {"object", "PausePanel"}}).value("active", false); }
  bool pause_drawn() {
    return frontend_->session()
        .handle({{"cmd", "locate"}, {"op", "GamePlay.PauseButtonHit"}})
        .value("ok", false);
  }
  // Frames until the pause button is drawn (the player has control); at most 20 s.
  int frames_until_control() {
    int n = 0;
    while (!pause_drawn() && n < 20 * 60) {
      frames(1);
      ++n;
    }
    return n;
  }
};

TEST_F(AwayPauseTest, AwayInTheOpeningPausesOnceThePlayerHasControlUnlessBackFirst) {
  const struct {
    const char* what;
    bool back_before_control;
    bool paused_after;
  } cases[] = {
      {"upright through the opening", false, true},
      {"upright, then back before the opening ends", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open_window(std::string("away-") + (c.back_before_control ? "back" : "upright"));
    start_level_two();
    ASSERT_FALSE(pause_drawn()) << "the opening draws no pause button";
    frontend_->set_away(true);
    EXPECT_TRUE(frontend_->pause_waiting());
    frames(30);
    EXPECT_FALSE(paused()) << "nothing to press yet";
    if (c.back_before_control) frontend_->set_away(false);
    ASSERT_LT(frames_until_control(), 20 * 60) << "the player never got control";
    frames(2);
    EXPECT_EQ(paused(), c.paused_after);
    EXPECT_FALSE(frontend_->pause_waiting());
    if (c.paused_after) {
      // It stays paused: coming back resumes nothing, and away again presses nothing twice.
      frontend_->set_away(false);
      frontend_->set_away(true);
      frames(60);
      EXPECT_TRUE(paused());
      EXPECT_FALSE(frontend_->pause_waiting());
    }
    TearDown();
  }
}

TEST_F(AwayPauseTest, AwayMidLevelPausesAtOnce) {
  open_window("away-mid-level");
  start_level_two();
  frames_until_control();
  ASSERT_TRUE(pause_drawn());
  frontend_->set_away(true);
  EXPECT_FALSE(frontend_->pause_waiting());
  frames(2);
  EXPECT_TRUE(paused());
}

}  // namespace

// The desktop's keys and mouse in a level, as a person uses them: a tap shorter than a frame is
// still seen by the game, a click into the view captures the mouse for look (and is no shot),
// Escape gives it back before it is the back key, a paused game gives it back by itself, and the
// look follows the stored sensitivity and invert setting.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "apps/cafe/window/frontend.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/input/touch_input.hpp"
#include "tests/apps/app_content.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class DesktopControlsTest : public cafe_test::ShippedWindowTest {
 protected:
  void SetUp() override {
    open_window("desktop-controls");
    // Level 10: the fires, with Use to pick up the extinguisher and Fire to spray it.
    ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 9}});
    ask({{"cmd", "load"}, {"scene", "Cafe"}});
    ask({{"cmd", "until"}, {"object", "TouchControlPanel"}, {"active", true}, {"timeout", 10}});
    for (const char* control : {"UseButton", "AttackButton", "Joystick"})
      ask({{"cmd", "until"}, {"object", control}, {"active", true}, {"timeout", 20}});
    ask({{"cmd", "seconds"}, {"s", 0.5}});
  }

 public:
  void key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    frontend_->handle_event(e);
  }
  // A left click in the middle of the view (where no button is).
  void click(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    const glm::ivec2 middle = frontend_->pixels() / 2;
    e.button.x = middle.x;
    e.button.y = middle.y + middle.y / 3;
    frontend_->handle_event(e);
  }
  void move_mouse(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    frontend_->handle_event(e);
  }
  static float axis(const char* name) { return input::TouchInput::get_axis(name); }
  void frame() { frontend_->frame(kFrame); }
};

TEST_F(DesktopControlsTest, ATapShorterThanAFrameIsSeenForOneFrame) {
  const struct {
    const char* what;
    std::function<void(DesktopControlsTest&, bool)> press;
    const char* axis;
  } cases[] = {
      {"E", [](DesktopControlsTest& t, bool down) { t.key(SDLK_e, down); }, "Use"},
      {"F", [](DesktopControlsTest& t, bool down) { t.key(SDLK_f, down); }, "Fire"},
      {"W", [](DesktopControlsTest& t, bool down) { t.key(SDLK_w, down); }, "Vertical"},
      {"a click with the mouse captured", [](DesktopControlsTest& t, bool down) { t.click(down); },
       "Fire"},
  };
  // The first click captures the mouse, so the click case clicks at the crosshair.
  click(true);
  click(false);
  frame();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.press(*this, true);
    c.press(*this, false);
    frame();
    EXPECT_EQ(axis(c.axis), 1.0f) << "the frame after the tap sees it";
    frame();
    EXPECT_EQ(axis(c.axis), 0.0f) << "and the one after that does not";
  }
}

TEST_F(DesktopControlsTest, AClickIntoTheViewCapturesTheMouseAndEscapeGivesItBack) {
  ASSERT_FALSE(frontend_->mouse_captured());
  click(true);
  frame();
  EXPECT_TRUE(frontend_->mouse_captured());
  EXPECT_EQ(axis("Fire"), 0.0f) << "the capturing click is no shot";
  click(false);
  frame();
  click(true);
  frame();
  EXPECT_EQ(axis("Fire"), 1.0f) << "captured, a click fires at the crosshair";
  click(false);
  frame();
  // The first Escape only gives the mouse back; the game sees no back key.
  key(SDLK_ESCAPE, true);
  frame();
  EXPECT_FALSE(frontend_->mouse_captured());
  EXPECT_FALSE(input::TouchInput::get_key(input::key::kEscape));
  key(SDLK_ESCAPE, false);
  frame();
  EXPECT_FALSE(frontend_->mouse_captured());
}

TEST_F(DesktopControlsTest, APausedGameGivesTheMouseBack) {
  click(true);
  click(false);
  frame();
  ASSERT_TRUE(frontend_->mouse_captured());
  frontend_->engine().set_time_scale(0.0f);  // the pause panel, a result screen
  frame();
  EXPECT_FALSE(frontend_->mouse_captured()) << "the panel's buttons need the pointer";
  frontend_->engine().set_time_scale(1.0f);
}

// How far a captured mouse move of 40 points turns the view, by the stored look settings.
TEST_F(DesktopControlsTest, TheLookFollowsTheStoredSpeedAndInvertSetting) {
  auto* player = fpskit::FirstPersonPlayer::find();
  ASSERT_TRUE(player);
  click(true);
  click(false);
  frame();
  auto turn = [&](int dx, int dy) {
    const glm::vec3 before = player->view_forward();
    move_mouse(dx, dy);
    frame();
    const glm::vec3 after = player->view_forward();
    const float yaw = glm::degrees(std::atan2(after.x, after.z) - std::atan2(before.x, before.z));
    return glm::vec2(yaw, glm::degrees(std::asin(after.y) - std::asin(before.y)));
  };
  const glm::vec2 usual_x = turn(40, 0), usual_y = turn(0, 20);
  ASSERT_GT(std::abs(usual_x.x), 1.0f);
  ASSERT_GT(std::abs(usual_y.y), 1.0f);
  frontend_->engine().prefs().set_int("LookSpeed", 200);
  const glm::vec2 fast_x = turn(40, 0);
  EXPECT_NEAR(fast_x.x, usual_x.x * 2.0f, 0.5f);
  frontend_->engine().prefs().set_int("LookSpeed", 100);
  frontend_->engine().prefs().set_int("InvertLook", 1);
  const glm::vec2 inverted_y = turn(0, -20);
  EXPECT_NEAR(inverted_y.y, usual_y.y, 0.5f) << "up and down swapped";
}

}  // namespace

// A game controller plays through SDL's game controller API, tried with SDL's virtual joystick:
// the left stick walks, the right stick looks, A holds Use, X holds Fire, and B (and Start) are
// the back key, which pauses a level.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "apps/cafe/window/frontend.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/input/touch_input.hpp"
#include "tests/apps/app_content.hpp"

namespace {

class GamepadTest : public cafe_test::ShippedWindowTest {
 protected:
  void SetUp() override {
    open_window("gamepad");
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(index);
    ASSERT_TRUE(pad_) << SDL_GetError();
    // Level 10: Use for the extinguisher, Fire to spray it, and the stick to walk.
    ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 9}});
    ask({{"cmd", "load"}, {"scene", "Cafe"}});
    for (const char* control : {"UseButton", "AttackButton", "Joystick"})
      ask({{"cmd", "until"}, {"object", control}, {"active", true}, {"timeout", 20}});
    frame();
  }
  void TearDown() override {
    if (pad_) SDL_JoystickClose(pad_);
    SDL_JoystickDetachVirtual(0);
    ShippedWindowTest::TearDown();
  }
  void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) frontend_->handle_event(e);
    frontend_->frame(1.0 / 60.0);
  }
  static float axis(const char* name) { return input::TouchInput::get_axis(name); }
  SDL_Joystick* pad_ = nullptr;
};

TEST_F(GamepadTest, SticksWalkAndLookAndTheButtonsUseFireAndGoBack) {
  // A stick resting a little off centre walks nowhere.
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, 3000);
  frame();
  EXPECT_EQ(axis("Horizontal"), 0.0f);
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed away: ahead
  frame();
  EXPECT_NEAR(axis("Vertical"), 1.0f, 1e-3f);
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY, 0);
  // The right stick held over turns the view, on every frame it is held.
  auto* player = fpskit::FirstPersonPlayer::find();
  ASSERT_TRUE(player);
  auto yaw = [&] {
    const glm::vec3 f = player->view_forward();
    return glm::degrees(std::atan2(f.x, f.z));
  };
  const float before = yaw();
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  for (int i = 0; i < 30; ++i) frame();
  const float turned = std::abs(yaw() - before);
  EXPECT_GT(turned, 20.0f) << "half a second of a full stick turns the view well round";
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTX, 0);
  frame();
  const float rest = yaw();
  frame();
  EXPECT_NEAR(yaw(), rest, 1e-3f) << "a stick let go stops turning";

  const struct {
    SDL_GameControllerButton button;
    const char* axis;
  } holds[] = {{SDL_CONTROLLER_BUTTON_A, "Use"}, {SDL_CONTROLLER_BUTTON_X, "Fire"}};
  for (const auto& h : holds) {
    SCOPED_TRACE(h.axis);
    SDL_JoystickSetVirtualButton(pad_, h.button, 1);
    frame();
    frame();
    EXPECT_EQ(axis(h.axis), 1.0f) << "held";
    SDL_JoystickSetVirtualButton(pad_, h.button, 0);
    frame();
    EXPECT_EQ(axis(h.axis), 0.0f);
  }
  // B is the back key: in a level it pauses.
  SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_B, 1);
  frame();
  SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_B, 0);
  frame();
  frame();
  EXPECT_TRUE(ask({{"cmd", "get"}, {"object", "PausePanel"}})["active"]);
}

}  // namespace

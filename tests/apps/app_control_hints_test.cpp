// A level's first play teaches its controls in the words of the device in hand: the walk first,
// then the held tool's Fire; each hint goes once it is done, is remembered in the preference
// store, and a level played again teaches nothing twice.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "apps/cafe/window/frontend.hpp"
#include "apps/presentation/view/control_hints.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "tests/apps/app_content.hpp"

namespace {

using Control = cafe_app::ControlHints::Control;
constexpr double kHintFrame = 1.0 / 60.0;

class ControlHintsTest : public cafe_test::ShippedWindowTest {
 protected:
  void SetUp() override { open_window("control-hints"); }
  // Level 5, the clean-up: the stick and the Clean button (Fire, with the mop).
  void start_cleaning_level() {
    ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 4}});
    ask({{"cmd", "load"}, {"scene", "Cafe"}});
    ask({{"cmd", "until"}, {"object", "AttackButtonLevel5"}, {"active", true}, {"timeout", 20}});
    frames(10);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frontend_->frame(kHintFrame);
  }
  void key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    frontend_->handle_event(e);
  }
  void finger(Uint32 type, glm::vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 5;
    e.tfinger.x = at.x / frontend_->screen().x;
    e.tfinger.y = at.y / frontend_->screen().y;
    frontend_->handle_event(e);
  }
  cafe_app::Rect rect_of(const std::string& name) {
    return *cafe_app::screen_rect(frontend_->session().object_at(name), frontend_->screen());
  }
  std::string hint_text() {
    for (const auto& item : frontend_->control_hints().items(frontend_->current_ui()))
      if (item.kind == cafe_app::UiItem::Kind::Text) return item.text;
    return {};
  }
  int stored() { return frontend_->engine().prefs().get_int("ControlHints4"); }
};

TEST_F(ControlHintsTest, TheWalkThenTheToolAreTaughtOnceInTheDevicesWords) {
  const struct {
    const char* device;
    bool touch;
    const char* walk_hint;
    const char* fire_hint;
  } cases[] = {
      {"keyboard and mouse", false, "W A S D: walk   Mouse: look (click the view first)",
       "Left click / F: clean"},
      {"touch", true, "Drag the stick to walk, the view to look", "Tap or hold to clean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    frontend_->engine().prefs().set_int("ControlHints4", 0);
    start_cleaning_level();
    if (c.touch) {
      // A touch on the open view: the player is on the touch screen.
      finger(SDL_FINGERDOWN, frontend_->screen() * glm::vec2(0.6f, 0.3f));
      finger(SDL_FINGERUP, frontend_->screen() * glm::vec2(0.6f, 0.3f));
    } else {
      key(SDLK_LSHIFT, true);  // any key: the player is on the keyboard
      key(SDLK_LSHIFT, false);
    }
    frames(1);
    ASSERT_EQ(frontend_->control_hints().showing(), Control::Move);
    EXPECT_EQ(hint_text(), c.walk_hint);
    // A moment of walking is not yet having learnt it; half a second is.
    const cafe_app::Rect stick = rect_of("Joystick");
    auto walk = [&](bool down) {
      if (!c.touch) return key(SDLK_w, down);
      finger(down ? SDL_FINGERDOWN : SDL_FINGERUP, stick.center());
      if (down) finger(SDL_FINGERMOTION, stick.center() - glm::vec2(0.0f, stick.h * 0.4f));
    };
    walk(true);
    frames(5);
    EXPECT_EQ(frontend_->control_hints().showing(), Control::Move);
    frames(40);
    walk(false);
    frames(1);
    ASSERT_EQ(frontend_->control_hints().showing(), Control::Fire);
    EXPECT_EQ(hint_text(), c.fire_hint);
    EXPECT_EQ(stored(), 1) << "the walk is remembered as done";
    if (c.touch) {
      // The hint shows the button's own picture and rings the button.
      const auto items = frontend_->control_hints().items(frontend_->current_ui());
      bool picture = false, ring = false;
      const cafe_app::Rect button = rect_of("AttackButtonLevel5");
      for (const auto& item : items) {
        picture = picture || item.texture != nullptr;
        ring = ring || (item.border.a > 0.0f && item.rect.contains(button.center()));
      }
      EXPECT_TRUE(picture);
      EXPECT_TRUE(ring);
      const cafe_app::Rect clean = rect_of("AttackButtonLevel5");
      finger(SDL_FINGERDOWN, clean.center());
      finger(SDL_FINGERUP, clean.center());
    } else {
      key(SDLK_f, true);
      key(SDLK_f, false);
    }
    frames(2);
    EXPECT_FALSE(frontend_->control_hints().showing());
    EXPECT_EQ(stored(), 1 | 4);

    // Played again, the level teaches nothing.
    start_cleaning_level();
    EXPECT_FALSE(frontend_->control_hints().showing());
  }
}

}  // namespace

// A person plays levels 3, 4 and 9 in the window with keys and mouse, and level 1 with a game
// controller (SDL's virtual one), steering only by what the window draws: the goal marker found
// among the picture's pixels tells where to turn and walk, the use prompt under the crosshair
// tells when the goal is in reach. No position, tag or
// object of the level is read to steer; the game's state is read only to see how it ended.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "apps/cafe/window/frontend.hpp"
#include "tests/apps/app_content.hpp"

namespace {

using nlohmann::json;

// What a person sees of the cues in one picture, in window pixels.
struct Sight {
  std::optional<glm::vec2> marker;  // the middle of the goal marker's pixels
  bool prompt = false;              // the use prompt is written under the crosshair
};

// The marker's colour (a strong pink no surface of the levels has) and the prompt's yellow.
bool marker_pixel(glm::u8vec4 c) {
  return c.r > 215 && c.g < 120 && c.b > 160;
}
bool prompt_pixel(glm::u8vec4 c) {
  return c.r > 220 && c.g > 190 && c.b < 150;
}

Sight look_at(const cafe_app::Picture& p, float ui_scale) {
  Sight s;
  glm::dvec2 sum{0.0};
  long n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (marker_pixel(p.at(x, y))) {
        sum += glm::dvec2(x, y);
        ++n;
      }
  if (n >= 12) s.marker = glm::vec2(sum / static_cast<double>(n));
  // The prompt sits in a band a little under the crosshair.
  const int x0 = static_cast<int>(p.width * 0.5f - 170 * ui_scale);
  const int x1 = static_cast<int>(p.width * 0.5f + 170 * ui_scale);
  const int y0 = static_cast<int>(p.height * 0.5f + 30 * ui_scale);
  const int y1 = static_cast<int>(p.height * 0.5f + 62 * ui_scale);
  int yellow = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) yellow += prompt_pixel(p.at(x, y));
  s.prompt = yellow > 30;
  return s;
}

class PlayByMarkerTest : public cafe_test::ShippedWindowTest {
 protected:
  void SetUp() override {
    // A small window: a person sees the marker as well, and each picture costs a quarter.
    open_window("marker", 480, 270);
    window_ = frontend_.get();
    ask({{"cmd", "pref"}, {"key", "PrivacyPolicy"}, {"value", 1}});
  }

  // ---- a person's hands: events through SDL's queue into the window ----
  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) window_->handle_event(e);
  }
  void play_frame() {
    pump();
    window_->frame(kFrame);
  }
  // With a game controller in hand (SDL's virtual one) the same hands hold its stick and
  // buttons instead: W pushes the left stick ahead, E holds A, a drag tilts the right stick.
  void take_the_controller() {
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(index);
    ASSERT_TRUE(pad_) << SDL_GetError();
  }
  void TearDown() override {
    if (pad_) {
      SDL_JoystickClose(pad_);
      SDL_JoystickDetachVirtual(0);
    }
    ShippedWindowTest::TearDown();
  }
  // The stick's tilt that turns the view by `pixels` worth of mouse in the tenth of a second
  // until the next look (a full tilt turns as 700 pixels a second would, past a fifth of dead
  // travel).
  static Sint16 tilt_for(int pixels) {
    const float want = std::clamp(static_cast<float>(pixels) / 70.0f, -1.0f, 1.0f);
    if (want == 0.0f) return 0;
    const float tilt = (0.2f + 0.8f * std::abs(want)) * (want > 0 ? 1.0f : -1.0f);
    return static_cast<Sint16>(tilt * 32767.0f);
  }
  void key(SDL_Keycode code, bool down) {
    if (pad_) {
      if (code == SDLK_w)
        SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY, down ? -32767 : 0);
      if (code == SDLK_e) SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_A, down);
      if (down)
        held_keys_.insert(code);
      else
        held_keys_.erase(code);
      return;
    }
    if (down == (held_keys_.count(code) > 0)) return;
    if (down)
      held_keys_.insert(code);
    else
      held_keys_.erase(code);
    cafe_test::push_key(code, down);
  }
  void mouse_button(Uint8 button, bool down) {
    if (pad_) return;  // the controller's look needs no button held
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    const glm::vec2 middle = glm::vec2(window_->pixels()) * 0.5f;
    e.button.x = static_cast<int>(middle.x);
    e.button.y = static_cast<int>(middle.y);
    SDL_PushEvent(&e);
  }
  // The mouse moved with its right button held: the view turns.
  void drag(int dx, int dy) {
    if (pad_) {
      SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTX, tilt_for(dx));
      SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTY, tilt_for(dy));
      return;
    }
    if (dx == 0 && dy == 0) return;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_RMASK;
    const glm::vec2 middle = glm::vec2(window_->pixels()) * 0.5f;
    e.motion.x = static_cast<int>(middle.x) + dx;
    e.motion.y = static_cast<int>(middle.y) + dy;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
  }
  void let_go() {
    for (SDL_Keycode k : std::set<SDL_Keycode>(held_keys_)) key(k, false);
    pump();
  }

  bool shown(const std::string& name) {
    json r = window_->session().handle({{"cmd", "get"}, {"object", name}});
    return r.value("ok", false) && r.value("active", false);
  }
  Sight see() { return look_at(window_->render(), window_->ui_scale()); }

  // Opens the level at `index` as the level selection does, and waits until its goal marker is
  // drawn (the opening and the fade are over).
  void start_level(int index) {
    ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", index}});
    ask({{"cmd", "load"}, {"scene", "Cafe"}});
    for (double t = 0; t < 60.0; t += kFrame) {
      play_frame();
      if (static_cast<int>(t / kFrame) % 10 == 0 && see().marker) return;
    }
    FAIL() << "level " << index + 1 << " never drew its goal marker";
  }

  // Walks toward the marker and acts on the goal whenever the prompt shows, until the complete
  // screen shows (true) or `seconds` of play pass. `act` holds the use or fire input for one
  // frame of acting.
  bool play_to_the_end(double seconds, const std::function<void(bool acting)>& act,
                       std::string& story) {
    const glm::vec2 middle = glm::vec2(window_->pixels()) * 0.5f;
    const float k = window_->ui_scale();
    mouse_button(SDL_BUTTON_RIGHT, true);
    int frame = 0, unseen = 0;
    bool acting = false;
    for (double t = 0; t < seconds; t += kFrame, ++frame) {
      play_frame();
      if (shown("LevelComplete")) {
        let_go();
        act(false);
        mouse_button(SDL_BUTTON_RIGHT, false);
        pump();
        return true;
      }
      if (frame % 6 != 0) continue;
      const Sight s = see();
      // CAFE_MARKER_PICTURES=DIR keeps a picture a second, and the story notes what was seen.
      if (const char* dir = std::getenv("CAFE_MARKER_PICTURES"); dir && frame % 60 == 0) {
        std::filesystem::create_directories(dir);
        window_->write_screenshot(std::filesystem::path(dir) /
                                  ("t" + std::to_string(frame / 60) + ".png"));
        story +=
            "[" + std::to_string(frame / 60) + "s " +
            (s.marker ? std::to_string(int(s.marker->x)) + "," + std::to_string(int(s.marker->y))
                      : std::string("-")) +
            (s.prompt ? " P" : "") + "] ";
      }
      if (!s.marker) {
        // Nothing to steer by (a cutscene, a mini-game): hands off until it comes back.
        if (++unseen % 20 == 1) story += "no marker at " + std::to_string(t) + " s; ";
        key(SDLK_w, false);
        acting = false;
        act(false);
        continue;
      }
      // The marker floats a little over its goal; near the crosshair it waits just above it.
      // So: a marker right over the crosshair means the view is on the goal's height, one
      // higher or lower shows the goal that much higher or lower.
      const glm::vec2 at = (*s.marker - middle) / k;  // in interface units from the middle
      const bool on_height = at.y > -52.0f && at.y < -38.0f;
      const glm::vec2 off{at.x, on_height ? 0.0f : at.y + 16.0f};
      // Turning as a hand does: by what is still off, at most 40 pixels at a time. The view
      // turns by 0.2 degrees a mouse pixel; the picture shows about 8 units a degree.
      drag(static_cast<int>(std::clamp(off.x * 0.45f, -40.0f, 40.0f)),
           static_cast<int>(std::clamp(off.y * 0.3f, -20.0f, 20.0f)));
      if (s.prompt) {
        key(SDLK_w, false);
        acting = true;
      } else {
        acting = false;
        key(SDLK_w, std::abs(off.x) < 80.0f);
      }
      act(acting);
    }
    let_go();
    act(false);
    mouse_button(SDL_BUTTON_RIGHT, false);
    pump();
    return false;
  }

  // Use is tapped, not held, while `acting`: a held Use keeps toggling a door. Down for a tenth
  // of a second, then up for three while the prompt stays, so an opening door has swung open
  // before the next press (this is called on every sixth frame).
  void tap_use_while(bool acting) {
    if (!acting) {
      key(SDLK_e, false);
      use_frames_ = 0;
      return;
    }
    key(SDLK_e, use_frames_ % 30 < 1);
    ++use_frames_;
  }

  // Plays each level of `levels` ({index, act, seconds}) to its complete screen.
  template <class Levels>
  void play_levels(const Levels& levels) {
    for (const auto& level : levels) {
      SCOPED_TRACE("level " + std::to_string(level.index + 1));
      start_level(level.index);
      if (HasFatalFailure()) return;
      std::string story;
      EXPECT_TRUE(play_to_the_end(level.seconds, level.act, story))
          << "the complete screen did not show after " << level.seconds
          << " s of following the marker; " << story;
      EXPECT_FALSE(shown("GameOver")) << "the player lost on the way";
    }
  }

  static constexpr double kFrame = 1.0 / 60.0;
  cafe_app::Frontend* window_ = nullptr;
  std::set<SDL_Keycode> held_keys_;
  SDL_Joystick* pad_ = nullptr;
  int use_frames_ = 0;
};

TEST_F(PlayByMarkerTest, LevelsThreeFourAndNineArePlayedByFollowingTheMarker) {
  auto tap_use = [this](bool acting) { tap_use_while(acting); };
  int fire_frames = 0;
  auto swing = [&](bool acting) {
    if (!acting) {
      if (fire_frames) mouse_button(SDL_BUTTON_LEFT, false);
      fire_frames = 0;
      return;
    }
    // A swing about every half second.
    if (fire_frames % 5 == 0) mouse_button(SDL_BUTTON_LEFT, true);
    if (fire_frames % 5 == 2) mouse_button(SDL_BUTTON_LEFT, false);
    ++fire_frames;
  };
  const struct {
    int index;
    std::function<void(bool)> act;
    double seconds;
  } levels[] = {{2, tap_use, 90.0}, {3, tap_use, 150.0}, {8, swing, 90.0}};
  play_levels(levels);
}

// Level 1 with a game controller alone: the sticks walk and look, A opens the doors.
TEST_F(PlayByMarkerTest, LevelOneIsPlayedWithAGameController) {
  take_the_controller();
  if (HasFatalFailure()) return;
  auto tap_a = [this](bool acting) { tap_use_while(acting); };  // E is A in the controller's hands
  const struct {
    int index;
    std::function<void(bool)> act;
    double seconds;
  } levels[] = {{0, tap_a, 120.0}};
  play_levels(levels);
}

}  // namespace

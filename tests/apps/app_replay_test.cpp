// A replay of play through the window's own input path: SDL's key, mouse and finger events go
// through the window's routing into the game at uneven frame times, as a person's play does, and
// the run's replay played headless reaches the same state and the same event trace digest.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "apps/automation/replay/replay_player.hpp"
#include "apps/cafe/window/frontend.hpp"
#include "platform/engine/core/replay_format.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "tests/apps/app_content.hpp"

namespace {

class WindowReplayTest : public cafe_test::ShippedWindowTest {
 protected:
  void SetUp() override { open_window("replay-sdl"); }
  // Frames of a window's uneven pace, in whole microseconds as the window's clock gives them.
  void frames(int n) {
    for (int i = 0; i < n; ++i) frontend_->frame((16000 + (++frame_ * 337) % 1500) / 1e6);
  }
  void send(SDL_Event e) { frontend_->handle_event(e); }
  void key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    send(e);
  }
  void finger(Uint32 type, glm::vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 3;
    e.tfinger.x = at.x / frontend_->screen().x;
    e.tfinger.y = at.y / frontend_->screen().y;
    send(e);
  }
  void look(int dx) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_RMASK;
    e.motion.x = 640;
    e.motion.y = 360;
    e.motion.xrel = dx;
    send(e);
  }
  glm::vec3 player_at() { return fpskit::FirstPersonPlayer::find()->transform().position(); }
  int frame_ = 0;
};

TEST_F(WindowReplayTest, PlayThroughSdlEventsPlaysBackHeadlessToTheSameDigest) {
  // Level 5 from the tool's side (kept in the replay as requests), then a person's input.
  ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 4}});
  ask({{"cmd", "load"}, {"scene", "Cafe"}});
  ask({{"cmd", "until"}, {"object", "AttackButtonLevel5"}, {"active", true}, {"timeout", 20}});
  frames(30);
  const glm::vec3 start = player_at();
  key(SDLK_w, true);  // walk, and turn with the right button held
  frames(40);
  for (int i = 0; i < 10; ++i) {
    look(7);
    frames(2);
  }
  key(SDLK_w, false);
  // A finger on the stick, pulled to the side, then lifted.
  const cafe_app::Rect stick =
      *cafe_app::screen_rect(frontend_->session().object_at("Joystick"), frontend_->screen());
  finger(SDL_FINGERDOWN, stick.center());
  finger(SDL_FINGERMOTION, stick.center() + glm::vec2(stick.w * 0.4f, 0.0f));
  frames(30);
  finger(SDL_FINGERUP, stick.center() + glm::vec2(stick.w * 0.4f, 0.0f));
  frames(20);
  ASSERT_GT(glm::length(player_at() - start), 0.5f) << "the input did not move the player";

  const auto recorded = frontend_->session().replay_bytes();
  const engine::replay::File file =
      runner::replay_from_bytes(std::string(recorded.begin(), recorded.end()), "the window's");
  int axes = 0, controls = 0, steps = 0;
  engine::replay::RecordReader reader(file);
  for (engine::replay::Record r; reader.next(r);) {
    axes += r.tag == engine::replay::Tag::Axis;
    controls += r.tag == engine::replay::Tag::Control;
    steps += r.tag == engine::replay::Tag::FrameMicros;
  }
  EXPECT_GT(axes, 10) << "the keys' and the look's axes";
  EXPECT_GE(controls, 2) << "the stick held and let go";
  EXPECT_GT(steps, 100) << "the uneven frame times";

  runner::Options base;
  base.echo_log = false;
  const runner::ReplayResult played = runner::play_replay(file, base);
  EXPECT_TRUE(played.matched) << played.summary;
  EXPECT_EQ(played.frames, file.frames);
}

}  // namespace

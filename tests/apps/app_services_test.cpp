// What the window adds around the game: the touch-input layer's axes, the ad overlays the player
// resolves, and which audio sources are heard.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "apps/cafe/audio/audio_out.hpp"
#include "apps/cafe/input/player_input.hpp"
#include "apps/cafe/window/frontend.hpp"
#include "platform/engine/components/audio.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/input/register.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/input/touch_input.hpp"
#include "platform/services/simulated_ads.hpp"
#include "tests/apps/app_content.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using input::TouchInput;
using nlohmann::json;
constexpr glm::vec2 kServicesScreen{960.0f, 540.0f};

class PlayerInputTest : public ::testing::Test {
 protected:
  engine::Engine run;  // the touch input belongs to a run and starts with nothing held
  cafe_app::PlayerInput in;
};

TEST_F(PlayerInputTest, KeysHoldTheirAxesWhileDown) {
  struct Case {
    std::vector<int> keys;
    float horizontal, vertical, use, fire;
  };
  const Case cases[] = {
      {{SDLK_w}, 0, 1, 0, 0},         {{SDLK_s, SDLK_a}, -1, -1, 0, 0},
      {{SDLK_w, SDLK_s}, 0, 0, 0, 0}, {{SDLK_d, SDLK_UP}, 1, 1, 0, 0},
      {{SDLK_e}, 0, 0, 1, 0},         {{SDLK_f}, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    for (int k : c.keys) in.key(k, true);
    in.apply(1.0f / 60.0f, 120.0f);
    EXPECT_EQ(TouchInput::get_axis("Horizontal"), c.horizontal);
    EXPECT_EQ(TouchInput::get_axis("Vertical"), c.vertical);
    EXPECT_EQ(TouchInput::get_axis("Use"), c.use);
    EXPECT_EQ(TouchInput::get_axis("Fire"), c.fire);
    in.end_frame();
    for (int k : c.keys) in.key(k, false);
    in.apply(1.0f / 60.0f, 120.0f);
    EXPECT_EQ(TouchInput::get_axis("Vertical"), 0.0f);
    EXPECT_EQ(TouchInput::get_axis("Use"), 0.0f);
    in.end_frame();
  }
}

// The keys stand in for the scene's touch controls: while the game hides a control (a cutscene,
// a level without Use), its key does nothing, as a finger could not touch it either.
TEST_F(PlayerInputTest, KeysActOnlyForTheControlsTheSceneShows) {
  in.key(SDLK_w, true);
  in.key(SDLK_e, true);
  in.key(SDLK_f, true);
  struct Case {
    const char* name;
    cafe_app::SceneControls scene;
    float vertical, use, fire;
  };
  const Case cases[] = {
      {"a scene without controls of its own", {}, 1, 1, 1},
      {"all hidden", {true, true, true, false, false, false}, 0, 0, 0},
      {"only Use shown", {true, true, true, false, true, false}, 0, 1, 0},
      {"stick and Fire shown", {true, true, true, true, false, true}, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    in.mouse_look({30.0f, 0.0f});
    in.apply(1.0f / 60.0f, 120.0f, c.scene);
    EXPECT_EQ(TouchInput::get_axis("Vertical"), c.vertical);
    EXPECT_EQ(TouchInput::get_axis("Use"), c.use);
    EXPECT_EQ(TouchInput::get_axis("Fire"), c.fire);
    EXPECT_EQ(TouchInput::get_axis("Mouse X") != 0.0f, c.vertical != 0.0f)
        << "look follows the stick";
    in.end_frame();
  }
}

TEST_F(PlayerInputTest, BackKeyWheelAndLookLastOneFrame) {
  in.key(SDLK_ESCAPE, true);
  in.wheel(1);
  in.mouse_look({30, -10});  // pixels: 6 degrees right, 2 up
  in.apply(0.02f, 100.0f);
  EXPECT_TRUE(TouchInput::get_key("Escape"));
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Mouse Scroll Wheel"), 0.1f);
  // The kit turns by axis x lookSpeed x dt: exactly the dragged angle.
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Mouse X") * 100.0f * 0.02f, 6.0f);
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Mouse Y") * 100.0f * 0.02f, 2.0f);
  in.end_frame();
  in.apply(0.02f, 100.0f);
  // Held down, Escape is still one press.
  EXPECT_FALSE(TouchInput::get_key("Escape"));
  EXPECT_EQ(TouchInput::get_axis("Mouse Scroll Wheel"), 0.0f);
  EXPECT_EQ(TouchInput::get_axis("Mouse X"), 0.0f);
}

TEST_F(PlayerInputTest, FingersOnTheControlsMoveUseFireAndLook) {
  const auto l = cafe_app::PlayerInput::layout(kServicesScreen);
  // The stick centres under the finger; dragging right and up walks that way, capped at 1.
  const glm::vec2 start = l.stick.center();
  ASSERT_TRUE(in.pointer_down(1, start, kServicesScreen, true, false));
  in.pointer_move(1, start + glm::vec2(l.stick_radius * 0.5f, -l.stick_radius * 3.0f), {});
  ASSERT_TRUE(in.pointer_down(2, l.use.center(), kServicesScreen, true, false));
  in.apply(1.0f / 60.0f, 120.0f);
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Horizontal"), 0.5f);
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Vertical"), 1.0f);
  EXPECT_EQ(TouchInput::get_axis("Use"), 1.0f);
  EXPECT_EQ(TouchInput::get_axis("Fire"), 0.0f);
  in.end_frame();
  in.pointer_up(2);
  ASSERT_TRUE(in.pointer_down(3, l.fire.center(), kServicesScreen, true, false));
  // A finger on the open view drags the look.
  ASSERT_TRUE(in.pointer_down(4, {700, 150}, kServicesScreen, true, false));
  in.pointer_move(4, {720, 150}, {20, 0});
  in.apply(0.05f, 80.0f);
  EXPECT_EQ(TouchInput::get_axis("Use"), 0.0f);
  EXPECT_EQ(TouchInput::get_axis("Fire"), 1.0f);
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Mouse X") * 80.0f * 0.05f, 4.0f);
  in.end_frame();
  in.pointer_up(1);
  in.pointer_up(3);
  in.apply(0.05f, 80.0f);
  EXPECT_EQ(TouchInput::get_axis("Horizontal"), 0.0f);
  EXPECT_EQ(TouchInput::get_axis("Fire"), 0.0f);
  // Without a player on screen the controls take nothing.
  EXPECT_FALSE(in.pointer_down(5, l.use.center(), kServicesScreen, false, false));
}

TEST_F(PlayerInputTest, OnlyTheControlsASceneLacksAreDrawnAndTakeFingers) {
  const auto l = cafe_app::PlayerInput::layout(kServicesScreen);
  struct Case {
    const char* name;
    cafe_app::SceneControls scene;
  } cases[] = {
      {"a scene without controls", {}},
      {"a scene with its own stick", {true, false, false}},
      {"a scene with its own buttons", {false, true, true}},
      {"a scene with all of them", {true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool stick_drawn = false, use_drawn = false, fire_drawn = false;
    for (const auto& item : in.controls(kServicesScreen, c.scene)) {
      stick_drawn =
          stick_drawn || (item.round && item.rect.x == l.stick.x && item.rect.w == l.stick.w);
      use_drawn = use_drawn || item.text == "Use";
      fire_drawn = fire_drawn || item.text == "Fire";
    }
    EXPECT_EQ(stick_drawn, !c.scene.stick);
    EXPECT_EQ(use_drawn, !c.scene.use);
    EXPECT_EQ(fire_drawn, !c.scene.fire);

    // Where a stand-in is not drawn, a finger there drags the look like anywhere in the view.
    ASSERT_TRUE(in.pointer_down(1, l.stick.center(), kServicesScreen, true, false, c.scene));
    in.pointer_move(1, l.stick.center() + glm::vec2(0, -l.stick_radius), {0, -l.stick_radius});
    ASSERT_TRUE(in.pointer_down(2, l.use.center(), kServicesScreen, true, false, c.scene));
    ASSERT_TRUE(in.pointer_down(3, l.fire.center(), kServicesScreen, true, false, c.scene));
    in.apply(0.05f, 80.0f);
    EXPECT_EQ(TouchInput::get_axis("Vertical"), c.scene.stick ? 0.0f : 1.0f);
    EXPECT_EQ(TouchInput::get_axis("Use"), c.scene.use ? 0.0f : 1.0f);
    EXPECT_EQ(TouchInput::get_axis("Fire"), c.scene.fire ? 0.0f : 1.0f);
    EXPECT_EQ(TouchInput::get_axis("Mouse Y") != 0.0f, c.scene.stick);
    in.release_all();
    in.end_frame();
  }
}

// The scene's own controls, as components on objects of a running engine.
class SceneControlsInputTest : public cafe_test::EngineTest {
 protected:
  SceneControlsInputTest() {
    input::register_input();
    TouchInput::reset();
  }
  ~SceneControlsInputTest() override { TouchInput::reset(); }
  input::TouchAxisButton& button(const std::string& axis, engine::SceneObject* parent = nullptr) {
    auto* b =
        engine().create_object(axis + "Button", parent).add_component<input::TouchAxisButton>();
    b->axis = axis;
    return *b;
  }
  cafe_app::PlayerInput in;
};

TEST_F(SceneControlsInputTest, TheSceneBringsTheControlsItCarriesEvenHidden) {
  EXPECT_FALSE(cafe_app::PlayerInput::scene_controls(engine()).stick);
  engine::SceneObject& panel = engine().create_object("TouchControlPanel");
  button("Fire", &panel);
  button("Jump", &panel);
  panel.set_active(false);  // the game hides its controls in cutscenes: no stand-ins then either
  cafe_app::SceneControls scene = cafe_app::PlayerInput::scene_controls(engine());
  EXPECT_FALSE(scene.stick);
  EXPECT_FALSE(scene.use);
  EXPECT_TRUE(scene.fire);
  engine().create_object("Joystick", &panel).add_component<input::TouchStick>();
  button("Use");
  scene = cafe_app::PlayerInput::scene_controls(engine());
  EXPECT_TRUE(scene.stick && scene.use && scene.fire);
}

TEST_F(SceneControlsInputTest, APointerOnASceneControlHoldsItUntilReleased) {
  input::TouchAxisButton& use = button("Use");
  auto& stick = *engine().create_object("Joystick").add_component<input::TouchStick>();
  const cafe_app::Rect base{40, 340, 160, 160};  // centre (120, 420), radius 80
  in.pointer_down_on(1, use);
  in.pointer_down_on(2, base.center() + glm::vec2(40, 0), stick, base);
  in.key(SDLK_f, true);
  in.apply(1.0f / 60.0f, 120.0f);
  EXPECT_EQ(TouchInput::get_axis("Use"), 1.0f) << "the keys do not take the held button back";
  EXPECT_EQ(TouchInput::get_axis("Fire"), 1.0f);
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Horizontal"), 0.5f);
  in.end_frame();
  // Dragged up (screen y down) and out past the rim: full ahead, and the knob sits on the rim.
  in.pointer_move(2, base.center() + glm::vec2(0, -200), {-40, -200});
  in.apply(1.0f / 60.0f, 120.0f);
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Vertical"), 1.0f);
  EXPECT_NEAR(TouchInput::get_axis("Horizontal"), 0.0f, 1e-6f);
  const auto items = in.controls(kServicesScreen, {true, true, true});
  ASSERT_EQ(items.size(), 1u) << "only the knob over the scene's stick";
  EXPECT_TRUE(items[0].round);
  EXPECT_NEAR(items[0].rect.center().x, 120.0f, 1e-3f);
  EXPECT_NEAR(items[0].rect.center().y, 340.0f, 1e-3f);

  frames(1);  // the game runs a frame with the button held (a tap quicker than that lasts one)
  in.end_frame();
  in.pointer_up(1);
  in.apply(1.0f / 60.0f, 120.0f);
  EXPECT_FALSE(use.held());
  EXPECT_EQ(TouchInput::get_axis("Use"), 0.0f);
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Vertical"), 1.0f);
  // The game hides the stick under the finger: walking stops, and no knob is left behind.
  stick.object().set_active(false);
  in.apply(1.0f / 60.0f, 120.0f);
  EXPECT_EQ(TouchInput::get_axis("Vertical"), 0.0f);
  EXPECT_TRUE(in.controls(kServicesScreen, {true, true, true}).empty());
  stick.object().set_active(true);
  in.pointer_down_on(3, base.center() + glm::vec2(0, 40), stick, base);
  in.release_all();
  EXPECT_FALSE(stick.held());
  in.apply(1.0f / 60.0f, 120.0f);
  EXPECT_EQ(TouchInput::get_axis("Vertical"), 0.0f);
}

class HeardSceneTest : public cafe_test::EngineTest {
 protected:
  HeardSceneTest() {
    bank_.load(json{{"folder",
                     (cafe_test::AppContent::shipped() / ".." / "third_party" / "sounds").string()},
                    {"clips",
                     {{"Tap", {{"synth", "coin_tick"}}},
                      {"Music", {{"file", "music_menu.ogg"}, {"music", true}}},
                      {"Muted", {{"synth", "coin_tick"}}},
                      {"Off", {{"synth", "coin_tick"}}},
                      {"Loud", {{"synth", "coin_tick"}}}}}},
               "/");
  }
  engine::AudioSource& source(const std::string& name) {
    auto& o = engine().create_object(name);
    auto* s = o.add_component<engine::AudioSource>();
    s->clip = name;
    return *s;
  }
  cafe_app::SoundBank bank_{44100};
};

TEST_F(HeardSceneTest, OnlyAudibleSourcesAreHeardAtTheirVolume) {
  ASSERT_TRUE(bank_.problems().empty()) << bank_.problems().front();
  auto& tap = source("Tap");
  auto& music = source("Music");
  music.loop = true;
  music.ignoreListenerPause = true;
  auto& muted = source("Muted");
  muted.mute = true;
  auto& off = source("Off");
  auto& loud = source("Loud");
  loud.ignoreListenerVolume = true;
  for (auto* s : {&tap, &music, &muted, &off, &loud}) s->Play();
  off.set_enabled(false);
  engine().listener().volume = 0.5f;

  using State = cafe_app::SoundRequest::State;
  auto playing = [&] {
    std::map<std::string, cafe_app::SoundRequest> by_name;
    const auto heard = cafe_app::heard_scene(engine(), bank_, {});
    for (const auto& r : heard.sounds)
      if (r.state == State::Playing) by_name[r.clip->name] = r;
    return std::make_pair(by_name, heard.music);
  };
  auto [heard, tracks] = playing();
  EXPECT_EQ(heard.size(), 2u);
  ASSERT_TRUE(heard.count("Tap") && heard.count("Loud"));
  EXPECT_FLOAT_EQ(heard["Tap"].gain, 0.5f);
  EXPECT_FLOAT_EQ(heard["Loud"].gain, 1.0f);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0].clip->name, "Music");

  // The settings' pause silences all but the source told to ignore it.
  engine().listener().pause = true;
  std::tie(heard, tracks) = playing();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(tracks.size(), 1u);
}

// The window's ad overlays on the simulated network.
class AdOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = std::make_unique<cafe_test::AppContent>(
        json{{"name", "MainMenu"}, {"objects", json::array()}});
    auto options = content_->options();
    options.manual_ads = true;
    frontend_ = std::make_unique<cafe_app::Frontend>(options);
    // The shipped pacing holds interstitials back early in a run; these tests look at one ad.
    engine::Settings::merge_json(R"({"InterstitialFirstAfterSeconds": 0})");
  }
  void TearDown() override {
    frontend_.reset();
    engine::NamedValues::reset_statics();
  }
  void play(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) frontend_->frame(1.0 / 60.0);
  }
  std::vector<std::string> ad_ops(std::uint64_t since) {
    std::vector<std::string> ops;
    for (auto& e : frontend_->session().events_since(since))
      if (e["kind"] == "ad") ops.push_back(e.value("op", ""));
    return ops;
  }
  template <class Ad>
  void load_and_show(Ad& ad) {
    ad.load(services::AdRequestBuilder().add_keyword("game").build());
    play(1.0);
    ASSERT_TRUE(ad.is_loaded());
    ad.show();
    play(0.1);
  }
  void press_close() {
    frontend_->tap(cafe_app::AdOverlay::close_button(frontend_->screen()).center());
    play(0.1);
  }
  std::unique_ptr<cafe_test::AppContent> content_;
  std::unique_ptr<cafe_app::Frontend> frontend_;
};

TEST_F(AdOverlayTest, AnInterstitialClosesOnlyAfterTwoSeconds) {
  auto ad = services::SimulatedAdNetwork::instance().create_interstitial("unit-a");
  load_and_show(*ad);
  ASSERT_TRUE(frontend_->ads().showing());
  EXPECT_EQ(frontend_->ads().format(), "interstitial");
  const auto since = frontend_->session().next_event_seq();
  press_close();  // too early: nothing happens
  EXPECT_TRUE(frontend_->ads().showing());
  play(2.0);
  press_close();
  EXPECT_FALSE(frontend_->ads().showing());
  EXPECT_FALSE(services::SimulatedAdNetwork::instance().showing());
  EXPECT_EQ(ad_ops(since), std::vector<std::string>{"closed"});
}

TEST_F(AdOverlayTest, ARewardedVideoEarnsItsRewardAfterFiveSecondsOrNothingWhenClosed) {
  struct Case {
    double watch;
    bool close;
    std::vector<std::string> ops;
  };
  const Case cases[] = {{5.2, false, {"reward", "closed"}}, {1.0, true, {"closed"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.close ? "closed early" : "watched");
    auto ad = services::SimulatedAdNetwork::instance().create_rewarded("unit-r");
    load_and_show(*ad);
    ASSERT_TRUE(frontend_->ads().showing());
    EXPECT_EQ(frontend_->ads().format(), "rewarded");
    const auto since = frontend_->session().next_event_seq();
    play(c.watch - 1.0);
    EXPECT_TRUE(frontend_->ads().showing()) << "still counting down";
    play(1.0);
    if (c.close) press_close();
    play(0.1);
    EXPECT_FALSE(frontend_->ads().showing());
    EXPECT_EQ(ad_ops(since), c.ops);
  }
}

// On a phone the game is paused behind a full-screen ad: a level's clock must not run down while
// the interstitial that came with its loading screen is up.
TEST_F(AdOverlayTest, NoGameTimePassesBehindAFullScreenAd) {
  for (bool rewarded : {false, true}) {
    SCOPED_TRACE(rewarded ? "rewarded" : "interstitial");
    auto& network = services::SimulatedAdNetwork::instance();
    std::shared_ptr<services::InterstitialAd> interstitial;
    std::shared_ptr<services::RewardedAd> video;
    if (rewarded) {
      video = network.create_rewarded("unit-r");
      load_and_show(*video);
    } else {
      interstitial = network.create_interstitial("unit-a");
      load_and_show(*interstitial);
    }
    ASSERT_TRUE(frontend_->ads().showing());
    const double covered_at = frontend_->engine().time();
    play(3.0);
    EXPECT_EQ(frontend_->engine().time(), covered_at) << "game time ran behind the ad";
    if (!rewarded) press_close();
    play(3.0);
    ASSERT_FALSE(frontend_->ads().showing());
    EXPECT_GT(frontend_->engine().time(), covered_at + 1.0) << "the game goes on once it closes";
  }
}

// The ad's close is a finger's size (44 CSS pixels) on a phone, sideways or upright, and stays
// clear of the screen's corner, where rounded edges and notches sit. `css_per_unit`: how the
// window scales its interface on that screen (by its height, or by its width when narrower than
// 16:9).
TEST(AdOverlayClose, IsAFingersSizeAndClearOfTheCornerOnPhones) {
  const struct {
    const char* name;
    glm::vec2 css;  // the page's size in CSS pixels
  } screens[] = {{"phone sideways", {844, 390}},
                 {"phone upright", {390, 844}},
                 {"small phone sideways", {667, 375}}};
  for (const auto& c : screens) {
    SCOPED_TRACE(c.name);
    const float css_per_unit =
        std::min(c.css.y / cafe_app::kReferenceHeight, c.css.x / cafe_app::kReferenceWidth);
    const glm::vec2 screen = c.css / css_per_unit;
    const cafe_app::Rect r = cafe_app::AdOverlay::close_button(screen);
    EXPECT_GE(std::min(r.w, r.h) * css_per_unit, 44.0f);
    EXPECT_GE((screen.x - (r.x + r.w)) * css_per_unit, 16.0f) << "too near the right edge";
    EXPECT_GE(r.y * css_per_unit, 16.0f) << "too near the top edge";
  }
}

}  // namespace

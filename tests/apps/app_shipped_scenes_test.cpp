// The shipped scenes in the offscreen window, checked as a person would look at them: the
// lobby's buttons and texts are drawn where their rectangles say, a level's task text is on
// screen over a view that is not blank, and a click on a drawn lobby button presses it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/cafe/window/frontend.hpp"
#include "apps/cafe/window/story.hpp"
#include "apps/presentation/view/ui_layout.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/net/network.hpp"
#include "platform/input/touch_input.hpp"
#include "platform/services/device.hpp"
#include "tests/apps/app_content.hpp"

namespace {

using nlohmann::json;

class ShippedScenesTest : public cafe_test::ShippedWindowTest {
 protected:
  void SetUp() override { open_window("shipped"); }
  engine::SceneObject& at(const std::string& address) {
    return frontend_->session().object_at(address);
  }

  // Every drawn quad of an element lies where its rectangle is, in its colour.
  void expect_drawn_where_rectangles_say(const cafe_app::Picture& p, const cafe_app::UiFrame& ui,
                                         const engine::SceneObject& panel, int& checked) {
    const float k = frontend_->ui_scale();
    for (std::size_t i = 0; i < ui.items.size(); ++i) {
      const auto& item = ui.items[i];
      if (item.kind != cafe_app::UiItem::Kind::Quad || !item.object || item.texture ||
          item.color.a < 0.99f)
        continue;
      bool in_panel = false;
      for (auto* o = item.object; o; o = o->parent()) in_panel = in_panel || o == &panel;
      if (!in_panel || !item.object->get_component<engine::Button>()) continue;
      auto rect = cafe_app::screen_rect(*item.object, ui.screen);
      ASSERT_TRUE(rect);
      // Just inside the rectangle's left edge, half-way down (labels sit in the middle; the
      // corners are rounded off), unless a later item covers it.
      const glm::vec2 probe{rect->x + 3, rect->center().y};
      bool covered = false;
      for (std::size_t j = i + 1; j < ui.items.size(); ++j)
        covered = covered || (ui.items[j].rect.contains(probe) && ui.items[j].color.a > 0.0f);
      if (covered) continue;
      auto c = p.at(static_cast<int>(probe.x * k), static_cast<int>(probe.y * k));
      SCOPED_TRACE(item.object->path());
      EXPECT_NEAR(c.r, item.color.r * 255, 10);
      EXPECT_NEAR(c.g, item.color.g * 255, 10);
      EXPECT_NEAR(c.b, item.color.b * 255, 10);
      ++checked;
    }
  }
  static int pixels_unlike(const cafe_app::Picture& p, const cafe_app::Rect& r, float k,
                           glm::u8vec4 background) {
    int n = 0;
    for (int y = static_cast<int>(r.y * k); y < static_cast<int>((r.y + r.h) * k); ++y)
      for (int x = static_cast<int>(r.x * k); x < static_cast<int>((r.x + r.w) * k); ++x) {
        auto c = p.at(x, y);
        if (std::abs(c.r - background.r) + std::abs(c.g - background.g) +
                std::abs(c.b - background.b) >
            120)
          ++n;
      }
    return n;
  }
};

TEST_F(ShippedScenesTest, TheLobbyIsDrawnAndAClickOnItsPlayButtonPressesIt) {
  ask({{"cmd", "until"}, {"object", "PrivacyPolicyPanel"}, {"active", true}, {"timeout", 20}});
  ask({{"cmd", "press"}, {"op", "MainMenuGame.OnAccept"}});
  ask({{"cmd", "until"}, {"object", "LobbyPanel"}, {"active", true}, {"timeout", 20}});
  ask({{"cmd", "seconds"}, {"s", 1.5}});  // the panel has slid in
  cafe_app::Picture p = frontend_->render();
  cafe_app::UiFrame ui = frontend_->current_ui();
  int checked = 0;
  expect_drawn_where_rectangles_say(p, ui, at("LobbyPanel"), checked);
  EXPECT_GE(checked, 3) << "the lobby shows its buttons";
  // The game's title text is on screen inside its rectangle.
  int title_texts = 0;
  for (const auto& item : ui.items)
    if (item.kind == cafe_app::UiItem::Kind::Text && item.object &&
        item.object->parent() == &at("LobbyPanel")) {
      ++title_texts;
      auto r = cafe_app::screen_rect(*item.object, ui.screen);
      ASSERT_TRUE(r);
      // Text pixels differ from the background just beside the rectangle.
      auto background = p.at(static_cast<int>((r->x - 4) * frontend_->ui_scale()),
                             static_cast<int>(r->center().y * frontend_->ui_scale()));
      EXPECT_GT(pixels_unlike(p, *r, frontend_->ui_scale(), background), 100) << item.text;
    }
  EXPECT_GE(title_texts, 1);

  // A click on the drawn Play button goes on to the vehicle screen.
  auto play = cafe_app::screen_rect(at("PlayButton"), ui.screen);
  ASSERT_TRUE(play);
  frontend_->tap(play->center());
  ask({{"cmd", "until"}, {"scene", "Scooter Selection"}, {"timeout", 20}});
}

TEST_F(ShippedScenesTest, ALevelStartShowsItsTaskTextOverTheView) {
  ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 2}});
  ask({{"cmd", "load"}, {"scene", "Cafe"}});
  ask({{"cmd", "until"}, {"object", "Task_Levels_UI"}, {"active", true}, {"timeout", 10}});
  ask({{"cmd", "seconds"}, {"s", 1.5}});
  cafe_app::Picture p = frontend_->render();
  cafe_app::UiFrame ui = frontend_->current_ui();
  const float k = frontend_->ui_scale();

  json task = ask({{"cmd", "get"}, {"object", "Task_Descriptions_Text"}});
  ASSERT_TRUE(task["active"]);
  EXPECT_EQ(task["text"], "Open the Cafe Door and Switch on the Lights");
  bool listed = false;
  for (const auto& item : ui.items)
    listed = listed || (item.kind == cafe_app::UiItem::Kind::Text && item.text == task["text"]);
  EXPECT_TRUE(listed) << "the task text is in the draw list";
  auto r = cafe_app::screen_rect(at("Task_Descriptions_Text"), ui.screen);
  ASSERT_TRUE(r);
  // Light letters on the dark task bar, whatever fade lies over the screen.
  auto bar = p.at(static_cast<int>((r->x + 2) * k), static_cast<int>((r->y + 2) * k));
  EXPECT_GT(pixels_unlike(p, *r, k, bar), 200);

  // The first-person view is not blank: in the first level's room the middle of the picture
  // holds walls, floor and a door in many shades.
  ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 0}});
  ask({{"cmd", "load"}, {"scene", "Cafe"}});
  ask({{"cmd", "seconds"}, {"s", 1.5}});
  p = frontend_->render();
  std::map<int, int> colours;
  int samples = 0;
  for (int y = p.height / 4; y < p.height * 3 / 4; y += 3)
    for (int x = p.width / 4; x < p.width * 3 / 4; x += 3, ++samples) {
      auto c = p.at(x, y);
      ++colours[(c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8)];
    }
  int most = 0;
  for (auto& [_, n] : colours) most = std::max(most, n);
  EXPECT_GE(colours.size(), 4u);
  EXPECT_LT(most, samples * 0.8);
}

// The level's own on-screen controls are the ones that work and the only ones drawn: a press on
// the drawn Use button holds "Use" until released, a finger dragged inside the drawn stick walks,
// and the window adds no second stick or buttons of its own.
TEST_F(ShippedScenesTest, TheLevelsOwnControlsHoldTheAxesAndAreNotDrawnTwice) {
  ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 2}});
  ask({{"cmd", "load"}, {"scene", "Cafe"}});
  ask({{"cmd", "until"}, {"object", "TouchControlPanel"}, {"active", true}, {"timeout", 10}});
  ask({{"cmd", "seconds"}, {"s", 1.5}});
  ASSERT_TRUE(ask({{"cmd", "get"}, {"object", "UseButton"}})["active"]);
  frontend_->render();
  const cafe_app::UiFrame ui = frontend_->current_ui();
  auto use = cafe_app::screen_rect(at("UseButton"), ui.screen);
  auto stick = cafe_app::screen_rect(at("Joystick"), ui.screen);
  ASSERT_TRUE(use && stick);

  // One "Use" label on the screen, the scene's, and nothing the window draws over it.
  int use_labels = 0;
  for (const auto& item : ui.items) use_labels += item.text == "Use";
  const auto overlay = frontend_->control_items();
  for (const auto& item : overlay) use_labels += item.text == "Use";
  EXPECT_EQ(use_labels, 1);
  // Over the scene's controls only the stick's knob, at rest in its middle.
  auto knob_at_rest = [&](const std::vector<cafe_app::UiItem>& items) {
    ASSERT_EQ(items.size(), 1u) << items.size() << " items drawn over the scene's controls";
    EXPECT_LT(glm::length(items[0].rect.center() - stick->center()), 0.5f);
    EXPECT_LT(items[0].rect.w, stick->w);
  };
  knob_at_rest(overlay);

  const float units_per_pixel = frontend_->screen().x / static_cast<float>(frontend_->pixels().x);
  auto mouse = [&](Uint32 type, glm::vec2 p) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = static_cast<int>(p.x / units_per_pixel);
    e.button.y = static_cast<int>(p.y / units_per_pixel);
    frontend_->handle_event(e);
  };
  auto finger = [&](Uint32 type, glm::vec2 p) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = p.x / ui.screen.x;
    e.tfinger.y = p.y / ui.screen.y;
    frontend_->handle_event(e);
  };
  const double frame = 1.0 / 60.0;

  mouse(SDL_MOUSEBUTTONDOWN, use->center());
  frontend_->frame(frame);
  EXPECT_EQ(input::TouchInput::get_axis("Use"), 1.0f);
  EXPECT_EQ(input::TouchInput::get_axis("Fire"), 0.0f) << "a press on the button is not a shot";
  frontend_->frame(frame);
  EXPECT_EQ(input::TouchInput::get_axis("Use"), 1.0f) << "held, not a one-frame click";
  mouse(SDL_MOUSEBUTTONUP, use->center());
  frontend_->frame(frame);
  EXPECT_EQ(input::TouchInput::get_axis("Use"), 0.0f);

  // Down a little right of the stick's centre, then dragged up by half its radius.
  const float radius = std::min(stick->w, stick->h) * 0.5f;
  finger(SDL_FINGERDOWN, stick->center() + glm::vec2(radius * 0.25f, 0.0f));
  finger(SDL_FINGERMOTION, stick->center() + glm::vec2(0.0f, -radius * 0.5f));
  frontend_->frame(frame);
  EXPECT_NEAR(input::TouchInput::get_axis("Vertical"), 0.5f, 0.02f);
  EXPECT_NEAR(input::TouchInput::get_axis("Horizontal"), 0.0f, 0.02f);
  // The knob shows the pull inside the scene's stick (once, not also at rest); nothing else.
  const auto knob = frontend_->control_items();
  ASSERT_EQ(knob.size(), 1u);
  EXPECT_TRUE(stick->contains(knob[0].rect.center()));
  EXPECT_LT(knob[0].rect.center().y, stick->center().y);
  finger(SDL_FINGERUP, stick->center() + glm::vec2(0.0f, -radius * 0.5f));
  frontend_->frame(frame);
  EXPECT_EQ(input::TouchInput::get_axis("Vertical"), 0.0f);
  knob_at_rest(frontend_->control_items());
}

TEST_F(ShippedScenesTest, TouchControlsHideForKeysAndMouseAndComeBackAtTheFirstTouch) {
  ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 2}});
  ask({{"cmd", "load"}, {"scene", "Cafe"}});
  ask({{"cmd", "until"}, {"object", "TouchControlPanel"}, {"active", true}, {"timeout", 10}});
  ask({{"cmd", "seconds"}, {"s", 1.5}});
  const double frame = 1.0 / 60.0;
  auto drawn = [&](const std::string& name) {
    for (const auto& item : frontend_->current_ui().items)
      for (auto* o = item.object; o; o = o->parent())
        if (o->name() == name) return true;
    return false;
  };
  auto send = [&](SDL_Event e) {
    frontend_->handle_event(e);
    frontend_->frame(frame);
  };
  const auto use = *cafe_app::screen_rect(at("UseButton"), frontend_->screen());
  ASSERT_TRUE(drawn("UseButton") && drawn("Joystick")) << "a new player sees the touch controls";

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_w;
  send(key);
  key.type = SDL_KEYUP;
  send(key);
  EXPECT_FALSE(drawn("UseButton"));
  EXPECT_FALSE(drawn("Joystick"));
  EXPECT_TRUE(at("UseButton").active_in_hierarchy()) << "the game's own controls stay on";
  // A click where the hidden Use button sits is a shot, not a held Use.
  const float k = frontend_->ui_scale();
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = static_cast<int>(use.center().x * k);
  click.button.y = static_cast<int>(use.center().y * k);
  send(click);
  EXPECT_EQ(input::TouchInput::get_axis("Use"), 0.0f);
  click.type = SDL_MOUSEBUTTONUP;
  send(click);
  // The keys still stand in for the hidden controls.
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_e;
  send(key);
  EXPECT_EQ(input::TouchInput::get_axis("Use"), 1.0f);
  key.type = SDL_KEYUP;
  send(key);

  // The first touch brings them back, and that finger holds the control it landed on.
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 3;
  finger.tfinger.x = use.center().x / frontend_->screen().x;
  finger.tfinger.y = use.center().y / frontend_->screen().y;
  send(finger);
  EXPECT_TRUE(drawn("UseButton"));
  EXPECT_TRUE(drawn("Joystick"));
  EXPECT_EQ(input::TouchInput::get_axis("Use"), 1.0f);
  finger.type = SDL_FINGERUP;
  send(finger);
  EXPECT_EQ(input::TouchInput::get_axis("Use"), 0.0f);

  // A phone's back button or gesture belongs to the touch screen: the controls stay.
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_AC_BACK;
  send(key);
  key.type = SDL_KEYUP;
  send(key);
  EXPECT_TRUE(frontend_->touch_controls_shown()) << "the back gesture hid the touch controls";
}

// The vehicle panel's notices and the quit question stand out from the orange panel they open
// over: their frames differ clearly from what is around them, and their texts from their frames.
TEST_F(ShippedScenesTest, PopUpsOverTheVehiclePanelAreReadable) {
  ask({{"cmd", "pref"}, {"key", "PrivacyPolicy"}, {"value", 1}});
  ask({{"cmd", "load"}, {"scene", "MainMenu"}});
  ask({{"cmd", "until"}, {"object", "LobbyPanel"}, {"active", true}, {"timeout", 20}});
  ask({{"cmd", "seconds"}, {"s", 0.6}});
  ask({{"cmd", "click"}, {"object", "VehiclePanelButton"}});
  ask({{"cmd", "seconds"}, {"s", 0.6}});
  for (int i = 0; i < 4; ++i) ask({{"cmd", "click"}, {"object", "nextMaterial"}});
  ask({{"cmd", "frames"}, {"n", 2}});
  const float k = frontend_->ui_scale();
  auto colour_at = [&](const cafe_app::Picture& p, glm::vec2 at) {
    return glm::ivec3(glm::ivec4(p.at(static_cast<int>(at.x * k), static_cast<int>(at.y * k))));
  };
  auto apart = [](glm::ivec3 a, glm::ivec3 b) {
    const glm::ivec3 d = glm::abs(a - b);
    return d.x + d.y + d.z;
  };
  const struct {
    const char* popup;
    const char* text;
    std::function<void()> open;
  } cases[] = {
      {"NotEnoughCoins", "NotEnoughCoinsText",
       [&] {
         ask({{"cmd", "click"}, {"object", "UnlockButton"}});
       }},
      // The back key closes the panel first now; the question is opened as the lobby's Exit
      // button opens it, to see it over the panel all the same.
      {"ExitPopUpFrame", "ExitQuestion",
       [&] {
         ask({{"cmd", "call"}, {"object", "ExitPopUp"}, {"op", "set_active"}, {"arg", true}});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.popup);
    const auto panel = *cafe_app::screen_rect(at("VehiclePanel"), frontend_->screen());
    const glm::vec2 beside{panel.x + 150, panel.y + panel.h - 12};  // panel, clear of buttons
    const glm::ivec3 panel_colour = colour_at(frontend_->render(), beside);
    c.open();
    ask({{"cmd", "seconds"}, {"s", 0.6}});
    ASSERT_TRUE(at(c.popup).active_in_hierarchy());
    const cafe_app::Picture p = frontend_->render();
    const auto frame = *cafe_app::screen_rect(at(c.popup), frontend_->screen());
    const glm::ivec3 inside = colour_at(p, {frame.x + 6, frame.y + 6});
    EXPECT_GT(apart(inside, panel_colour), 200) << "the pop-up's frame blends into the panel";
    // Its text differs from its frame where the letters are.
    const auto text = *cafe_app::screen_rect(at(c.text), frontend_->screen());
    int letters = 0;
    for (float y = text.y; y < text.y + text.h; y += 1.0f / k)
      for (float x = text.x; x < text.x + text.w; x += 1.0f / k)
        letters += apart(colour_at(p, {x, y}), inside) > 300;
    EXPECT_GT(letters, 100) << "no readable text on the pop-up";
  }
  // The quit question dims what is behind it.
  const glm::ivec3 dimmed = colour_at(frontend_->render(), {12, 500});
  EXPECT_LT(dimmed.x + dimmed.y + dimmed.z, 300);
}

// The offscreen story: the scripted player plays all fifteen levels in the window and leaves a
// picture of each level's start and complete screen. A start picture shows the task bar with its
// letters; a complete picture shows the complete panel's banner, not the dialogs over it.
TEST_F(ShippedScenesTest, TheOffscreenStoryLeavesAPictureOfEachLevelsStartAndCompleteScreen) {
  const auto pictures = data_ / "pictures";
  std::ostringstream out, err;
  ASSERT_EQ(cafe_app::play_story(*frontend_, pictures, out, err), 0) << err.str() << out.str();
  EXPECT_NE(out.str().find("level 10 | Stop the fire in your cafe"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("level 15 | Beat the three guards"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("summary: UnlockLevelValue=15"), std::string::npos) << out.str();

  auto load = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string why;
    auto texture = engine::decode_picture(bytes.str(), 4096, 4096, &why);
    EXPECT_TRUE(texture) << file << ": " << why;
    return texture;
  };
  // The share of a band's pixels within `tolerance` of a colour (the band in fractions of the
  // picture).
  auto share_near = [](const engine::Texture& t, float top, float bottom, glm::vec3 colour) {
    int near = 0, all = 0;
    for (int y = static_cast<int>(t.height * top); y < static_cast<int>(t.height * bottom); ++y)
      for (int x = t.width / 4; x < t.width * 3 / 4; ++x, ++all) {
        const std::uint8_t* px = &t.pixels[(static_cast<std::size_t>(y) * t.width + x) * 4];
        near +=
            std::abs(px[0] - colour.r) + std::abs(px[1] - colour.g) + std::abs(px[2] - colour.b) <
            60;
      }
    return static_cast<double>(near) / all;
  };
  for (int level = 1; level <= 15; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    auto start = load(pictures / ("level-" + std::to_string(level) + "-start.png"));
    auto complete = load(pictures / ("level-" + std::to_string(level) + "-complete.png"));
    if (!start || !complete) continue;
    // The task bar's letters: near-white pixels in the band under the level number, where the
    // task bar sits.
    EXPECT_GT(share_near(*start, 0.11f, 0.22f, {255, 255, 255}), 0.01);
    // The complete banner ("Well Done" in dark gold after the last level, green otherwise) fills
    // much of the band below the top.
    const glm::vec3 banner = level == 10 ? glm::vec3{176, 125, 0} : glm::vec3{34, 135, 34};
    EXPECT_GT(share_near(*complete, 0.1f, 0.28f, banner), 0.3);
  }
}

// A person plays the first level in the window with the mouse and the keys only: clicks on the
// drawn buttons from the consent screen through the vehicle and level screens, walks to the
// level's goal holding W while turning with the right mouse button held, and clicks Next on the
// complete screen. The state is only read, to decide where to click and to check the outcome.
TEST_F(ShippedScenesTest, APersonPlaysTheFirstLevelWithMouseAndKeys) {
  cafe_app::Frontend& window = *frontend_;
  const double frame = 1.0 / 60.0;
  const glm::vec2 middle_px = glm::vec2(window.pixels()) * 0.5f;

  // Events go through SDL's queue into the window, as the window's own loop takes them.
  auto pump = [&] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) window.handle_event(e);
  };
  auto play = [&](double seconds) {
    for (double t = 0; t < seconds; t += frame) {
      pump();
      window.frame(frame);
    }
  };
  // Plays frames until `done` holds, at most `seconds` of play; returns whether it held.
  auto play_until = [&](double seconds, const std::function<bool()>& done) {
    for (double t = 0; !done(); t += frame) {
      if (t >= seconds) return false;
      pump();
      window.frame(frame);
    }
    return true;
  };
  auto key = [&](SDL_Keycode code, bool down) { cafe_test::push_key(code, down); };
  auto mouse_button = [&](Uint8 button, bool down, glm::vec2 px) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = 0;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(px.x);
    e.button.y = static_cast<int>(px.y);
    SDL_PushEvent(&e);
  };
  auto right_drag = [&](int dx) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;
    e.motion.state = SDL_BUTTON_RMASK;
    e.motion.x = static_cast<int>(middle_px.x) + dx;
    e.motion.y = static_cast<int>(middle_px.y);
    e.motion.xrel = dx;
    e.motion.yrel = 0;
    SDL_PushEvent(&e);
  };

  auto scene_name = [&] { return window.engine().active_scene_name(); };
  auto active = [&](const std::string& name) {
    engine::SceneObject* found = nullptr;
    window.engine().for_each_object([&](engine::SceneObject& o) {
      if (!found && o.name() == name && o.active_in_hierarchy() && !o.pending_destroy()) found = &o;
    });
    return found;
  };
  auto tagged = [&](const std::string& tag) {
    engine::SceneObject* found = nullptr;
    window.engine().for_each_object([&](engine::SceneObject& o) {
      if (!found && o.tag() == tag && o.active_in_hierarchy() && !o.pending_destroy()) found = &o;
    });
    return found;
  };
  // The shown button whose click calls `component`.`op` (with `arg`, when one is given).
  auto button_calling = [&](const std::string& component, const std::string& op,
                            engine::OpArg arg = {}) {
    engine::Button* found = nullptr;
    window.engine().for_each_object([&](engine::SceneObject& o) {
      auto* b = o.get_component<engine::Button>();
      if (found || !b || !o.active_in_hierarchy() || o.pending_destroy()) return;
      for (const auto& call : b->onClick)
        if (call.component == component && call.op == op &&
            (std::holds_alternative<std::monostate>(arg) || call.arg == arg))
          found = b;
    });
    return found;
  };
  auto button_named = [&](const std::string& name) -> engine::Button* {
    engine::SceneObject* o = active(name);
    return o ? o->get_component<engine::Button>() : nullptr;
  };
  auto left_click = [&](glm::vec2 px) {
    mouse_button(SDL_BUTTON_LEFT, true, px);
    mouse_button(SDL_BUTTON_LEFT, false, px);
    pump();
    window.frame(frame);
  };
  // A left click at the middle of the drawn button, once it shows and a press there reaches it
  // (panels slide in, pop-ups come and go). The rate dialog, when it sits over the game, is
  // answered with "Later" first, as a person would.
  auto click = [&](const std::function<engine::Button*()>& find, const std::string& what) {
    glm::vec2 px{0.0f};
    std::string why;
    const bool ready = play_until(10.0, [&] {
      if (services::RatePopup::showing()) {
        left_click(cafe_app::rate_popup_button(window.screen(), false).center() *
                   window.ui_scale());
        why = "the rate dialog stays over it";
        return false;
      }
      engine::Button* b = find();
      if (!b) {
        why = "it is not shown";
        return false;
      }
      const cafe_app::UiFrame ui = window.current_ui();
      auto rect = cafe_app::screen_rect(b->object(), ui.screen);
      if (!rect) {
        why = "it lies under no canvas";
        return false;
      }
      const cafe_app::PointerHit hit = cafe_app::pointer_hit(ui, rect->center());
      if (hit.button != b) {
        why = "a press at its middle reaches " +
              (hit.element ? "'" + hit.element->path() + "'" : std::string("nothing"));
        return false;
      }
      if (!b->interactable) {
        why = "it is not interactable";
        return false;
      }
      px = rect->center() * window.ui_scale();
      return true;
    });
    if (!ready) {
      ADD_FAILURE() << "the " << what << " cannot be clicked: " << why << " (scene '"
                    << scene_name() << "')";
      return false;
    }
    left_click(px);
    return true;
  };
  auto next_event = [&] { return window.session().next_event_seq(); };
  auto loaded_since = [&](std::uint64_t since, const std::string& scene) {
    const json r =
        window.session().handle({{"cmd", "events"}, {"since", since}, {"kind", "scene"}});
    for (const auto& e : r["events"])
      if (e.value("name", "") == scene) return true;
    return false;
  };
  auto level_index = [&] {
    return ask({{"cmd", "field"}, {"component", "GamePlay"}, {"name", "currentLevelIndex"}})
        .value("value", -1);
  };

  // 1. A first start shows the consent screen over the loading screen after two seconds.
  play(2.2);
  ASSERT_TRUE(play_until(5.0, [&] { return active("PrivacyPolicyPanel") != nullptr; }))
      << "no consent screen";
  ASSERT_TRUE(click([&] { return button_calling("MainMenuGame", "OnAccept"); }, "accept button"));
  ASSERT_TRUE(play_until(10.0, [&] { return active("LobbyPanel") != nullptr; })) << "no lobby";

  // 2. Play, the vehicle screen's select button, level 1 and Select.
  std::uint64_t since = next_event();
  ASSERT_TRUE(click([&] { return button_named("PlayButton"); }, "Play button"));
  ASSERT_TRUE(play_until(10.0, [&] { return loaded_since(since, "Scooter Selection"); }))
      << "Play did not open the vehicle screen; the scene is '" << scene_name() << "'";
  since = next_event();
  ASSERT_TRUE(
      click([&] { return button_calling("PurchasingSelection", "BallSelectionToMainMenu"); },
            "vehicle select button"));
  ASSERT_TRUE(play_until(10.0, [&] { return loaded_since(since, "MainMenu"); }))
      << "the vehicle's select button did not go back to the main menu";
  ASSERT_TRUE(play_until(10.0, [&] { return active("LevelSelection") != nullptr; }))
      << "the select path does not lead to the level selection";
  ASSERT_TRUE(
      click([&] { return button_calling("MainMenuGame", "OnLevelClick", 0); }, "level 1 button"));
  since = next_event();
  ASSERT_TRUE(click([&] { return button_calling("MainMenuGame", "SelectButtonForGameplay"); },
                    "Select button"));
  // The loading screen brings an interstitial, and the game waits behind it: a person closes it
  // with its close button once that shows.
  double ad_seen = 0.0;
  ASSERT_TRUE(play_until(15.0,
                         [&] {
                           if (window.ads().showing()) {
                             ad_seen += frame;
                             if (ad_seen > cafe_app::AdOverlay::kInterstitialCloseAfter + 0.2)
                               left_click(
                                   cafe_app::AdOverlay::close_button(window.screen()).center() *
                                   window.ui_scale());
                           }
                           return loaded_since(since, "Cafe");
                         }))
      << "Select did not load the level; the scene is '" << scene_name() << "'";
  ASSERT_EQ(level_index(), 0);
  // The scene starts with the controls shown; the opening hides them, writes the level's task
  // on the task bar and gives the controls back when it is over.
  const json tasks =
      ask({{"cmd", "field"}, {"component", "Level_N_TaskManager"}, {"name", "Task_Descriptions"}})
          .value("value", json::array());
  ASSERT_FALSE(tasks.empty());
  const std::string task = tasks[0].get<std::string>();
  ASSERT_FALSE(task.empty());
  ASSERT_TRUE(play_until(
      60.0,
      [&] {
        return active("TouchControlPanel") && active("Task_Descriptions_Text") &&
               ask({{"cmd", "get"}, {"object", "Task_Descriptions_Text"}}).value("text", "") ==
                   task;
      }))
      << "the level's opening did not end with the task \"" << task << "\" and the controls";

  // 3. Walk to the goal. The view turns with the mouse while its right button is held: a person
  // first looks around the room, then holds W and keeps turning toward the marker, a drag each
  // frame as large as the angle still off, until the marker is reached (it switches off).
  auto player = [&] { return tagged("Player"); };
  ASSERT_NE(player(), nullptr) << "no player in the first level";
  ASSERT_NE(tagged("Level1WayPoint1"), nullptr) << "no goal marker in the first level";
  const glm::vec3 goal_at = tagged("Level1WayPoint1")->transform().position();
  // The rig turns forward (0, 0, 1) toward (sin, 0, cos) as its yaw grows, which a drag to the
  // right does.
  auto yaw = [&] {
    const glm::vec3 ahead = player()->transform().forward();
    return glm::degrees(std::atan2(ahead.x, ahead.z));
  };
  auto wrapped = [](float degrees) {
    while (degrees > 180.0f) degrees -= 360.0f;
    while (degrees < -180.0f) degrees += 360.0f;
    return degrees;
  };
  constexpr float kDegreesPerPixel = 0.2f;  // the window's mouse look
  const float yaw_before = yaw();
  mouse_button(SDL_BUTTON_RIGHT, true, middle_px);
  for (int i = 0; i < 15; ++i) {  // 450 pixels to the right over a quarter second
    right_drag(30);
    play(frame);
  }
  EXPECT_NEAR(wrapped(yaw() - yaw_before), 90.0f, 1.0f)
      << "a drag with the right button held turns the view by 0.2 degrees a pixel";
  const glm::vec3 start = player()->transform().position();

  key(SDLK_w, true);
  const bool reached = play_until(60.0, [&] {
    if (!tagged("Level1WayPoint1")) return true;
    if (!player()) return false;
    const glm::vec3 to = goal_at - player()->transform().position();
    const float off = wrapped(glm::degrees(std::atan2(to.x, to.z)) - yaw());
    // At most 40 pixels a frame, as a hand moves.
    const long dx = std::clamp(std::lround(off / kDegreesPerPixel), -40L, 40L);
    if (dx != 0) right_drag(static_cast<int>(dx));
    return false;
  });
  key(SDLK_w, false);
  mouse_button(SDL_BUTTON_RIGHT, false, middle_px);
  pump();
  ASSERT_NE(player(), nullptr) << "the player is gone";
  const glm::vec3 end = player()->transform().position();
  ASSERT_TRUE(reached) << "after 60 game seconds of walking toward the goal at (" << goal_at.x
                       << ", " << goal_at.z << ") from (" << start.x << ", " << start.z
                       << ") the player stands at (" << end.x << ", " << end.z << ")";

  // 4. The complete screen, and its Next button plays the second level.
  ASSERT_TRUE(play_until(15.0, [&] { return active("LevelComplete") != nullptr; }))
      << "the goal was reached but the complete screen did not show";
  since = next_event();
  ASSERT_TRUE(click([&] { return button_named("nextButtonGO"); }, "Next button"));
  ASSERT_TRUE(play_until(10.0, [&] { return loaded_since(since, "Cafe"); }))
      << "Next did not load the level; the scene is '" << scene_name() << "'";
  EXPECT_EQ(scene_name(), "Cafe");
  EXPECT_EQ(level_index(), 1);
}

}  // namespace

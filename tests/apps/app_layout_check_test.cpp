// Nothing over anything: every menu, pop-up, the vehicle screen and every level (its opening, its
// play, its pause panel and result screens) at 960x540, 1280x720 and a phone's 844x390, checked
// for texts over texts, texts under buttons or pictures, buttons over buttons and anything that
// leaves the screen. The rules themselves are tried on small lists of items first.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "apps/cafe/window/frontend.hpp"
#include "apps/presentation/view/layout_check.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "tests/apps/app_content.hpp"

namespace {

using cafe_app::Rect;
using cafe_app::UiItem;

// Every text is as wide as 10 units a letter and 20 high.
glm::vec2 letters(const UiItem& text) {
  return {10.0f * static_cast<float>(text.text.size()), 20.0f};
}

UiItem text(Rect r, const std::string& words, engine::SceneObject* object = nullptr) {
  UiItem t;
  t.kind = UiItem::Kind::Text;
  t.rect = r;
  t.text = words;
  t.color = {1, 1, 1, 1};
  t.object = object;
  return t;
}

UiItem quad(Rect r, float alpha, engine::SceneObject* object = nullptr) {
  UiItem q;
  q.rect = r;
  q.color = {0.2f, 0.2f, 0.2f, alpha};
  q.object = object;
  return q;
}

class LayoutRules : public ::testing::Test {
 protected:
  engine::Engine run;
  engine::SceneObject& button(const std::string& name, engine::SceneObject* parent = nullptr) {
    auto& o = run.create_object(name, parent);
    o.add_component<engine::Button>();
    return o;
  }
  std::vector<std::string> problems(const std::vector<UiItem>& items) {
    return cafe_app::layout_problems(items, {960, 540}, letters);
  }
};

TEST_F(LayoutRules, WhatOverlapsIsNamedAndWhatBelongsTogetherOrIsCoveredIsNot) {
  engine::SceneObject& play = button("Play");
  engine::SceneObject& label = run.create_object("Play Label", &play);
  engine::SceneObject& other = button("Other");
  engine::SceneObject& other_label = run.create_object("Other Label", &other);
  const struct {
    const char* name;
    std::vector<UiItem> items;
    bool fault;
  } cases[] = {
      {"two texts apart", {text({0, 0, 100, 30}, "Level"), text({0, 40, 100, 30}, "Timer")}, false},
      {"two texts over each other",
       {text({0, 0, 100, 30}, "Level"), text({20, 10, 100, 30}, "Timer")},
       true},
      // The rectangles overlap, the drawn words (50 units in a 200 wide box) do not.
      {"wide boxes whose words are apart",
       {text({0, 0, 200, 30}, "Hello"), text({150, 0, 200, 30}, "World")},
       false},
      {"a button's own label",
       {quad({0, 0, 120, 40}, 1, &play), text({0, 0, 120, 40}, "Play", &label)},
       false},
      {"a text under another button",
       {quad({0, 0, 120, 40}, 1, &play), text({10, 0, 120, 40}, "Hi"),
        quad({0, 0, 120, 40}, 1, &other)},
       true},
      {"two buttons stacked",
       {quad({0, 0, 120, 40}, 1, &play), quad({0, 20, 120, 40}, 1, &other)},
       true},
      {"a pop-up's backdrop over the lobby's texts",
       {text({0, 0, 100, 30}, "Level"), text({20, 10, 100, 30}, "Timer"),
        quad({0, 0, 960, 540}, 0.7f)},
       false},
      {"a faint veil hides nothing",
       {text({0, 0, 100, 30}, "Level"), text({20, 10, 100, 30}, "Timer"),
        quad({0, 0, 960, 540}, 0.2f)},
       true},
      {"a button past the right edge", {quad({900, 0, 120, 40}, 1, &play)}, true},
      {"a text past the bottom", {text({0, 530, 100, 30}, "Low")}, true},
      {"two buttons that say the same",
       {quad({0, 0, 120, 40}, 1, &play), text({0, 0, 120, 40}, "Play", &label),
        quad({800, 0, 120, 40}, 1, &other), text({800, 0, 120, 40}, "Play", &other_label)},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = problems(c.items);
    EXPECT_EQ(!found.empty(), c.fault) << (found.empty() ? "" : found.front());
  }
}

TEST_F(LayoutRules, APictureOverATextOrAModelIsNamedButATextOverAPictureIsALabel) {
  auto picture = [](Rect r) {
    UiItem p = quad(r, 1);
    p.texture = std::make_shared<engine::Texture>();
    return p;
  };
  UiItem model;
  model.kind = UiItem::Kind::Model;
  model.rect = {300, 100, 300, 200};
  model.color = {1, 1, 1, 1};
  EXPECT_FALSE(problems({text({0, 0, 100, 30}, "Credits"), picture({60, 0, 60, 30})}).empty());
  EXPECT_FALSE(problems({model, picture({500, 250, 60, 60})}).empty()) << "a badge on the model";
  EXPECT_TRUE(problems({picture({0, 0, 100, 30}), text({0, 0, 100, 30}, "Icon")}).empty());
}

struct Size {
  const char* name;
  int width, height;
};

class LayoutCheckTest : public cafe_test::ShippedWindowTest,
                        public ::testing::WithParamInterface<Size> {
 protected:
  void SetUp() override {
    open_window(std::string("layout-") + GetParam().name, GetParam().width, GetParam().height);
  }
  // Plays `seconds` of real frames (the hints and notices follow real frames).
  void play(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 30.0) frontend_->frame(1.0 / 30.0);
  }
  // Each problem once, with the first place it was seen.
  void check(const std::string& where) {
    for (const std::string& p : frontend_->layout_problems()) found_.emplace(p, where);
  }
  void report() {
    for (const auto& [problem, where] : found_) ADD_FAILURE() << where << ": " << problem;
  }
  bool shown(const std::string& name) {
    const nlohmann::json r = frontend_->session().handle({{"cmd", "get"}, {"object", name}});
    return r.value("ok", false) && r.value("active", false);
  }
  void click(const std::string& object) {
    ask({{"cmd", "click"}, {"object", object}});
    play(1.0);  // what opens has slid in
  }
  void until(const std::string& object, double timeout = 20) {
    ask({{"cmd", "until"}, {"object", object}, {"active", true}, {"timeout", timeout}});
  }
  std::map<std::string, std::string> found_;
};

TEST_P(LayoutCheckTest, TheMenusAndPopUpsHaveNothingOverAnything) {
  until("PrivacyPolicyPanel");
  check("the consent");
  ask({{"cmd", "press"}, {"op", "MainMenuGame.OnAccept"}});
  until("LobbyPanel");
  play(1.5);
  check("the lobby");
  click("PrivacyPolicyButton");  // no opener in the tests: the address is shown, copied
  check("the lobby with a link's address");
  play(5.0);
  click("ExitButton");
  check("the quit question");
  click("ExitNoButton");
  click("SettingsButton");
  check("the settings");
  click("CreditsButton");
  check("the credits");
  click("CreditsNextButton");
  check("the credits' second page");
  click("CreditsCloseButton");
  if (shown("SettingsCloseButton")) click("SettingsCloseButton");
  click("VehiclePanelButton");
  check("the lobby's vehicle panel");
  click("VehiclePanelCloseButton");
  frontend_->engine().set_reachability(engine::Reachability::NotReachable);
  play(0.5);
  check("the lobby offline");
  frontend_->engine().set_reachability(engine::Reachability::LocalArea);
  ask({{"cmd", "pref"}, {"key", "LevelSelection"}, {"value", 1}});
  ask({{"cmd", "load"}, {"scene", "MainMenu"}});
  until("LevelSelection");
  play(1.0);
  check("the level selection");
  ask({{"cmd", "load"}, {"scene", "Scooter Selection"}});
  ask({{"cmd", "until"}, {"scene", "Scooter Selection"}, {"timeout", 10}});
  play(1.5);
  check("the vehicle screen");
  click("ForwardArrow");
  check("the vehicle screen's next vehicle");
  click("GetCoinsButton");
  check("the vehicle screen's coins offer");
  report();
}

TEST_P(LayoutCheckTest, EveryLevelsOpeningPlayPauseAndResultsHaveNothingOverAnything) {
  for (int index = 0; index < 15; ++index) {
    const std::string level = "level " + std::to_string(index + 1);
    ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", index}});
    ask({{"cmd", "load"}, {"scene", "Cafe"}});
    ask({{"cmd", "until"}, {"scene", "Cafe"}, {"timeout", 10}});
    // The opening and the first seconds of play, sampled every second.
    const std::string hints = "L" + std::to_string(index + 1) + " Hints";
    for (int second = 0; second < 10; ++second) {
      play(1.0);
      check(level + " at " + std::to_string(second + 1) + " s");
      // The rate question (after levels 3, 6 and 9) has been checked where it showed; answered
      // for good, it no longer hides the levels after it.
      frontend_->session().handle({{"cmd", "rate"}, {"answer", "no"}});
      // The one-line hints show for a second when a key or a locked door is met: each is
      // shown here once, over the opening's texts (the task text, the first-play control hint).
      if (second == 1 && shown(hints)) {
        for (const char* hint : {"Pick_Up_Key", "Find_The_MainDoor_Key"}) {
          ask({{"cmd", "call"}, {"object", hints}, {"component", "Text_Handler"}, {"op", hint}});
          play(0.2);
          check(level + "'s hint " + hint);
        }
      }
    }
    if (shown("PauseButton")) {
      click("PauseButton");
      check(level + "'s pause panel");
      click("ResumeButton");
    }
    ask({{"cmd", "call"}, {"component", "GamePlay"}, {"op", "LevelCompleteAction"}});
    if (frontend_->session().handle({{"cmd", "until"},
                                     {"object", "LevelComplete"},
                                     {"active", true},
                                     {"timeout", 5}})["ok"]) {
      play(4.0);  // the coins count up
      check(level + "'s complete screen");
      if (shown("DoubleCoins_Button")) {
        click("DoubleCoins_Button");
        check(level + "'s double-coins question");
      }
    }
  }
  ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 2}});
  ask({{"cmd", "load"}, {"scene", "Cafe"}});
  until("TouchControlPanel");
  ask({{"cmd", "call"}, {"component", "GamePlay"}, {"op", "LevelFailedAction"}});
  until("GameOverFailed", 5);
  play(3.0);
  check("the failed screen");
  report();
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutCheckTest,
                         ::testing::Values(Size{"wide", 960, 540}, Size{"hd", 1280, 720},
                                           Size{"phone", 844, 390}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

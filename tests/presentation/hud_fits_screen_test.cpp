// The level's on-screen information and touch controls hold to the screen's corners, so a phone
// held upright shows and answers them as a wide screen does: every element lies whole on the
// screen, the information keeps to the top and the stick and buttons to the bottom, the stick and
// the buttons do not cover each other, and a press on the drawn button reaches it and its axis.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "apps/presentation/view/ui_layout.hpp"
#include "platform/input/touch_controls.hpp"
#include "tests/presentation/shipped_screen.hpp"

namespace {

struct HudFitsScreenSize {
  const char* name;
  int width, height;
};

// Wide, upright, and an upright phone narrower still.
const HudFitsScreenSize kHudFitsScreenSizes[] = {
    {"wide", 960, 540}, {"upright", 540, 960}, {"tall", 720, 1600}};

class HudFitsScreenTest : public cafe_test::ShippedScreenTest,
                          public ::testing::WithParamInterface<HudFitsScreenSize> {
 protected:
  void SetUp() override {
    open_screen(std::string("hud-fits-") + GetParam().name, GetParam().width, GetParam().height);
  }

  // Plays the level with this index up to its first moments of play.
  void start_level(int index) {
    ask({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", index}});
    ask({{"cmd", "load"}, {"scene", "Cafe"}});
    ask({{"cmd", "until"}, {"object", "TouchControlPanel"}, {"active", true}, {"timeout", 10}});
    ask({{"cmd", "seconds"}, {"s", 1.5}});
  }

  cafe_app::Rect rect_of(const std::string& address) {
    auto& object = session().object_at(address);
    EXPECT_TRUE(object.active_in_hierarchy()) << address;
    auto rect = cafe_app::screen_rect(object, screen_size());
    EXPECT_TRUE(rect) << address;
    return rect.value_or(cafe_app::Rect{});
  }

  void expect_on_screen(const std::string& address) {
    const cafe_app::Rect r = rect_of(address);
    const glm::vec2 screen = screen_size();
    EXPECT_GE(r.x, 0.0f) << address;
    EXPECT_GE(r.y, 0.0f) << address;
    EXPECT_LE(r.x + r.w, screen.x + 0.5f) << address << " ends past the right edge";
    EXPECT_LE(r.y + r.h, screen.y + 0.5f) << address << " ends past the bottom";
  }

  static bool overlap(const cafe_app::Rect& a, const cafe_app::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  }

  // A press at the centre of the drawn control reaches that control and holds `axis`.
  void expect_press_holds(const std::string& address, const std::string& axis) {
    const cafe_app::PointerHit hit = cafe_app::pointer_hit(current_ui(), rect_of(address).center());
    ASSERT_NE(hit.axis_button, nullptr) << "a press on " << address << " reaches no control";
    EXPECT_EQ(hit.axis_button->axis, axis) << address;
    EXPECT_EQ(&hit.axis_button->object(), &session().object_at(address)) << address;
  }
};

// Level 3: a walk to the cafe door with the Use button.
TEST_P(HudFitsScreenTest, TheWalkingLevelsInformationAndControlsAreWholeOnScreen) {
  start_level(2);
  for (const char* address :
       {"LevelNumber", "LevelNumberUI", "PauseButton", "Task_Levels_UI", "playerHealthBar",
        "LivesDisplay", "KeyDisplayImage", "Joystick", "UseButton"})
    expect_on_screen(address);
  EXPECT_FALSE(overlap(rect_of("Joystick"), rect_of("UseButton")));
  EXPECT_FALSE(overlap(rect_of("Task_Levels_UI"), rect_of("PauseButton")))
      << "the task text stays clear of the pause button";
  // On any shape the information keeps to the top edge and the controls to the bottom, under
  // the thumbs, leaving the view between them clear.
  const float height = screen_size().y;
  const cafe_app::Rect pause = rect_of("PauseButton"), stick = rect_of("Joystick"),
                       use = rect_of("UseButton");
  EXPECT_LT(pause.y, height * 0.1f);
  EXPECT_GT(stick.y + stick.h, height * 0.9f);
  EXPECT_GT(use.y + use.h, height * 0.6f);
  expect_press_holds("UseButton", "Use");
}

// Level 5: the timed clean-up with its Clean button and the clock.
TEST_P(HudFitsScreenTest, TheTimedLevelsClockAndCleanButtonAreWholeOnScreen) {
  start_level(4);
  for (const char* address :
       {"Task_Levels_UI", "Task_Descriptions_Text", "Timer", "Joystick", "AttackButtonLevel5"})
    expect_on_screen(address);
  EXPECT_FALSE(overlap(rect_of("Joystick"), rect_of("AttackButtonLevel5")));
  EXPECT_FALSE(overlap(rect_of("Timer"), rect_of("Task_Levels_UI")))
      << "the clock does not cover the task text";
  expect_press_holds("AttackButtonLevel5", "Fire");
}

class HudPromptTest : public cafe_test::ShippedScreenTest {
 protected:
  void SetUp() override {
    open_screen("hud-prompts");
    ask({{"cmd", "load"}, {"scene", "Cafe"}});
    ask({{"cmd", "until"}, {"scene", "Cafe"}, {"timeout", 10}});
  }
};

// The prompt under the crosshair names the on-screen button that does it ("Attack: hit" over a
// bully, "Clean: ..." over garbage), so a newcomer on a phone knows which one to press: its
// first word is the label of one of the level's touch buttons.
TEST_F(HudPromptTest, EveryPromptNamesAButtonTheLevelShows) {
  std::set<std::string> labels;
  for (const char* button : {"UseButton", "AttackButton", "AttackButtonLevel5"})
    labels.insert(ask({{"cmd", "get"}, {"object", std::string(button) + " Label"}})["text"]);
  const nlohmann::json prompts = ask({{"cmd", "field"},
                                      {"object", "CrossHair_Handler"},
                                      {"component", "UseCue"},
                                      {"name", "prompts"}})["value"];
  ASSERT_FALSE(prompts.empty());
  for (const auto& prompt : prompts)
    for (const char* key : {"text", "whenOpen"}) {
      const std::string text = prompt.value(key, "");
      if (text.empty()) continue;
      const std::string button = text.substr(0, text.find(':'));
      EXPECT_TRUE(labels.count(button)) << prompt.dump() << ": no button reads '" << button << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, HudFitsScreenTest, ::testing::ValuesIn(kHudFitsScreenSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The Settings panel's look controls: the speed button steps through the speeds and round again,
// the invert button swaps up and down, both are kept in the preference store the window's input
// reads, and each button's label says the current choice.
#include <gtest/gtest.h>

#include <string>

#include "game/menus/LookSettings.hpp"
#include "game/menus/PictureSettings.hpp"
#include "tests/support/session_fixture.hpp"

namespace {

// Each case starts its own game run and works the panel by clicks, then checks both the stored
// preference and the label.
class LookSettingsPanel : public ::testing::Test {
 protected:
  // Leaves the run with the settings panel open. A zero argument writes no preference, so the
  // panel meets a key this helper never set.
  void open_settings(int stored_speed, int stored_quality = 0) {
    // Assigning the new run directly would construct it while the old one was still alive.
    run_.reset();  // one run at a time
    run_ = std::make_unique<game_test::FreshSession>("look-settings");
    // Preferences are stored before the panel opens, so its first labels already have to show
    // them.
    if (stored_speed) run_->send({{"cmd", "pref"}, {"key", "LookSpeed"}, {"value", stored_speed}});
    if (stored_quality)
      run_->send({{"cmd", "pref"}, {"key", "PictureQuality"}, {"value", stored_quality}});
    // The menu has to be walked in order: the privacy panel is accepted first, and the settings
    // button is clicked once the lobby shows.
    run_->send(
        {{"cmd", "until"}, {"object", "PrivacyPolicyPanel"}, {"active", true}, {"timeout", 20}});
    run_->send({{"cmd", "press"}, {"op", "MainMenuGame.OnAccept"}});
    run_->send({{"cmd", "until"}, {"object", "LobbyPanel"}, {"active", true}, {"timeout", 20}});
    run_->send({{"cmd", "click"}, {"object", "SettingsButton"}});
  }
  // Without a "value" the same request reads the preference instead of setting it.
  int pref(const char* key) { return run_->send({{"cmd", "pref"}, {"key", key}})["value"]; }
  std::string label(const char* button) {
    return run_->send(
        {{"cmd", "field"}, {"object", button}, {"component", "Text"}, {"name", "text"}})["value"];
  }
  std::unique_ptr<game_test::FreshSession> run_;
};

// Covers stored speeds on and off the steps. 120 is no step and moves up to 150, the next one
// above, while 200 and the oversized 900 both go round to 50.
TEST_F(LookSettingsPanel, TheSpeedStepsUpAndRoundAndItsLabelFollows) {
  const struct {
    int stored;  // 0: never set (the usual speed)
    int after;
  } cases[] = {{0, 150}, {100, 150}, {200, 50}, {120, 150}, {50, 75}, {900, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    open_settings(c.stored);
    // With nothing stored the label must already read as 100, and the click then gives 150, just
    // as from a stored 100.
    EXPECT_EQ(label("LookSpeedLabel"), LookSettings::speed_text(c.stored ? c.stored : 100))
        << "the panel opens saying the stored speed";
    run_->send({{"cmd", "click"}, {"object", "LookSpeedButton"}});
    EXPECT_EQ(pref("LookSpeed"), c.after);
    EXPECT_EQ(label("LookSpeedLabel"), LookSettings::speed_text(c.after));
  }
}

// Two clicks in one run show that the second undoes the first, in the store as well as on the
// label.
TEST_F(LookSettingsPanel, InvertLookSwapsAndSwapsBack) {
  open_settings(0);
  EXPECT_EQ(label("InvertLookLabel"), "Invert look: Off");
  run_->send({{"cmd", "click"}, {"object", "InvertLookButton"}});
  EXPECT_EQ(pref("InvertLook"), 1);
  EXPECT_EQ(label("InvertLookLabel"), "Invert look: On");
  run_->send({{"cmd", "click"}, {"object", "InvertLookButton"}});
  EXPECT_EQ(pref("InvertLook"), 0);
  EXPECT_EQ(label("InvertLookLabel"), "Invert look: Off");
}

// Tier 3 is the last, so a click there returns to 0, Auto. The out-of-range 9 goes to 0 as well
// rather than on to 10.
TEST_F(LookSettingsPanel, GraphicsStepsFromAutoThroughTheTiersAndRound) {
  const struct {
    int stored;  // 0: never set (Auto)
    int after;
    const char* label_after;
  } cases[] = {{0, 1, "Graphics: Low"},
               {1, 2, "Graphics: Medium"},
               {3, 0, "Graphics: Auto"},
               {9, 0, "Graphics: Auto"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    open_settings(0, c.stored);
    // For 9 this asks only that panel and `quality_text` agree; the wording after the click is
    // spelled out in the table.
    EXPECT_EQ(label("GraphicsLabel"), PictureSettings::quality_text(c.stored))
        << "the panel opens saying the stored choice";
    run_->send({{"cmd", "click"}, {"object", "GraphicsButton"}});
    EXPECT_EQ(pref("PictureQuality"), c.after);
    EXPECT_EQ(label("GraphicsLabel"), c.label_after);
  }
}

}  // namespace

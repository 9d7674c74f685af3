// The button-binding tables of docs/scenes.md are the scenes' own: made from what the audit
// loads, and the docs hold exactly what tools/scene-docs.sh would write.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "apps/automation/content/scene_audit.hpp"
#include "apps/automation/protocol/binding_tables.hpp"
#include "apps/automation/session/runner.hpp"

namespace {

// Compares the whole Markdown text, so spacing, row order and the blank line after each table
// count too.
TEST(BindingTablesTest, ButtonsWithTheSameCallsShareARowAndTheControllerGoesUnnamed) {
  using runner::BindingCall;
  // `Play` and `PlayAgain` have equal calls but stand apart in the list, which shows that grouping
  // doesn't need neighbours. The merged row takes the place of the first. `Stick` has no calls, so
  // its note fills the cell instead.
  const std::vector<runner::ButtonBinding> buttons = {
      {"Menu", "Play", {{"Ctl", "Game", "OnPlay", ""}, {"Panel", "", "set_active", "false"}}, ""},
      {"Menu", "Stick", {}, "holds the \"Use\" axis while touched"},
      {"Menu",
       "PlayAgain",
       {{"Ctl", "Game", "OnPlay", ""}, {"Panel", "", "set_active", "false"}},
       ""},
      {"Menu",
       "Speed",
       {{"Ctl", "Game", "TimeScale", "true"}, {"Hint", "Animation", "set_enabled", "true"}},
       ""},
      {"Menu", "Open", {{"Door1", "DoorScript", "Open", "2"}}, ""},
      {"Shop", "Buy", {{"Shop", "Store", "Buy", "\"coins\""}, {"Shop", "Store", "Close", ""}}, ""},
  };
  // `Ctl` disappears because the heading sentence names `Game` for the whole table, while
  // `DoorScript.Open(2)` keeps its object `Door1`. Switches are put in words: `set_active` with
  // false becomes "off", and `set_enabled` with true becomes the component's name and "on".
  EXPECT_EQ(runner::binding_tables(buttons),
            "### Buttons of Menu\n\n"
            "Operations without an object are `Game`'s.\n\n"
            "| Button | Calls |\n|---|---|\n"
            "| `Play`, `PlayAgain` | `OnPlay`, `Panel` off |\n"
            "| `Stick` | holds the \"Use\" axis while touched |\n"
            "| `Speed` | `TimeScale(true)`, `Hint` Animation on |\n"
            "| `Open` | `DoorScript.Open(2)` on `Door1` |\n\n"
            "### Buttons of Shop\n\n"
            "Operations without an object are `Store`'s.\n\n"
            "| Button | Calls |\n|---|---|\n"
            "| `Buy` | `Buy(\"coins\")`, `Close` |\n\n");
}

TEST(BindingTablesTest, TheDocsHoldTheTablesOfTheShippedScenes) {
  std::ifstream in(runner::default_content_folder().parent_path() / "docs" / "scenes.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  // An unreadable file gives an empty text, so the marker checks stop the test before any slicing.
  const auto begin = doc.find(runner::kBindingsBegin);
  const auto end = doc.find(runner::kBindingsEnd);
  ASSERT_NE(begin, std::string::npos) << "docs/scenes.md lost its button-binding markers";
  ASSERT_NE(end, std::string::npos);
  // The compared part starts on the line after the opening marker and stops right before the
  // closing one, leaving both markers out.
  const auto first = doc.find('\n', begin) + 1;
  const std::string written = doc.substr(first, end - first);
  const std::string made =
      runner::binding_tables(runner::audit_scenes(runner::default_content_folder()).bindings);
  // A known button must appear, or two empty texts would pass as equal.
  EXPECT_NE(made.find("| `PauseButton` |"), std::string::npos) << made;
  EXPECT_EQ(written, made) << "the scenes' buttons changed: run tools/scene-docs.sh";
}

}  // namespace

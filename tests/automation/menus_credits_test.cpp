// The Credits panel: reachable from the settings, it pages through every entry of CREDITS.md
// (the file the game ships, read as the scene's document), and its reader keeps to the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "game/menus/CreditsPages.hpp"
#include "tests/support/session_fixture.hpp"

namespace {

using nlohmann::json;

TEST(CreditsReader, TakesEveryTableRowWithItsSectionCreatorAndLicence) {
  const std::string md =
      "# Credits\n"
      "Some prose | with a bar that is no table.\n"
      "## Sounds\n"
      "| file | source package | creator | licence |\n"
      "| --- | --- | --- | --- |\n"
      "| `a.ogg` | pkg | Ann | CC0 1.0 |\n"
      "| b.ogg | pkg | Bob, `Bo` | CC BY 3.0 |\n"
      "\n"
      "## Fonts\n"
      "| font | licence | creator |\n"
      "|:--|--:|---|\n"
      "| Face | OFL 1.1 | Cy |";  // the last row ends without a newline
  const auto entries = credits::parse(md);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].section, "Sounds");
  EXPECT_EQ(entries[0].what, "a.ogg");
  EXPECT_EQ(entries[0].creator, "Ann");
  EXPECT_EQ(entries[1].creator, "Bob, Bo");
  EXPECT_EQ(entries[1].licence, "CC BY 3.0");
  // Columns are found by their names, in any order.
  EXPECT_EQ(entries[2].section, "Fonts");
  EXPECT_EQ(entries[2].creator, "Cy");
  EXPECT_EQ(entries[2].licence, "OFL 1.1");

  const auto pages = credits::pages(entries, 2);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], "Sounds\na.ogg: Ann (CC0 1.0)\nb.ogg: Bob, Bo (CC BY 3.0)");
  EXPECT_EQ(pages[1], "Fonts\nFace: Cy (OFL 1.1)");
  EXPECT_TRUE(credits::pages({}, 6).empty());
}

// What CREDITS.md credits, read independently of the panel: the first cell of every table row.
std::vector<std::string> credited_in_file() {
  std::ifstream in("CREDITS.md");
  std::vector<std::string> out;
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.rfind("|", 0) != 0) {
      in_table = false;
      continue;
    }
    if (!in_table) {  // the header row
      in_table = true;
      continue;
    }
    if (line.rfind("| ---", 0) == 0) continue;
    std::string first = line.substr(1, line.find('|', 1) - 1);
    std::string plain;
    for (char c : first)
      if (c != '`') plain += c;
    plain.erase(0, plain.find_first_not_of(' '));
    plain.erase(plain.find_last_not_of(' ') + 1);
    out.push_back(plain);
  }
  return out;
}

TEST(CreditsPanel, OpensFromTheSettingsAndItsPagesListEveryCreditedFile) {
  game_test::FreshSession run("credits");
  run.send({{"cmd", "until"}, {"object", "PrivacyPolicyPanel"}, {"active", true}, {"timeout", 20}});
  run.send({{"cmd", "press"}, {"op", "MainMenuGame.OnAccept"}});
  run.send({{"cmd", "until"}, {"object", "LobbyPanel"}, {"active", true}, {"timeout", 20}});
  run.send({{"cmd", "click"}, {"object", "SettingsButton"}});
  run.send({{"cmd", "click"}, {"object", "SettingsPanel/CreditsButton"}});
  ASSERT_TRUE(run.send({{"cmd", "get"}, {"object", "CreditsPanel"}})["active"].get<bool>());

  auto field = [&](const std::string& object, const std::string& component,
                   const std::string& name) {
    return run.send(
        {{"cmd", "field"}, {"object", object}, {"component", component}, {"name", name}})["value"];
  };
  std::string all;
  std::set<std::string> seen_pages;
  std::string number;
  for (int guard = 0; guard < 200; ++guard) {
    const std::string page = field("CreditsPageText", "Text", "text").get<std::string>();
    if (!seen_pages.insert(page).second) break;  // the last page stays when pressed again
    all += page + "\n";
    number = field("CreditsPageNumber", "Text", "text").get<std::string>();
    run.send({{"cmd", "click"}, {"object", "CreditsNextButton"}});
  }
  const auto credited = credited_in_file();
  ASSERT_GT(credited.size(), 50u) << "CREDITS.md is read from the source folder";
  for (const auto& what : credited) EXPECT_NE(all.find(what), std::string::npos) << what;
  // Its counter says where the player is: on the last page, "N / N".
  const auto slash = number.find(" / ");
  ASSERT_NE(slash, std::string::npos) << number;
  EXPECT_EQ(number.substr(0, slash), number.substr(slash + 3));
  EXPECT_EQ(std::to_string(seen_pages.size()), number.substr(slash + 3));

  // Back to the first page, which also stays when pressed again; then the panel closes.
  for (std::size_t i = 0; i <= seen_pages.size(); ++i)
    run.send({{"cmd", "click"}, {"object", "CreditsPreviousButton"}});
  EXPECT_EQ(field("CreditsPageNumber", "Text", "text").get<std::string>().rfind("1 / ", 0), 0u);
  run.send({{"cmd", "click"}, {"object", "CreditsCloseButton"}});
  EXPECT_FALSE(run.send({{"cmd", "get"}, {"object", "CreditsPanel"}})["active"].get<bool>());
}

}  // namespace

namespace {

// The vehicle screen turns the shown vehicle on its stage, steadily with game time, about the
// up axis only.
TEST(VehicleScreen, TheShownVehicleTurnsOnItsStage) {
  game_test::FreshSession run("turntable");
  run.send({{"cmd", "load"}, {"scene", "Scooter Selection"}});
  run.send({{"cmd", "until"}, {"scene", "Scooter Selection"}, {"timeout", 10}});
  auto euler = [&] { return run.send({{"cmd", "get"}, {"object", "Scooters[0]"}})["euler"]; };
  const json before = euler();
  run.send({{"cmd", "seconds"}, {"s", 2.0}});
  const json after = euler();
  const double turned = std::fmod(after[1].get<double>() - before[1].get<double>() + 360.0, 360.0);
  EXPECT_NEAR(turned, 60.0, 1.5);
  EXPECT_NEAR(after[0].get<double>(), before[0].get<double>(), 0.01);
  EXPECT_NEAR(after[2].get<double>(), before[2].get<double>(), 0.01);
}

}  // namespace

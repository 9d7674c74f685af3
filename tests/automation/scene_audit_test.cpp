// The scene audit: the shipped scenes pass, and each kind of fault a scene edit can bring in (an
// unassigned controller reference, a button that calls nothing, a compared tag no object
// carries) is reported with where it is.
#include "apps/automation/content/scene_audit.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "apps/automation/session/runner.hpp"

namespace {

namespace fs = std::filesystem;

std::string joined(const runner::SceneAudit& report) {
  std::string out;
  for (auto& p : report.problems) out += p + "\n";
  return out;
}

// A level's start marker and its position as the canonical scene layout writes them.
std::string start_marker(const std::string& name, const std::string& position) {
  return "\"name\": \"" + name + "\",\n      \"position\": " + position;
}

TEST(SceneAuditTest, TheShippedScenesPass) {
  const runner::SceneAudit report = runner::audit_scenes(runner::default_content_folder());
  EXPECT_EQ(report.scenes, 3);
  EXPECT_GT(report.references, 0);
  EXPECT_GT(report.buttons, 0);
  EXPECT_EQ(report.spawns, 10) << "every story level's start is checked";
  EXPECT_TRUE(report.problems.empty()) << joined(report);
}

// The audit of a copy of the shipped content in which `file` (under scenes/) has its first
// `from` replaced by `to`.
runner::SceneAudit audit_of_edited(const std::string& file_name, const std::string& from,
                                   const std::string& to) {
  const fs::path content = fs::temp_directory_path() / ("cafe-audit-" + std::to_string(::getpid()));
  fs::remove_all(content);
  fs::copy(runner::default_content_folder(), content, fs::copy_options::recursive);
  const fs::path file = content / "scenes" / file_name;
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  std::string scene = text.str();
  const auto at = scene.find(from);
  EXPECT_NE(at, std::string::npos) << "the fixture no longer matches " << file_name;
  if (at != std::string::npos) scene.replace(at, from.size(), to);
  std::ofstream(file, std::ios::trunc) << scene;
  runner::SceneAudit report = runner::audit_scenes(content);
  fs::remove_all(content);
  return report;
}

TEST(SceneAuditTest, EachFaultOfAnEditedSceneIsReported) {
  struct Case {
    const char* name;
    const char* file;
    std::string from, to;
    std::string expected;
  } cases[] = {
      {"a controller reference left unassigned", "Cafe.json",
       R"("CurrentController": "allCar[0]",)", "", "GamePlay.CurrentController is not assigned"},
      {"a button that calls nothing", "MainMenu.json",
       R"("MainMenuController: MainMenuGame.BG_Handler")", "", "has no onClick binding"},
      {"an on-screen button that holds no axis", "Cafe.json",
       R"({"type": "Button", "fields": {"onClick": []}},
                {"type": "TouchAxisButton", "fields": {"axis": "Use"}})",
       R"({"type": "Button", "fields": {"onClick": []}})",
       "the Button of 'ControlsCanvas/TouchControlPanel/UseButton' has no onClick binding"},
      {"a compared tag that no object carries", "Cafe.json", R"("tag": "Body",)", "",
       "no object of any scene is tagged \"Body\""},
      {"a level start inside the closed cafe door", "Cafe.json",
       start_marker("LevelSpawnPosition2", "[0, 0, -8]"),
       start_marker("LevelSpawnPosition2", "[0.2, 0, -4.4]"),
       "level index 2 starts at 'LevelSpawnPosition2' (0.20, 0.00, -4.40), inside the solid "
       "collider of 'Levels_Container[2]/CafeDoor'"},
      {"a level start inside a desk placed from a template", "Cafe.json",
       start_marker("LevelSpawnPosition7", "[0, 0, 0]"),
       start_marker("LevelSpawnPosition7", "[2, 0, 3.6]"),
       "inside the solid collider of 'Story_World/Cafe_Building/PC Desk 3' (instance 'PC Desk 3' "
       "of template 'PcDesk')"},
      {"a level start with no floor under it", "Cafe.json",
       start_marker("LevelSpawnPosition1", "[0, 0, -18]"),
       start_marker("LevelSpawnPosition1", "[0, 0, -48]"),
       "level index 1 starts at 'LevelSpawnPosition1' (0.00, 0.00, -48.00), with no floor under "
       "it"},
      {"a story level without its task", "Cafe.json", R"("Clean the Cafe Garbage")", R"("")",
       "Cafe: the level table 'levelTable' row 4 starts the story with no task in "
       "Level_N_TaskManager.Task_Descriptions"},
      {"a story level past the end of the tasks", "Cafe.json",
       "Cafe\",\n              \"Stop the fire in your cafe using fire Extinguisher\"", "Cafe\"",
       "Cafe: the level table 'levelTable' row 9 starts the story with no task"},
      {"a rescue level turned into a story start", "Cafe/level-table.json",
       R"("storyStart": false})", R"("storyStart": true})",
       "Cafe: the level table 'levelTable' row 10 starts the story, but only level indexes 0 to 9 "
       "have a start marker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const runner::SceneAudit report = audit_of_edited(c.file, c.from, c.to);
    ASSERT_EQ(report.problems.size(), 1u) << joined(report);
    EXPECT_NE(report.problems[0].find(c.expected), std::string::npos) << report.problems[0];
  }
}

// A level's plan is checked as the scene loads: a door must lead into the room it names through
// a wall the two share, and rooms must not overlap. The scene then does not build, so the audit
// also misses what the level would have carried.
TEST(SceneAuditTest, APlanWithADoorThatLeadsNowhereOrOverlappingRoomsIsReported) {
  const struct {
    const char* name;
    std::string from, to, expected;
  } cases[] = {
      {"a door between rooms that share no wall", R"("between": ["Bay Corridor", "Ambulance Bay"])",
       R"("between": ["Lobby", "Ambulance Bay"])",
       "Cafe.json: object 'Level 14 Area' plan: door 3 between 'Lobby' and 'Ambulance Bay' leads "
       "nowhere: the rooms share no wall"},
      {"two rooms that overlap", R"({"at": [4.75, 20.5], "name": "Yard Corridor")",
       R"({"at": [5.75, 20.5], "name": "Yard Corridor")",
       "plan: rooms 'Yard Corridor' and 'Trash Yard' overlap"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const runner::SceneAudit report = audit_of_edited("Cafe/level-14.json", c.from, c.to);
    EXPECT_NE(joined(report).find(c.expected), std::string::npos) << joined(report);
  }
}

}  // namespace

#pragma once
// The task texts a player reads at each level's start, read from the shipped scene files where the
// game takes them from: the task manager of the gameplay scene (content/scenes/Cafe.json,
// Level_N_TaskManager.Task_Descriptions) and the rescue levels' own start points
// (content/scenes/Cafe/level-11.json ... level-15.json). The content folder is $CAFE_CONTENT, or
// "content" in the working directory.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cafe_test {

std::filesystem::path shipped_content();
// The level table's rows as the scene file writes them (fields it leaves out are absent).
const nlohmann::json& shipped_level_rows();
// The ten story levels' tasks, by level index.
const std::vector<std::string>& story_tasks();
// Levels 11 to 15, the rescue levels, as their start points write their tasks.
const std::vector<std::string>& rescue_tasks();
// Every level the autoplay plays, in order: the story, then the rescue levels.
const std::vector<std::string>& all_level_tasks();

}  // namespace cafe_test

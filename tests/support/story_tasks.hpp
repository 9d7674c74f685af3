#pragma once
// The ten story levels' task texts, as a player reads them at each level's start.
#include <string>
#include <vector>

namespace cafe_test {

inline const std::vector<std::string> kStoryTasks = {
    "Go Out of Apartment.",
    "Go To Quillon Internet Cafe.",
    "Open the Cafe Door and Switch on the Lights",
    "Setting up the Cafe things. (Set Props to their Positions)",
    "Clean the Cafe Garbage",
    "Order PC. (Mouse, Keyboard, Monitor & CPU)",
    "Start Pc & Open Cafe for the Customer",
    "1 Customer Leave without Paying the Bill go and Caught the Customer.",
    "Fight with Bullies to Stop Damage your Cafe",
    "Stop the fire in your cafe using fire Extinguisher",
};

// Levels 11 to 15, the rescue levels, as their own start points write their tasks.
inline const std::vector<std::string> kRescueTasks = {
    "Find your clothes and escape the ward",
    "Get the crowbar, then deal with the washroom guard",
    "Run to the main door",
    "Get the ambulance going",
    "Beat the three guards and reach the ambulance",
};

// Every level the autoplay plays, in order: the story, then the rescue levels.
inline const std::vector<std::string> kAllLevelTasks = [] {
  std::vector<std::string> all = kStoryTasks;
  all.insert(all.end(), kRescueTasks.begin(), kRescueTasks.end());
  return all;
}();

}  // namespace cafe_test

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

}  // namespace cafe_test

#pragma once
// The sounds the game makes itself rather than ships: short, many-times-heard effects whose
// character is easy to build from noise and a few tones. Each is deterministic (a fixed seed),
// mono, at the mixer's rate.
#include <optional>
#include <string>
#include <vector>

namespace cafe_app {

// The recipe's samples, or nothing for a name that is no recipe. Recipes: "footstep",
// "coin_tick", "fire_crackle" and "engine_idle" (seamless loops), "punch", "hit", "wiper", "dead".
std::optional<std::vector<float>> synthesise_clip(const std::string& recipe, int rate);

}  // namespace cafe_app

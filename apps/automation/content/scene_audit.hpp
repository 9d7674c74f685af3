#pragma once
// `cafe-sim --audit`: checks the shipped scenes for what the loader cannot know, the references
// and tags the game's rules rely on:
//   - every object, component, material and sprite reference of the scene controllers (GamePlay,
//     MainMenuGame, PurchasingSelection and the small controllers whose steps read every
//     reference they hold) is assigned, and every list of them has elements, all assigned;
//   - every button has an onClick binding, a component on its object that listens to it in code,
//     or a TouchAxisButton on its object (an on-screen control: the touch-input layer holds its
//     axis while a finger is on it);
//   - every tag that the rules compare is carried by some object of some scene;
//   - every story level's start marker, in a run of that level, leaves the walker's body clear of
//     every solid collider and stands on a floor.
// Each scene is loaded into an engine of its own, as the game loads it, before anything plays.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "apps/automation/protocol/binding_tables.hpp"

namespace runner {

struct SceneAudit {
  std::vector<std::string> problems;  // one line each: scene, object path, what is wrong
  int scenes = 0;
  int references = 0;  // references checked
  int buttons = 0;
  int tags = 0;                         // tags the rules compare
  int spawns = 0;                       // story levels' start markers checked
  std::vector<ButtonBinding> bindings;  // every button, in hierarchy order, scene by scene
};

// Throws engine::SceneError when the content's build list cannot be read.
SceneAudit audit_scenes(const std::filesystem::path& content);

// Prints the problems (or one line saying the scenes passed). Returns 0 when there are none, 1
// otherwise.
int run_audit(const std::filesystem::path& content, std::ostream& out);

}  // namespace runner

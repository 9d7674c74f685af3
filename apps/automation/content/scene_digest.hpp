#pragma once
// `cafe-sim --digest`: what every scene of the build list builds to, so a rewrite of the content
// (templates, plans, a new layout) can be shown to change nothing a player meets. Each built
// object is one line: its path, tag, layer, own active flag, local position, turn and scale, and
// each component with its enabled flag and every field's value as the game holds it (numbers at
// the game's precision, references as paths). Where an object came from (an instance, a plan)
// is not part of it. The digest of a scene is a hash of its lines;
// tests/automation/scene-digests.txt holds the shipped scenes' digests (see docs/scenes.md,
// "Checking a rewrite").
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace runner {

// One object's line: path, tag, layer, own active flag, local transform, and each component
// with its enabled flag and every field's value (JSON text).
std::string object_line(const engine::SceneObject& o);

struct SceneDigest {
  std::string scene;
  std::vector<std::string> lines;  // one per object, in hierarchy order
  std::string hash;                // 16 hex digits over the lines
};

// Builds each scene of the content's build list (nothing runs) and digests it. Throws
// engine::SceneError when a scene does not build.
std::vector<SceneDigest> digest_scenes(const std::filesystem::path& content);

// "<scene>\t<objects>\t<hash>" per scene; with `detail`, every line of every scene after its
// scene's name, for a diff of two contents.
int print_digests(const std::filesystem::path& content, bool detail, std::ostream& out);

}  // namespace runner

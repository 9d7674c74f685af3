#pragma once
// Scene templates: an object tree written once in content/templates/<Name>.json and placed in
// scenes as instances with their own id, name, transform and field values:
//
//   {"template": "RoomDoor", "id": "Door1", "position": [2, 0, 4],
//    "set": {"DoorScript.openAngle": 90, "Leaf/BoxCollider.size": [1, 2, 0.1]}}
//
// "set" may reach into a field's value ("Animation.clips[0].name"), and "components" adds
// components to the root after the template's own.
//
// An instance expands to a copy of the template's tree before the scene is built. The copy's
// root takes the instance's id; every object under it gets "<instance id>/<its id or name>", so
// ids stay unique per instance and scenes can point at an instance's parts. References written
// inside a template are looked up in the instance first (see SceneTemplates::scoped_ids).
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

// Where an expanded object came from: the innermost instance and its template. Empty for an
// object written in the scene itself.
struct TemplateOrigin {
  std::string instance;  // the instance's id, which prefixes the ids of its parts
  std::string template_name;
  std::vector<std::string> chain;  // templates being expanded, outermost first (cycle check)
  std::string root_alias;  // "<instance>/<the root's own id>": how the template's parts name it
  bool empty() const { return instance.empty(); }
  // "instance 'Door1' of template 'RoomDoor'"
  std::string describe() const;
};

class SceneTemplates {
 public:
  // Templates are read from `folder` (content/templates), each once.
  explicit SceneTemplates(std::filesystem::path folder) : folder_(std::move(folder)) {}

  static bool is_instance(const nlohmann::json& object) {
    return object.is_object() && object.contains("template");
  }

  // Expands `use` (an object with "template") into the object tree to build. `outer` is the
  // origin of the object `use` sits in (empty at scene level). Problems name the instance and
  // the template; on a problem that leaves nothing to build, the result is null.
  nlohmann::json expand(const nlohmann::json& use, const TemplateOrigin& outer,
                        TemplateOrigin& origin, std::vector<std::string>& problems);

  // The name a part written as `written` gets in an instance whose root is named `root_name`:
  // every "{name}" in it becomes the root's name ("{name} Label" of "PlayButton" is
  // "PlayButton Label"), so parts that the game or its tests find by name keep their names.
  static std::string part_name(const std::string& written, const std::string& root_name);

  // The ids a reference text `id` may mean from inside `scope` (an instance id, possibly
  // "Outer/Inner"), innermost first, the scene-level id last.
  static std::vector<std::string> scoped_ids(const std::string& scope, const std::string& id);

  // The folder templates are found in for a scene file: <content>/templates, where <content> is
  // the folder above "scenes"; beside the file when it is not under a "scenes" folder.
  static std::filesystem::path folder_for(const std::filesystem::path& scene_file);

 private:
  const nlohmann::json* load(const std::string& name, std::string& problem);
  std::filesystem::path folder_;
  std::map<std::string, nlohmann::json> cache_;
};

}  // namespace engine

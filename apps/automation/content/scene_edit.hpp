#pragma once
// Editing scene files from a running game: which files a scene is built from (so a watcher knows
// which edits concern it), and writing one field of a built object back into the file that
// wrote it, in the canonical layout. The window's live editing and its inspector use these.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace runner {

// The files a scene is built from: the scene file, the fragments it includes and every template
// its objects instantiate (and the templates those instantiate), each once. A file that cannot
// be read is still listed (an edit that makes it readable concerns the scene); what it would
// have pulled in is not.
std::vector<std::filesystem::path> scene_files_of(const std::filesystem::path& scene_file);

// A field of a built object: the object by its path (SceneObject::path(), "Canvas/Play"), the
// component by its registered type and its place among the object's components of that type.
struct FieldAddress {
  std::string object_path;
  std::string component;
  std::size_t component_index = 0;
  std::string field;
};

// Where a field is written: the file, and the JSON object that holds the value under `key`
// (a component's "fields", or a template instance's "set").
struct FieldSource {
  std::filesystem::path file;
  std::string key;          // "fieldOfView" in "fields", or "Part/Type.field" in "set"
  std::string description;  // how a person finds it: "Camera.fieldOfView of 'Main Camera'"
  std::optional<nlohmann::json> written;  // the value the file gives, when it gives one
};

// Finds where `address` is written among `scene_file` and its includes. An object of a template
// instance is written in the instance's "set" overrides. Returns the problem when the field
// cannot be written there (the object is made at run time, several objects share its path, the
// component is not in the file, or the object lies in a template nested in another).
struct FieldLookup {
  std::optional<FieldSource> source;
  std::string problem;
};
FieldLookup find_field_source(const std::filesystem::path& scene_file, const FieldAddress& address);

// Writes `value` for the field into the file that writes it, in canonical form. The scene must
// still check out afterwards (SceneLibrary::validate_file); when it does not, the file is put
// back as it was and the scene's problems are returned. Returns the problem, or "" once written.
struct WriteResult {
  std::filesystem::path file;  // the file written
  std::string description;
  std::vector<std::string> problems;  // empty once written
  std::string before;                 // the file's text before the write (for an undo)
  bool ok() const { return problems.empty(); }
};
WriteResult write_field(const std::filesystem::path& scene_file, const FieldAddress& address,
                        const nlohmann::json& value);

// Writes an object's own place, "position", "euler" or "scale" ([x, y, z]), into the file that
// writes the object (an instance's own key for an instance's root), in canonical form, checked
// as write_field checks. Refused for an object no file writes itself: one made while the game
// runs, by a plan, or inside a template (its instance's place is what moves).
WriteResult write_place(const std::filesystem::path& scene_file, const std::string& object_path,
                        const std::string& key, const nlohmann::json& value);

// The place the file that writes the object gives it under `key` now, when it writes one (an
// edit saved a moment ago shows here before the scene reloads with it).
std::optional<nlohmann::json> written_place(const std::filesystem::path& scene_file,
                                            const std::string& object_path, const std::string& key);

// Puts `file` (one of the scene's files) back to `text`, as an undo of a write; the scene must
// check out afterwards, or the file stays as it was.
WriteResult restore_file(const std::filesystem::path& scene_file, const std::filesystem::path& file,
                         const std::string& text);

}  // namespace runner

#include "apps/automation/content/scene_edit.hpp"

#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <variant>

#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/data/scene_format.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/engine/data/scene_templates.hpp"

namespace runner {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::optional<json> read_doc(const fs::path& file) {
  std::string problem;
  std::optional<std::string> text = engine::read_content_file(file, problem);
  if (!text) return std::nullopt;
  return engine::parse_bounded_json(*text, problem);
}

// An include or template name that stays in its folder (the loader refuses the others, so they
// build nothing and need no watching).
bool stays_inside(const std::string& name) {
  const fs::path p(name);
  if (name.empty() || p.is_absolute()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

std::string text_of(const json& o, const char* key) {
  return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>()
                                                                : std::string();
}

// A scene file and the fragments it includes, parsed, with the templates they name on hand.
struct SceneParts {
  std::vector<fs::path> files;
  std::deque<json> docs;  // docs[i] is files[i]; a deque, so pointers into it stay valid
  fs::path template_folder;
  std::map<std::string, std::optional<json>> templates;

  const json* template_root(const std::string& name) {
    auto it = templates.find(name);
    if (it == templates.end()) {
      std::optional<json> doc;
      if (stays_inside(name)) doc = read_doc(template_folder / (name + ".json"));
      it = templates.emplace(name, std::move(doc)).first;
    }
    const auto& doc = it->second;
    if (!doc || !doc->is_object() || !doc->contains("object") || !(*doc)["object"].is_object())
      return nullptr;
    return &(*doc)["object"];
  }
  // The name an object is built with: its own, or for an instance without one its template's.
  std::string name_of(const json& o) {
    std::string name = text_of(o, "name");
    if (name.empty() && engine::SceneTemplates::is_instance(o))
      if (const json* root = template_root(text_of(o, "template"))) name = text_of(*root, "name");
    return name;
  }
};

std::optional<SceneParts> read_parts(const fs::path& scene_file, std::string& problem) {
  SceneParts parts;
  parts.template_folder = engine::SceneTemplates::folder_for(scene_file);
  auto doc = read_doc(scene_file);
  if (!doc || !doc->is_object()) {
    problem = scene_file.string() + " cannot be read as a scene";
    return std::nullopt;
  }
  parts.files.push_back(scene_file);
  parts.docs.push_back(std::move(*doc));
  const json includes = parts.docs.front().value("include", json::array());
  for (const auto& inc : includes) {
    if (!inc.is_string() || !stays_inside(inc.get<std::string>())) continue;
    const fs::path file = scene_file.parent_path() / inc.get<std::string>();
    auto fragment = read_doc(file);
    if (!fragment || !fragment->is_object()) continue;
    parts.files.push_back(file);
    parts.docs.push_back(std::move(*fragment));
  }
  return parts;
}

// One object written in a scene file (not a template's inside): where it is and its path in the
// built scene.
struct Written {
  json* object = nullptr;
  std::size_t part = 0;
  std::string path;
};

// Every object written in the parts with its built path. Flat "parent" links are followed like
// the loader does, so an object written at the root under "parent" gets its place's path.
std::vector<Written> written_objects(SceneParts& parts) {
  std::vector<Written> out;
  std::map<std::string, std::string> path_of_id;
  std::function<void(json&, std::size_t, const std::string&)> add = [&](json& o, std::size_t part,
                                                                        const std::string& path) {
    out.push_back({&o, part, path});
    const std::string id = text_of(o, "id").empty() ? text_of(o, "name") : text_of(o, "id");
    if (!id.empty()) path_of_id.emplace(id, path);
    if (engine::SceneTemplates::is_instance(o) || !o.contains("children") ||
        !o["children"].is_array())
      return;
    for (auto& child : o["children"])
      if (child.is_object()) add(child, part, path + "/" + parts.name_of(child));
  };
  std::vector<std::pair<json*, std::size_t>> roots;
  for (std::size_t part = 0; part < parts.docs.size(); ++part)
    if (parts.docs[part].contains("objects") && parts.docs[part]["objects"].is_array())
      for (auto& o : parts.docs[part]["objects"])
        if (o.is_object()) roots.push_back({&o, part});
  // A root may name a parent written after it: place roots until no more can be placed.
  for (bool placed = true; placed && !roots.empty();) {
    placed = false;
    for (auto it = roots.begin(); it != roots.end();) {
      const std::string parent = text_of(*it->first, "parent");
      auto found = path_of_id.find(parent);
      if (!parent.empty() && found == path_of_id.end()) {
        ++it;
        continue;
      }
      const std::string name = parts.name_of(*it->first);
      add(*it->first, it->second, parent.empty() ? name : found->second + "/" + name);
      it = roots.erase(it);
      placed = true;
    }
  }
  return out;
}

json* nth_component(json& o, const std::string& type, std::size_t index) {
  if (!o.contains("components") || !o["components"].is_array()) return nullptr;
  for (auto& c : o["components"])
    if (text_of(c, "type") == type && index-- == 0) return &c;
  return nullptr;
}

// Where a field is written, with the JSON object that holds it, ready to be changed.
struct Located {
  FieldSource source;
  std::size_t part = 0;
  json* holder = nullptr;  // the component's "fields" or the instance's "set" (made when missing)
};

// A field of a component written in parts.files[part] itself, in its "fields" (made when missing).
Located in_own_fields(json& component, SceneParts& parts, std::size_t part, const FieldAddress& a) {
  if (!component.contains("fields") || !component["fields"].is_object())
    component["fields"] = json::object();
  Located l;
  l.part = part;
  l.holder = &component["fields"];
  l.source.file = parts.files[part];
  l.source.key = a.field;
  l.source.description = a.component + "." + a.field + " of '" + a.object_path + "'";
  if (l.holder->contains(a.field)) l.source.written = (*l.holder)[a.field];
  return l;
}

std::variant<Located, std::string> locate(SceneParts& parts, const FieldAddress& a) {
  const std::vector<Written> objects = written_objects(parts);
  const Written* exact = nullptr;
  const Written* instance = nullptr;
  int exact_count = 0, instance_count = 0;
  for (const Written& w : objects) {
    const bool is_instance = engine::SceneTemplates::is_instance(*w.object);
    if (!is_instance && w.path == a.object_path) {
      exact = &w;
      ++exact_count;
    } else if (is_instance &&
               (a.object_path == w.path || a.object_path.starts_with(w.path + "/"))) {
      if (instance && instance->path.size() > w.path.size()) continue;
      if (instance && instance->path.size() == w.path.size()) {
        ++instance_count;
        continue;
      }
      instance = &w;
      instance_count = 1;
    }
  }
  const std::string quoted = "'" + a.object_path + "'";
  if (exact_count > 1 || (!exact && instance_count > 1))
    return "several objects of the scene files have the path " + quoted +
           "; give them ids or names of their own";
  if (exact) {
    json* c = nth_component(*exact->object, a.component, a.component_index);
    if (!c)
      return quoted + " has no " + a.component + " written in " + parts.files[exact->part].string();
    return in_own_fields(*c, parts, exact->part, a);
  }
  if (!instance)
    return quoted + " is not written in the scene files (the game made it while it ran)";

  // A part of a template instance: its value goes into the instance's "set".
  json& use = *instance->object;
  const std::string template_name = text_of(use, "template");
  const std::string part_path = a.object_path.size() > instance->path.size()
                                    ? a.object_path.substr(instance->path.size() + 1)
                                    : "";
  const std::string origin =
      "instance '" + instance->path + "' of template '" + template_name + "'";
  const json* at = parts.template_root(template_name);
  if (!at) return "the template '" + template_name + "' of " + origin + " cannot be read";
  const std::string root_name = parts.name_of(use);
  std::string written_path;  // the part's path as the template writes it ("{name} Label")
  for (std::size_t start = 0; start < part_path.size();) {
    const std::size_t slash = part_path.find('/', start);
    const std::string name =
        part_path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const json* next = nullptr;
    if (at->contains("children") && (*at)["children"].is_array())
      for (const auto& child : (*at)["children"]) {
        // The name the part is built with: the instance's "names" for it, else the template's.
        const std::string path =
            (written_path.empty() ? "" : written_path + "/") + parts.name_of(child);
        std::string built = engine::SceneTemplates::part_name(parts.name_of(child), root_name);
        if (use.contains("names") && use["names"].is_object())
          for (const std::string& key : {path, engine::SceneTemplates::part_name(path, root_name)})
            if (use["names"].contains(key) && use["names"][key].is_string())
              built = engine::SceneTemplates::part_name(use["names"][key], root_name);
        if (built == name) {
          next = &child;
          written_path = path;
          break;
        }
      }
    if (!next) return "the template '" + template_name + "' has no part '" + part_path + "'";
    if (engine::SceneTemplates::is_instance(*next))
      return quoted + " lies in a template placed inside template '" + template_name +
             "'; edit that template's file (content/templates) instead";
    at = next;
    start = slash == std::string::npos ? part_path.size() : slash + 1;
  }
  // "set" reaches the first component of a type on a part.
  const json* first = nullptr;
  std::size_t in_template = 0;
  if (at->contains("components") && (*at)["components"].is_array())
    for (const auto& c : (*at)["components"])
      if (text_of(c, "type") == a.component && in_template++ == 0) first = &c;
  // A component the instance adds to the root is written in the instance itself.
  if (part_path.empty() && a.component_index >= in_template)
    if (json* added = nth_component(use, a.component, a.component_index - in_template))
      return in_own_fields(*added, parts, instance->part, a);
  if (!first) return quoted + " has no " + a.component + " in template '" + template_name + "'";
  if (a.component_index > 0)
    return "an instance sets only the first " + a.component + " of a part; " + quoted + "'s " +
           std::to_string(a.component_index + 1) + ". is the template's own";
  if (!use.contains("set") || !use["set"].is_object()) use["set"] = json::object();
  Located l;
  l.part = instance->part;
  l.holder = &use["set"];
  l.source.file = parts.files[instance->part];
  // Written as the template names the part, unless the instance already sets the field under
  // the name the part is built with: then that key is replaced, never doubled.
  const std::string field_key = a.component + "." + a.field;
  const std::string built_key = (part_path.empty() ? "" : part_path + "/") + field_key;
  l.source.key = (written_path.empty() ? "" : written_path + "/") + field_key;
  if (use["set"].contains(built_key)) l.source.key = built_key;
  l.source.description = "set \"" + l.source.key + "\" of " + origin;
  if (l.holder->contains(l.source.key)) {
    l.source.written = (*l.holder)[l.source.key];
  } else if (first->contains("fields") && (*first)["fields"].is_object() &&
             (*first)["fields"].contains(a.field)) {
    l.source.written = (*first)["fields"][a.field];
  }
  return l;
}

std::optional<std::string> read_text(const fs::path& file) {
  std::string problem;
  return engine::read_content_file(file, problem);
}

// Written beside the file and renamed over it, so a reader never sees half a file.
bool replace_file(const fs::path& file, const std::string& text) {
  const fs::path temporary = file.string() + ".editing";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::error_code ec;
      fs::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

}  // namespace

std::vector<fs::path> scene_files_of(const fs::path& scene_file) {
  std::string unused;
  std::vector<fs::path> files{scene_file};
  auto parts = read_parts(scene_file, unused);
  if (!parts) return files;
  const json includes = parts->docs.front().value("include", json::array());
  for (const auto& inc : includes)
    if (inc.is_string() && stays_inside(inc.get<std::string>()))
      files.push_back(scene_file.parent_path() / inc.get<std::string>());
  // Every "template" named anywhere in the parts and, in turn, in those templates.
  std::set<std::string> seen;
  std::vector<const json*> pending;
  for (const auto& doc : parts->docs) pending.push_back(&doc);
  while (!pending.empty()) {
    const json* at = pending.back();
    pending.pop_back();
    if (at->is_object() && engine::SceneTemplates::is_instance(*at)) {
      const std::string name = text_of(*at, "template");
      if (stays_inside(name) && seen.insert(name).second) {
        files.push_back(parts->template_folder / (name + ".json"));
        if (const json* root = parts->template_root(name)) pending.push_back(root);
      }
    }
    if (at->is_structured())
      for (const auto& v : *at) pending.push_back(&v);
  }
  return files;
}

FieldLookup find_field_source(const fs::path& scene_file, const FieldAddress& address) {
  FieldLookup out;
  auto parts = read_parts(scene_file, out.problem);
  if (!parts) return out;
  auto found = locate(*parts, address);
  if (auto* problem = std::get_if<std::string>(&found)) {
    out.problem = *problem;
    return out;
  }
  out.source = std::get<Located>(found).source;
  return out;
}

namespace {

// Writes `doc` as `file` in canonical form; the scene must check out, else `before` goes back.
WriteResult checked_write(const fs::path& scene_file, const fs::path& file, const std::string& text,
                          const std::string& before, const std::string& description) {
  WriteResult result{file, description, {}, before};
  if (!replace_file(file, text))
    return {file, description, {file.string() + " cannot be written"}, before};
  result.problems = engine::SceneLibrary::validate_file(scene_file);
  if (!result.problems.empty() && !replace_file(file, before))
    result.problems.push_back(file.string() + " could not be put back as it was");
  return result;
}

}  // namespace

WriteResult write_place(const fs::path& scene_file, const std::string& object_path,
                        const std::string& key, const json& value) {
  if (key != "position" && key != "euler" && key != "scale")
    return {{}, {}, {"an object's place is its position, euler or scale, not '" + key + "'"}, {}};
  std::string problem;
  auto parts = read_parts(scene_file, problem);
  if (!parts) return {{}, {}, {problem}, {}};
  const Written* found = nullptr;
  int count = 0;
  for (const Written& w : written_objects(*parts))
    if (w.path == object_path) {
      found = &w;
      ++count;
    }
  const std::string quoted = "'" + object_path + "'";
  if (count > 1)
    return {{}, {}, {"several objects of the scene files have the path " + quoted}, {}};
  if (!found)
    return {{},
            {},
            {quoted + " is written in no scene file (made while the game runs, by a " +
             "plan or inside a template): move what writes it"},
            {}};
  const fs::path file = parts->files[found->part];
  const std::optional<std::string> before = read_text(file);
  if (!before) return {file, {}, {file.string() + " cannot be read"}, {}};
  (*found->object)[key] = value;
  return checked_write(scene_file, file, engine::canonical_scene_text(parts->docs[found->part]),
                       *before, key + " of " + quoted);
}

std::optional<json> written_place(const fs::path& scene_file, const std::string& object_path,
                                  const std::string& key) {
  std::string problem;
  auto parts = read_parts(scene_file, problem);
  if (!parts) return std::nullopt;
  for (const Written& w : written_objects(*parts))
    if (w.path == object_path && w.object->contains(key)) return (*w.object)[key];
  return std::nullopt;
}

WriteResult restore_file(const fs::path& scene_file, const fs::path& file,
                         const std::string& text) {
  const std::optional<std::string> before = read_text(file);
  if (!before) return {file, {}, {file.string() + " cannot be read"}, {}};
  return checked_write(scene_file, file, text, *before, file.filename().string());
}

WriteResult write_field(const fs::path& scene_file, const FieldAddress& address,
                        const json& value) {
  WriteResult result;
  std::string problem;
  auto parts = read_parts(scene_file, problem);
  if (!parts) return {{}, {}, {problem}, {}};
  auto found = locate(*parts, address);
  if (auto* p = std::get_if<std::string>(&found)) return {{}, {}, {*p}, {}};
  Located& at = std::get<Located>(found);
  result.file = at.source.file;
  result.description = at.source.description;
  const std::optional<std::string> before = read_text(result.file);
  if (!before)
    return {result.file, result.description, {result.file.string() + " cannot be read"}, {}};
  result.before = *before;
  (*at.holder)[at.source.key] = value;
  if (!replace_file(result.file, engine::canonical_scene_text(parts->docs[at.part])))
    return {
        result.file, result.description, {result.file.string() + " cannot be written"}, *before};
  // The edit must leave a scene the game can load; otherwise the file goes back as it was.
  result.problems = engine::SceneLibrary::validate_file(scene_file);
  if (!result.problems.empty() && !replace_file(result.file, *before))
    result.problems.push_back(result.file.string() + " could not be put back as it was");
  return result;
}

}  // namespace runner

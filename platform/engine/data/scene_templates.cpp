#include "platform/engine/data/scene_templates.hpp"

#include <cctype>
#include <functional>
#include <map>

#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/data/template_params.hpp"

namespace engine {

using nlohmann::json;

namespace {

// Keys an instance may carry besides "template": the root's own keys it replaces, and "set".
constexpr const char* kInstanceKeys[] = {"template", "id",     "name",     "tag",       "layer",
                                         "active",   "parent", "position", "euler",     "scale",
                                         "params",   "names",  "set",      "components"};
constexpr std::size_t kMaxDepth = 8;  // templates inside templates

// A template name is a file name under the templates folder, never a path out of it.
bool plain_name(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' '))
      return false;
  return true;
}

std::string own_id(const json& o) {
  if (o.contains("id") && o["id"].is_string()) return o["id"].get<std::string>();
  if (o.contains("name") && o["name"].is_string()) return o["name"].get<std::string>();
  return {};
}

// Gives every object below the root the id "<prefix>/<its id or name>".
void prefix_ids(json& o, const std::string& prefix) {
  if (!o.contains("children") || !o["children"].is_array()) return;
  for (auto& child : o["children"]) {
    if (!child.is_object()) continue;
    const std::string id = own_id(child);
    if (!id.empty()) child["id"] = prefix + "/" + id;
    prefix_ids(child, prefix);
  }
}

// The first element of o[list] that is a JSON object whose `key` is the text `value`.
json* first_with(json& o, const char* list, const char* key, const std::string& value) {
  if (!o.contains(list) || !o[list].is_array()) return nullptr;
  for (auto& e : o[list])
    if (e.is_object() && e.contains(key) && e[key].is_string() &&
        e[key].get_ref<const std::string&>() == value)
      return &e;
  return nullptr;
}

// Names every part below the root as built in an instance named `root_name` ("{name}" in a
// part's name is the instance's name), and gives the parts without a layer of their own the
// instance's layer when it sets one, so a button placed on the interface layer is wholly there.
void name_parts(json& o, const std::string& root_name, const json* layer) {
  if (!o.contains("children") || !o["children"].is_array()) return;
  for (auto& child : o["children"]) {
    if (!child.is_object()) continue;
    if (child.contains("name") && child["name"].is_string())
      child["name"] = SceneTemplates::part_name(child["name"].get<std::string>(), root_name);
    if (layer && !child.contains("layer")) child["layer"] = *layer;
    if (!SceneTemplates::is_instance(child)) name_parts(child, root_name, layer);
  }
}

// A "{...}" in a part's name other than "{name}" is a placeholder the loader does not know (a
// misspelt "{nmae}"): a problem, not a name.
void check_placeholders(const json& o, const std::string& where,
                        std::vector<std::string>& problems) {
  if (!o.contains("children") || !o["children"].is_array()) return;
  for (const auto& child : o["children"]) {
    if (!child.is_object()) continue;
    if (child.contains("name") && child["name"].is_string()) {
      const std::string written = child["name"].get<std::string>();
      if (SceneTemplates::part_name(written, "").find_first_of("{}") != std::string::npos)
        problems.push_back(where + ": part '" + written +
                           "': the only placeholder a part's name may hold is {name}");
    }
    if (!SceneTemplates::is_instance(child)) check_placeholders(child, where, problems);
  }
}

// Follows "[2].name" (list elements and record fields) from `at`; null when the template does not
// write that far, and `why` says where it stopped.
json* follow(json* at, const std::string& path, std::string& why) {
  for (std::size_t i = 0; i < path.size();) {
    if (path[i] == '[') {
      const std::size_t close = path.find(']', i);
      const std::string digits = path.substr(i + 1, close == std::string::npos ? 0 : close - i - 1);
      if (close == std::string::npos || digits.empty() || digits.size() > 6 ||
          digits.find_first_not_of("0123456789") != std::string::npos) {
        why = "write a list element as [number]";
        return nullptr;
      }
      const std::size_t index = std::stoul(digits);
      if (!at->is_array() || index >= at->size()) {
        why = "the template writes no element " + path.substr(0, close + 1);
        return nullptr;
      }
      at = &(*at)[index];
      i = close + 1;
    } else if (path[i] == '.') {
      const std::size_t end = path.find_first_of(".[", i + 1);
      const std::string key = path.substr(i + 1, end == std::string::npos ? end : end - i - 1);
      if (key.empty() || !at->is_object()) {
        why = "write a record's field as .field";
        return nullptr;
      }
      at = &(*at)[key];
      i = end == std::string::npos ? path.size() : end;
    } else {
      why = "write a list element as [number] and a record's field as .field";
      return nullptr;
    }
  }
  return at;
}

// The object at `path` ("" for the root, "Frame/Leaf" below it), by names of children: a part's
// name as the template writes it ("{name} Label") or as the instance `root_name` builds it. A
// path that reaches a template instance inside the template stops there: `rest` is what is left
// of the path below it ("" for its root).
json* find_part(json& root, const std::string& path, const std::string& root_name,
                const std::function<std::vector<std::string>(const json&)>& names_of,
                std::string& rest) {
  json* at = &root;
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string name =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    json* next = nullptr;
    if (at->contains("children") && (*at)["children"].is_array())
      for (auto& child : (*at)["children"]) {
        if (!child.is_object()) continue;
        for (const std::string& written : names_of(child))
          if (written == name || SceneTemplates::part_name(written, root_name) == name)
            next = &child;
        if (next) break;
      }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
    if (SceneTemplates::is_instance(*at)) {
      rest = path.substr(start);
      return at;
    }
  }
  return at;
}

}  // namespace

std::string TemplateOrigin::describe() const {
  return "instance '" + instance + "' of template '" + template_name + "'";
}

std::string SceneTemplates::part_name(const std::string& written, const std::string& root_name) {
  static const std::string kPlaceholder = "{name}";
  std::string name = written;
  for (std::size_t at = name.find(kPlaceholder); at != std::string::npos;
       at = name.find(kPlaceholder, at + root_name.size()))
    name.replace(at, kPlaceholder.size(), root_name);
  return name;
}

std::vector<std::string> SceneTemplates::scoped_ids(const std::string& scope,
                                                    const std::string& id) {
  std::vector<std::string> ids;
  for (std::string s = scope; !s.empty();) {
    ids.push_back(s + "/" + id);
    const std::size_t slash = s.rfind('/');
    s = slash == std::string::npos ? std::string() : s.substr(0, slash);
  }
  ids.push_back(id);
  return ids;
}

std::filesystem::path SceneTemplates::folder_for(const std::filesystem::path& scene_file) {
  for (auto dir = scene_file.parent_path(); !dir.empty() && dir != dir.parent_path();
       dir = dir.parent_path())
    if (dir.filename() == "scenes") return dir.parent_path() / "templates";
  return scene_file.parent_path() / "templates";
}

const json* SceneTemplates::load(const std::string& name, std::string& problem) {
  auto it = cache_.find(name);
  if (it != cache_.end()) return &it->second;
  const auto file = folder_ / (name + ".json");
  // Read within the same bounds as scene files (size, nesting, regular files only).
  std::string why;
  std::optional<std::string> text = read_content_file(file, why);
  std::optional<json> parsed;
  if (text) parsed = parse_bounded_json(*text, why);
  if (!parsed) {
    problem = file.string() + ": " + why;
    return nullptr;
  }
  json doc = std::move(*parsed);
  if (!doc.is_object() || !doc.contains("object") || !doc["object"].is_object()) {
    problem = file.string() + " must be a JSON object with one \"object\" (the template's root)";
    return nullptr;
  }
  for (auto& [k, v] : doc.items())
    if (k != "object" && k != "name" && k != "params") {
      problem = file.string() + ": unknown key '" + k + "'";
      return nullptr;
    }
  if (doc.contains("params")) {
    if (!doc["params"].is_object()) {
      problem = file.string() + ": \"params\" must map each parameter's name to its default";
      return nullptr;
    }
    for (auto& [k, v] : doc["params"].items())
      if (k == "name" || k.empty() || v.is_null()) {
        problem = file.string() + ": parameter '" + k + "' " +
                  (k == "name" ? "is the instance's name ({name}); call it otherwise"
                               : "needs a name and a default");
        return nullptr;
      }
  }
  if (doc["object"].contains("template")) {
    problem =
        file.string() + ": the root of a template cannot itself be an instance; nest it as a child";
    return nullptr;
  }
  return &cache_.emplace(name, std::move(doc)).first->second;
}

json SceneTemplates::expand(const json& use, const TemplateOrigin& outer, TemplateOrigin& origin,
                            std::vector<std::string>& problems) {
  const std::string id = own_id(use);
  const std::string label = "instance '" + (id.empty() ? std::string("?") : id) + "'";
  if (!use["template"].is_string()) {
    problems.push_back(label + ": \"template\" must be a template's name");
    return nullptr;
  }
  const std::string name = use["template"].get<std::string>();
  origin = TemplateOrigin{id, name, outer.chain, {}};
  const std::string where = origin.describe();
  if (id.empty()) {
    problems.push_back("an instance of template '" + name + "' needs an \"id\" or a \"name\"");
    return nullptr;
  }
  if (!plain_name(name)) {
    problems.push_back(where + ": a template name is letters, digits, spaces, '_' and '-'");
    return nullptr;
  }
  for (auto& t : outer.chain)
    if (t == name) {
      problems.push_back(where + ": template '" + name + "' contains itself");
      return nullptr;
    }
  if (outer.chain.size() >= kMaxDepth) {
    problems.push_back(where + ": templates nest more than " + std::to_string(kMaxDepth) + " deep");
    return nullptr;
  }
  origin.chain.push_back(name);
  std::string problem;
  const json* templ = load(name, problem);
  if (!templ) {
    problems.push_back(where + ": " + problem);
    return nullptr;
  }
  for (auto& [k, v] : use.items()) {
    bool known = false;
    for (auto* key : kInstanceKeys) known |= k == key;
    if (!known)
      problems.push_back(where + ": unknown key '" + k + "' (an instance takes " +
                         "id, name, tag, layer, active, parent, position, euler, scale, params, " +
                         "names, set and components)");
  }

  json tree = (*templ)["object"];
  // Parameters first: "set" and the instance's own keys then apply to the tree they made.
  const json declared = templ->contains("params") ? (*templ)["params"] : json::object();
  if (!declared.empty() || use.contains("params")) {
    const json values = resolve_params(declared, use.contains("params") ? &use["params"] : nullptr,
                                       where, problems);
    substitute_params(tree, values, where, problems);
  }
  origin.root_alias = id + "/" + own_id(tree);
  for (const char* key : {"name", "tag", "layer", "active", "parent", "position", "euler", "scale"})
    if (use.contains(key)) tree[key] = use[key];
  const std::string root_name =
      tree.contains("name") && tree["name"].is_string() ? tree["name"].get<std::string>() : id;
  check_placeholders(tree, where, problems);

  // "components": more components for the root, after the template's own (a door's lock).
  if (use.contains("components")) {
    if (!use["components"].is_array())
      problems.push_back(where + ": \"components\" must be a list of components");
    else if (tree.contains("components") && !tree["components"].is_array())
      problems.push_back(where + ": the template's \"components\" is not a list");
    else
      for (const auto& c : use["components"]) tree["components"].push_back(c);
  }

  // The names a part answers to in "names" and "set": its name (an instance inside the
  // template without one is named as its template) and, once renamed, the template's name too.
  std::map<const json*, std::string> template_names;
  const std::function<std::vector<std::string>(const json&)> names_of =
      [&](const json& o) -> std::vector<std::string> {
    std::vector<std::string> names;
    if (o.contains("name") && o["name"].is_string()) {
      names.push_back(o["name"].get<std::string>());
    } else if (is_instance(o) && o["template"].is_string() && plain_name(o["template"])) {
      std::string ignored;
      const json* inner = load(o["template"].get<std::string>(), ignored);
      if (inner && (*inner)["object"].contains("name") && (*inner)["object"]["name"].is_string())
        names.push_back((*inner)["object"]["name"].get<std::string>());
    }
    if (auto it = template_names.find(&o); it != template_names.end()) names.push_back(it->second);
    return names;
  };

  // "names": {"part path": "its name here"}: parts named for this instance (a pop-up whose
  // question the game finds as "HealthQuestion"), their ids following.
  if (use.contains("names")) {
    if (!use["names"].is_object())
      problems.push_back(where + ": \"names\" must map part paths to names");
    else
      for (auto& [path, value] : use["names"].items()) {
        std::string rest;
        json* part = path.empty() ? nullptr : find_part(tree, path, root_name, names_of, rest);
        const std::string label = where + " names '" + path + "'";
        if (!part || part == &tree || !rest.empty()) {
          problems.push_back(label + ": the template has no part '" + path + "'" +
                             (rest.empty() ? "" : " of its own (it lies in a template inside)"));
          continue;
        }
        if (!value.is_string() || value.get_ref<const std::string&>().empty() ||
            value.get_ref<const std::string&>().find('/') != std::string::npos) {
          problems.push_back(label + ": a part's name is a text without '/'");
          continue;
        }
        const std::vector<std::string> before = names_of(*part);
        if (!before.empty() && !template_names.count(part)) template_names[part] = before.front();
        (*part)["name"] = value;
      }
  }

  // "set": {"[part path/]Type.field[element]": value}: field values of the copy's components.
  if (use.contains("set")) {
    if (!use["set"].is_object())
      problems.push_back(where + ": \"set\" must map \"[part/]Type.field\" to values");
    else {
      // One field set twice, under the part's written and its built name, would leave which
      // value wins to the order of the keys.
      std::map<std::pair<const json*, std::string>, std::string> set_by;
      for (auto& [key, value] : use["set"].items()) {
        // Part names hold no '/', so the last one ends the path; the type ends at the next '.'.
        const std::size_t slash = key.rfind('/');
        const std::size_t dot = key.find('.', slash == std::string::npos ? 0 : slash + 1);
        if (dot == std::string::npos || dot + 1 == key.size()) {
          problems.push_back(where + " set '" + key +
                             "': write \"Type.field\" or \"Part/Type.field\"");
          continue;
        }
        const std::string part = slash == std::string::npos ? std::string() : key.substr(0, slash);
        const std::string type = key.substr(slash == std::string::npos ? 0 : slash + 1,
                                            dot - (slash == std::string::npos ? 0 : slash + 1));
        std::string rest;
        json* target = find_part(tree, part, root_name, names_of, rest);
        if (!target) {
          problems.push_back(where + " set '" + key + "': the template has no part '" + part + "'");
          continue;
        }
        if (target != &tree && SceneTemplates::is_instance(*target)) {
          // A part of a template inside this one: the value joins that instance's own "set",
          // where the inner template checks it ("{name}" there is the inner instance's name).
          json& inner = (*target)["set"];
          if (inner.is_null()) inner = json::object();
          if (!inner.is_object()) {
            problems.push_back(where + " set '" + key + "': the template's \"set\" of '" + part +
                               "' is not an object");
            continue;
          }
          inner[(rest.empty() ? "" : rest + "/") + key.substr(slash + 1)] = value;
          continue;
        }
        json* component = first_with(*target, "components", "type", type);
        if (!component) {
          problems.push_back(where + " set '" + key + "': '" +
                             (part.empty() ? tree.value("name", id) : part) + "' has no " + type);
          continue;
        }
        if (component->contains("fields") && !(*component)["fields"].is_object()) {
          problems.push_back(where + " set '" + key + "': the template's " + type +
                             " \"fields\" is not an object");
          continue;
        }
        auto [earlier, first_time] = set_by.try_emplace({component, key.substr(dot + 1)}, key);
        if (!first_time) {
          problems.push_back(where + " set '" + key + "': the same field as '" + earlier->second +
                             "'");
          continue;
        }
        // The field's name, then perhaps a way into its value: "clips[0].name".
        const std::string field_path = key.substr(dot + 1);
        const std::size_t into = field_path.find_first_of(".[");
        const std::string field = field_path.substr(0, into);
        json& fields = (*component)["fields"];
        if (into == std::string::npos) {
          fields[field] = value;
          continue;
        }
        std::string why = "the template writes no " + field + " to change";
        json* at =
            fields.contains(field) ? follow(&fields[field], field_path.substr(into), why) : nullptr;
        if (!at) {
          problems.push_back(where + " set '" + key + "': " + why);
          continue;
        }
        *at = value;
      }
    }
  }
  name_parts(tree, root_name, use.contains("layer") ? &use["layer"] : nullptr);
  prefix_ids(tree, id);
  tree["id"] = id;
  return tree;
}

}  // namespace engine

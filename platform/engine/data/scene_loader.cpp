/*
 * Turns parsed scene JSON into objects inside an Engine, and keeps scene documents and fragments
 * so later builds need not read them again. SceneLibrary picks a scene from its build list, hands
 * its document to build_scene_document, and throws SceneError if any problem comes back. A Builder
 * lives for one build and works in passes: gather includes, read assets, create objects, link
 * parents, attach components, decode fields, then check models, clips and calls. The passes share
 * lookup tables and raw pointers into the JSON, so those documents must stay in place until the
 * build ends. Problems are collected rather than thrown one by one, so an author sees many at
 * once, and an engine that received a failed build may be left partly filled.
 */
#include "platform/engine/data/scene_loader.hpp"

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_map>

#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/data/room_plan.hpp"
#include "platform/engine/data/scene_templates.hpp"
#include "platform/engine/data/sprite_style.hpp"
#include "platform/engine/models/model_library.hpp"

namespace engine {

using nlohmann::json;

namespace {

// Puts a newline between entries and none after the last, so one problem gives exactly one line
// and an empty list gives "".
std::string join(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (std::size_t i = 0; i < lines.size(); ++i) out << (i ? "\n" : "") << lines[i];
  return out.str();
}

// Reads and parses one content file within the content bounds; every problem names the file.
json read_json(const std::filesystem::path& file, std::vector<std::string>& problems) {
  std::string problem;
  std::optional<std::string> text = read_content_file(file, problem);
  std::optional<json> doc;
  // Parsing runs only when the text was read, so `problem` still holds the read failure when there
  // is no text.
  if (text) doc = parse_bounded_json(*text, problem);
  if (!doc) {
    problems.push_back(file.string() + ": " + problem);
    // Callers must test `problems`, not the returned value: a file whose whole content is the word
    // null also parses to JSON null, without any problem.
    return nullptr;
  }
  return std::move(*doc);
}

// An include names a file inside the scene file's folder: a relative path without "..", and no
// link that leads out of the folder. Returns the problem, or "" when the path may be read.
std::string include_problem(const std::filesystem::path& folder, const std::string& name) {
  return path_inside_problem(folder, name, false, {}, "the scene's folder");
}

// The state of one build. It keeps only references to the engine and the file name, so both must
// outlive it, and it is not meant to be run twice because its tables are never cleared.
struct Builder {
  Builder(Engine& e, const std::string& f) : engine(e), file(f) {}
  Engine& engine;
  const std::string& file;
  std::vector<std::string> problems;
  // Where references look up objects: by written id, by name for objects without an id, and by a
  // template root's alias. create() fills it, and it is complete only once every part's objects
  // exist.
  std::unordered_map<std::string, SceneObject*> by_id;
  std::unordered_map<std::string, int> default_id_count;  // names used as ids, to find ambiguity
  std::map<std::string, std::shared_ptr<Material>> materials;
  std::map<std::string, std::shared_ptr<Sprite>> sprites;
  // Each created object with the JSON it came from, a parent before its nested children. Later
  // passes walk this list instead of the documents, so expanded templates and plan rooms are
  // covered too.
  std::vector<std::pair<const json*, SceneObject*>> created;
  // Parents given by id on top-level objects. They wait until all objects exist, so an object may
  // name a parent written further down or in another fragment.
  std::vector<std::pair<SceneObject*, std::string>> flat_parents;

  // Returns void, which is what lets the void methods here write `return problem(...)` to report
  // and stop in one statement.
  void problem(const std::string& where, const std::string& what) {
    problems.push_back(file + ": " + where + ": " + what);
  }

  // Prefers the id over the name, and uses the fallback (a place such as "object 3") when neither
  // is a string. The template origin is found by the address of `o`, so passing a copy of the JSON
  // would lose it.
  std::string describe_object(const json& o, const std::string& fallback) {
    std::string label = fallback;
    if (o.contains("id") && o["id"].is_string())
      label = "object '" + o["id"].get<std::string>() + "'";
    else if (o.contains("name") && o["name"].is_string())
      label = "object '" + o["name"].get<std::string>() + "'";
    auto it = origin_of.find(&o);
    if (it != origin_of.end()) label += " (" + it->second.describe() + ")";
    return label;
  }

  // Template instances are expanded into copies kept here (the builder points into them); each
  // copied object remembers the instance it belongs to, for messages and scoped references.
  std::unique_ptr<SceneTemplates> templates;
  // A deque because push_back leaves references to its existing elements valid. create() holds
  // such references while it recurses and appends more trees; a vector could move them and break
  // origin_of, plans_of and created.
  std::deque<json> expanded;
  std::unordered_map<const json*, TemplateOrigin> origin_of;
  std::unordered_map<const SceneObject*, std::string>
      scope_of;  // the instance id references start from

  // Stops at nested template instances: they are expanded later into trees of their own, which are
  // then marked with their own origin.
  void mark_origin(const json& o, const TemplateOrigin& origin) {
    if (!o.is_object()) return;
    origin_of[&o] = origin;
    if (o.contains("children") && o["children"].is_array())
      for (auto& child : o["children"])
        if (!SceneTemplates::is_instance(child)) mark_origin(child, origin);
  }

  // Runs once per part, the scene first and then its fragments in include order. A material or
  // sprite with a wrong property is reported but still registered, so references to it do not
  // raise a second, misleading problem.
  void assets(const json& doc) {
    for (auto& m : doc.value("materials", json::array())) {
      if (!m.is_object() || !m.contains("id") || !m["id"].is_string()) {
        problem("materials", "each material needs an \"id\"");
        continue;
      }
      auto mat = std::make_shared<Material>();
      mat->name = m["id"].get<std::string>();
      if (m.contains("color") && !decode_color(m["color"], mat->color))
        problem("material '" + mat->name + "'", "colour must be [r, g, b, a] or \"#rrggbbaa\"");
      // Bound to a local: iterating items() of a temporary would outlive it.
      if (m.contains("texture") && !m["texture"].is_string())
        problem("material '" + mat->name + "'", "\"texture\" must be a texture's name");
      else
        mat->texture = m.value("texture", std::string());
      // Zero is refused as well as negative numbers; a missing "tiling" means 1.
      if (m.contains("tiling") && (!m["tiling"].is_number() || m["tiling"].get<float>() <= 0))
        problem("material '" + mat->name + "'", "\"tiling\" must be a number above 0");
      else
        mat->tiling = m.value("tiling", 1.0f);
      const json floats = m.value("floats", json::object());
      for (auto& [k, v] : floats.items()) {
        if (!v.is_number())
          problem("material '" + mat->name + "'", "float property '" + k + "' must be a number");
        else
          mat->floats[k] = v.get<float>();
      }
      // A later material with the same id replaces the earlier one, also across parts, since they
      // all fill one table. Sprites behave the same way.
      materials[mat->name] = mat;
    }
    for (auto& s : doc.value("sprites", json::array())) {
      if (!s.is_object() || !s.contains("id") || !s["id"].is_string()) {
        problem("sprites", "each sprite needs an \"id\"");
        continue;
      }
      auto sp = std::make_shared<Sprite>();
      sp->name = s["id"].get<std::string>();
      if (s.contains("color") && !decode_color(s["color"], sp->color))
        problem("sprite '" + sp->name + "'", "colour must be [r, g, b, a] or \"#rrggbbaa\"");
      std::vector<std::string> style_problems;
      read_sprite_style(s, content_folder_of(file), *sp, style_problems);
      for (auto& p : style_problems) problems.push_back(file + ": " + p);
      sprites[sp->name] = sp;
    }
    if (doc.contains("documents")) {
      std::vector<std::string> document_problems;
      read_scene_documents(doc["documents"], content_folder_of(file), document_problems);
      for (auto& p : document_problems) problems.push_back(file + ": " + p);
    }
    // Looked up among the materials read so far. The scene's own part comes first, so its skybox
    // has to name a material written in the scene file itself, not one that an include brings. An
    // explicit null counts as no skybox.
    if (doc.contains("skybox") && !doc["skybox"].is_null()) {
      if (!doc["skybox"].is_string() || !materials.count(doc["skybox"].get<std::string>()))
        problem("skybox", "must name one of the scene's materials");
      else
        skybox_material() = materials[doc["skybox"].get<std::string>()];
    }
  }

  // The keys a plain object may have. "dress" is not among them: at top level it is handled before
  // this check, and on a nested object it is reported as an unknown key.
  static constexpr const char* kObjectKeys[] = {"id",     "name",   "tag",        "layer",
                                                "active", "parent", "position",   "euler",
                                                "scale",  "plan",   "components", "children"};

  // What each object's plan built, by the object's id, for the dressing that follows its rooms.
  std::unordered_map<std::string, const json*> plans_of;

  // Creates one object and, depth first, what lies below it. A null `parent` means top level;
  // `where` names the place in the file for messages when the object has no usable id or name. A
  // wrong optional key is reported and skipped, so the rest of the object is still checked, while
  // a missing name ends the object and its children.
  void create(const json& written, SceneObject* parent, const std::string& where) {
    if (!written.is_object()) return problem(where, "an object must be a JSON object");
    if (written.contains("dress") && !parent) {
      const std::string target =
          written["dress"].is_string() ? written["dress"].get<std::string>() : "";
      // A plan is registered as its object is created, so only plans earlier in the build order
      // are found, including those of earlier parts.
      auto plan = plans_of.find(target);
      if (plan == plans_of.end())
        return problem(where, "\"dress\" must name an object with a plan written before it");
      std::vector<std::string> found;
      expanded.push_back(dress_rooms(written, *plan->second, where, found));
      for (auto& p : found) problems.push_back(file + ": " + p);
      // Taken before the loop, because creating the dressing may append to `expanded` and back()
      // would then be another element.
      const json& dressing = expanded.back();
      for (std::size_t i = 0; i < dressing.size(); ++i)
        create(dressing[i], nullptr, where + " dressing " + std::to_string(i));
      return;
    }
    const json* source = &written;
    if (SceneTemplates::is_instance(written)) {
      static const TemplateOrigin kSceneLevel;
      // An instance written inside another template was marked with that template's origin when
      // the outer one was expanded; an instance with no mark was written at scene level.
      auto outer = origin_of.find(&written);
      TemplateOrigin origin;
      std::vector<std::string> found;
      json tree = templates->expand(written, outer == origin_of.end() ? kSceneLevel : outer->second,
                                    origin, found);
      for (auto& p : found) problems.push_back(file + ": " + p);
      if (tree.is_null()) return;
      // The tree moves to its lasting place before it is marked: origins are keyed by address, and
      // the root's address in the local `tree` would be worthless after the move.
      expanded.push_back(std::move(tree));
      source = &expanded.back();
      mark_origin(*source, origin);
      // Template instances nested in this template carry it as their outer origin.
      std::function<void(const json&)> mark_nested = [&](const json& o) {
        if (!o.contains("children") || !o["children"].is_array()) return;
        for (auto& child : o["children"]) {
          // Only the instance itself is marked, with the surrounding template as its origin. When
          // create() reaches it, that entry becomes the `outer` passed to expand().
          if (SceneTemplates::is_instance(child))
            origin_of[&child] = origin;
          else if (child.is_object())
            mark_nested(child);
        }
      };
      mark_nested(*source);
    }
    const json& o = *source;
    for (auto& [k, v] : o.items()) {
      // Unknown keys are reported without stopping, so a misspelt "postion" is named while the
      // object's other keys are still read. For a template instance this checks the expanded root,
      // not the instance as written.
      bool known = false;
      for (auto* key : kObjectKeys) known |= k == key;
      if (!known) problem(describe_object(o, where), "unknown key '" + k + "'");
    }
    if (!o.contains("name") || !o["name"].is_string())
      return problem(where, "every object needs a \"name\"");
    std::string name = o["name"].get<std::string>();
    SceneObject& obj = engine.create_object(name, parent);
    std::string label = describe_object(o, where);
    // Applies to each object from a template, not just the root. Recording the instance here lets
    // components() pass it on, so that references written in the template resolve to this
    // instance's parts.
    if (auto it = origin_of.find(&o); it != origin_of.end()) {
      obj.set_origin(it->second.describe());
      scope_of[&obj] = it->second.instance;
      // The template's parts name its root by the root's own id.
      if (o.value("id", std::string()) == it->second.instance &&
          !by_id.count(it->second.root_alias))
        by_id[it->second.root_alias] = &obj;
    }
    if (o.contains("id")) {
      if (!o["id"].is_string())
        problem(label, "\"id\" must be a string");
      else {
        std::string id = o["id"].get<std::string>();
        // An id that only matches another object's default name is no duplicate: the written id
        // wins and takes over the entry. With an unnamed-id object called "Crate" already present,
        // a later object with id "Crate" replaces it in by_id, and erasing the count ends any
        // ambiguity.
        if (by_id.count(id) && !default_id_count.count(id))
          problem(label, "the id '" + id + "' is used twice");
        by_id[id] = &obj;
        default_id_count.erase(id);
      }
    } else if (!by_id.count(name) || default_id_count.count(name)) {
      // An object without an id is found by its name, unless several share it.
      if (!by_id.count(name)) by_id[name] = &obj;
      // Counts the objects that share a default name, while by_id keeps the first. Two objects
      // named "Crate" without ids give a count of 2, which find() treats as ambiguous. A name
      // already taken by a written id is not counted at all.
      ++default_id_count[name];
    }
    if (o.contains("tag")) {
      if (!o["tag"].is_string())
        problem(label, "\"tag\" must be a string");
      else
        obj.set_tag(o["tag"].get<std::string>());
    }
    if (o.contains("layer")) {
      auto layer = json_int32(o["layer"]);
      // The integer test turns away 3.0 even though its value is whole, and the range test turns
      // away -1 and 32. Testing `layer` for a value comes before reading it.
      if (!o["layer"].is_number_integer() || !layer || *layer < 0 || *layer > 31)
        problem(label, "\"layer\" must be an integer 0..31");
      else
        obj.set_layer(*layer);
    }
    if (o.contains("active")) {
      if (!o["active"].is_boolean())
        problem(label, "\"active\" must be true or false");
      else
        obj.set_active(o["active"].get<bool>());
    }
    glm::vec3 v;
    if (o.contains("position")) {
      if (decode_vec3(o["position"], v))
        obj.transform().set_local_position(v);
      else
        problem(label, "\"position\" must be [x, y, z]");
    }
    if (o.contains("euler")) {
      if (decode_vec3(o["euler"], v))
        obj.transform().set_local_euler_angles(v);
      else
        problem(label, "\"euler\" must be [x, y, z] in degrees");
    }
    if (o.contains("scale")) {
      if (decode_vec3(o["scale"], v))
        obj.transform().set_local_scale(v);
      else
        problem(label, "\"scale\" must be [x, y, z]");
    }
    if (o.contains("parent") && !o["parent"].is_null()) {
      if (parent)
        problem(label, "a nested object takes its parent from its place; remove \"parent\"");
      else if (!o["parent"].is_string())
        problem(label, "\"parent\" must be an object id");
      else
        flat_parents.push_back({&obj, o["parent"].get<std::string>()});
    }
    // Recorded before plan rooms and children are made, which gives the list its parent-first
    // order. `o` is the expanded tree for an instance, so later passes see the template's
    // components.
    created.push_back({&o, &obj});
    if (o.contains("plan")) {
      // The plan's rooms come first, then the object's own children.
      std::vector<std::string> found;
      expanded.push_back(expand_room_plan(o["plan"], label, found));
      for (auto& p : found) problems.push_back(file + ": " + p);
      const json& rooms = expanded.back();
      // Stored under the id, or the name when there is no id, and before the rooms are created.
      // `rooms` is a reference into the deque, so the stored pointer stays good as more trees are
      // added.
      plans_of[o.value("id", o.value("name", std::string()))] = &rooms;
      for (std::size_t i = 0; i < rooms.size(); ++i)
        create(rooms[i], &obj, label + " plan object " + std::to_string(i));
    }
    if (o.contains("children")) {
      if (!o["children"].is_array())
        return problem(label, "\"children\" must be a list of objects");
      for (std::size_t i = 0; i < o["children"].size(); ++i)
        create(o["children"][i], &obj, label + " child " + std::to_string(i));
    }
  }

  // The problem of making `parent` the parent of `child`: itself, or one of its own descendants
  // (the names of the loop, in order); "" when there is none.
  static std::string parent_loop(SceneObject& child, SceneObject& parent) {
    if (&parent == &child) return "is its own parent";
    std::vector<std::string> chain{child.name()};
    for (SceneObject* up = &parent; up; up = up->parent()) {
      chain.push_back(up->name());
      if (up == &child) {
        std::string text;
        for (auto& name : chain) text += (text.empty() ? "'" : " -> '") + name + "'";
        return "parent loop: " + text;
      }
    }
    return "";
  }

  // Returns null for an unknown id. For a name shared by several objects it still returns the
  // first of them and notes the id in `ambiguous`, so the caller can go on and fields() can report
  // it with the field's place.
  SceneObject* find(const std::string& id) {
    auto it = by_id.find(id);
    if (it == by_id.end()) return nullptr;
    auto amb = default_id_count.find(id);
    if (amb != default_id_count.end() && amb->second > 1) {
      ambiguous.push_back(id);
      return it->second;
    }
    return it->second;
  }
  std::vector<std::string> ambiguous;

  // Components of every object are attached before any field is set, so a field may refer to a
  // component of an object that comes later in the file.
  struct PendingFields {
    // Points into the object's JSON, not to a copy, so the document, fragment or expanded tree
    // must still be in place when fields() runs.
    const json* source;
    Component* component;
    const TypeInfo* type;
    std::string label;
    std::string scope;  // the template instance the component was written in, if any
  };
  std::vector<PendingFields> pending_fields;

  // Attaches the components and queues their fields without decoding them. A bad component is
  // skipped with a message and the rest of the list is still attached.
  void components(const json& o, SceneObject& obj) {
    if (!o.contains("components")) return;
    std::string label = describe_object(o, obj.name());
    if (!o["components"].is_array()) return problem(label, "\"components\" must be a list");
    for (auto& c : o["components"]) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        problem(label, "each component needs a \"type\"");
        continue;
      }
      std::string type_name = c["type"].get<std::string>();
      const TypeInfo* type = Registry::instance().find(type_name);
      // A type can be registered without a way to create it; a scene cannot use such a type, so it
      // gets the same message as an unregistered one.
      if (!type || !type->create) {
        problem(label, "unknown component type '" + type_name + "'");
        continue;
      }
      for (auto& [k, v] : c.items())
        if (k != "type" && k != "fields" && k != "enabled")
          problem(label + " " + type_name, "unknown key '" + k + "'");
      std::unique_ptr<Component> comp = type->create();
      Component* raw = obj.attach(std::move(comp));
      if (c.contains("enabled")) {
        if (c["enabled"].is_boolean())
          raw->set_enabled(c["enabled"].get<bool>());
        else
          problem(label + " " + type_name, "\"enabled\" must be true or false");
      }
      auto scope = scope_of.find(&obj);
      pending_fields.push_back(
          {&c, raw, type, label, scope == scope_of.end() ? std::string() : scope->second});
    }
  }

  // Decodes one component's fields straight into the component through its type information. The
  // context's functions answer null for an unknown id, and the errors and calls gathered in the
  // context are collected after the last field.
  void fields(const PendingFields& p) {
    DecodeContext ctx;
    ctx.object = [this, &p](const std::string& id) -> SceneObject* {
      if (p.scope.empty()) return find(id);
      // Inside a template, a reference means the instance's own part first.
      for (const auto& scoped : SceneTemplates::scoped_ids(p.scope, id))
        if (by_id.count(scoped)) return find(scoped);
      return nullptr;
    };
    ctx.material = [this](const std::string& id) {
      auto it = materials.find(id);
      return it == materials.end() ? nullptr : it->second;
    };
    ctx.sprite = [this](const std::string& id) {
      auto it = sprites.find(id);
      return it == sprites.end() ? nullptr : it->second;
    };
    const std::string& type_name = p.type->name;
    void* self = p.type->self(*p.component);
    const json values = p.source->value("fields", json::object());
    for (auto& [field, value] : values.items()) {
      const FieldInfo* f = p.type->find_field(field);
      std::string where = p.label + " " + type_name + "." + field;
      if (!f) {
        problem(p.label + " " + type_name, "unknown field '" + field + "'");
        continue;
      }
      // Marks the end of the list before decoding, so only the ambiguous names this field looked
      // up are reported against it. One field may add several, for instance when its value holds
      // more than one reference.
      std::size_t before = ambiguous.size();
      decode_value(f->type, f->of(self), value, ctx, where);
      for (std::size_t i = before; i < ambiguous.size(); ++i)
        problem(where, "the reference '" + ambiguous[i] +
                           "' is ambiguous: several objects have that name; give them ids");
    }
    for (auto& e : ctx.errors) problems.push_back(file + ": " + e);
    for (auto& [where, call] : ctx.calls) pending_calls.push_back({where, call});
  }
  // Calls found in fields, with their place for messages. They are checked last, after every
  // component has been attached and filled in.
  std::vector<std::pair<std::string, const BoundCall*>> pending_calls;

  // A renderer's model must be one the model library lists; a box collider that gives no size
  // of its own takes the model's.
  void fit_to_model(const json& o, SceneObject& obj) {
    auto* renderer = obj.get_component<MeshRenderer>();
    if (!renderer || renderer->model.empty() || model_library().empty()) return;
    const ModelEntry* model = model_library().find(renderer->model);
    if (!model)
      return problem(describe_object(o, obj.name()) + " MeshRenderer.model",
                     "unknown model '" + renderer->model + "'");
    auto* box = obj.get_component<BoxCollider>();
    if (!box) return;
    // The written JSON is asked, not the collider, because a size equal to the default cannot be
    // told from one that was never given. A "size" on any BoxCollider of the object keeps the
    // model's size from being applied.
    for (const auto& c : o.value("components", json::array()))
      if (c.is_object() && c.value("type", std::string()) == "BoxCollider" &&
          c.contains("fields") && c["fields"].is_object() && c["fields"].contains("size"))
        return;
    box->size = model->size;
  }

  // Clips whose poses cannot play as written: every animation of the object says its own.
  void check_clips(const json& o, SceneObject& obj) {
    for (const auto& c : obj.components())
      if (auto* animation = dynamic_cast<const Animation*>(c.get()))
        for (const auto& why : animation->clip_problems())
          problem(describe_object(o, obj.name()) + " Animation", why);
  }

  std::filesystem::path folder;
  std::vector<json> fragments;            // kept alive: the builder points into them
  SceneFragments* read_before = nullptr;  // fragments read by earlier builds, when kept

  // The order of the passes matters: parents need every object, the depth check needs the final
  // parents, fields need every component, and the model and clip checks need the fields. A wrong
  // top-level shape stops the build at once, while a bad include is skipped so the rest can still
  // be checked.
  void run(const json& doc) {
    if (!doc.is_object()) return problem("scene", "a scene file is a JSON object with \"objects\"");
    for (auto& [k, v] : doc.items())
      if (k != "name" && k != "objects" && k != "materials" && k != "sprites" && k != "skybox" &&
          k != "include" && k != "documents")
        problem("scene", "unknown key '" + k + "'");
    if (!doc.contains("objects") || !doc["objects"].is_array())
      return problem("scene", "\"objects\" must be a list");
    // A scene may pull in fragment files (same format, no skybox) so parts of a big scene live
    // in files of their own; ids are shared across them.
    std::vector<const json*> parts{&doc};
    // `parts` keeps pointers to elements of `fragments`. Reserving one slot per include means
    // push_back never reallocates and leaves them dangling.
    fragments.reserve(doc.value("include", json::array()).size());
    for (auto& inc : doc.value("include", json::array())) {
      if (!inc.is_string()) {
        problem("include", "each include is a file name relative to the scene file");
        continue;
      }
      if (std::string why = include_problem(folder, inc.get<std::string>()); !why.empty()) {
        problem("include '" + inc.get<std::string>() + "'", why);
        continue;
      }
      const std::string fragment_file = (folder / inc.get<std::string>()).string();
      if (read_before) {
        // Only fragments that passed the shape check below are stored, so a hit can be used
        // without testing it again.
        if (auto it = read_before->find(fragment_file); it != read_before->end()) {
          parts.push_back(&it->second);
          continue;
        }
      }
      std::vector<std::string> read_problems;
      json frag = read_json(fragment_file, read_problems);
      for (auto& p : read_problems) problems.push_back(file + ": include: " + p);
      // A fragment that could not be read comes back as null, so this skips it before the shape
      // check would add a second message about the same file.
      if (!read_problems.empty()) continue;
      if (!frag.is_object() || !frag.contains("objects") || !frag["objects"].is_array()) {
        problem("include '" + inc.get<std::string>() + "'",
                "a fragment is a JSON object with \"objects\"");
        continue;
      }
      if (read_before) {
        parts.push_back(&read_before->emplace(fragment_file, std::move(frag)).first->second);
        continue;
      }
      fragments.push_back(std::move(frag));
      parts.push_back(&fragments.back());
    }
    skybox_material().reset();  // a scene without a skybox shows none, not the last scene's
    for (auto* part : parts) assets(*part);
    for (auto* part : parts)
      for (std::size_t i = 0; i < (*part)["objects"].size(); ++i)
        create((*part)["objects"][i], nullptr, "object " + std::to_string(i));
    for (auto& [obj, parent_id] : flat_parents) {
      SceneObject* p = find(parent_id);
      if (!p) {
        problem("object '" + obj->name() + "'", "dangling parent '" + parent_id + "'");
      } else if (std::string loop = parent_loop(*obj, *p); !loop.empty()) {
        problem("object '" + obj->name() + "'", loop);
      } else {
        obj->set_parent(p, false);
      }
    }
    for (auto& [o, obj] : created) {
      // Counts the object itself, so a root has depth 1 and its grandchild depth 3. This runs
      // after the parents are linked because a parent given by id can push a whole subtree deeper.
      std::size_t depth = 1;
      for (SceneObject* up = obj->parent(); up; up = up->parent()) ++depth;
      if (depth > kMaxObjectDepth) {
        problem(describe_object(*o, obj->name()),
                "is nested deeper than " + std::to_string(kMaxObjectDepth) + " objects");
        break;  // one line: every object below it would say the same
      }
    }
    for (auto& [o, obj] : created) components(*o, *obj);
    for (auto& p : pending_fields) fields(p);
    for (auto& [o, obj] : created) {
      fit_to_model(*o, *obj);
      check_clips(*o, *obj);
    }
    for (auto& [where, call] : pending_calls) {
      std::string issue = check_call(*call);
      if (!issue.empty()) problems.push_back(file + ": " + where + ": " + issue);
    }
  }
};

}  // namespace

// The base class is initialised before the members, so join() reads the list before it is moved
// into problems_.
SceneError::SceneError(std::vector<std::string> problems)
    : std::runtime_error(join(problems)), problems_(std::move(problems)) {}

// Returns the problems; an empty list means the scene was built. It does not undo anything in the
// engine on failure, which is left to the caller.
std::vector<std::string> build_scene_document(Engine& engine, const json& doc,
                                              const std::string& file, SceneFragments* read) {
  Builder b(engine, file);
  b.read_before = read;
  b.folder = std::filesystem::path(file).parent_path();
  // Must be set before run(), since create() expands template instances through it.
  b.templates = std::make_unique<SceneTemplates>(SceneTemplates::folder_for(file));
  try {
    b.run(doc);
  } catch (const nlohmann::json::exception& e) {
    // A shape the checks above did not foresee: still the file's problem, said with its name.
    b.problems.push_back(file + ": a value has the wrong type: " + e.what());
  }
  // The explicit move is needed: `b.problems` is a member, and a plain return would copy it.
  return std::move(b.problems);
}

namespace {
// The model library beside the scenes (content/models/models.json), read once.
std::vector<std::string> load_models_of(const std::filesystem::path& content) {
  // A missing manifest is not a problem, it just leaves the library empty. Once the library holds
  // models it is not loaded again, even for another content folder.
  const auto manifest = content / "models" / "models.json";
  if (!model_library().empty() || !std::filesystem::exists(manifest)) return {};
  return model_library().load(manifest);
}
}  // namespace

SceneLibrary::SceneLibrary(std::filesystem::path content) : content_(std::move(content)) {
  std::vector<std::string> problems = load_models_of(content_);
  if (!problems.empty()) throw SceneError(problems);
  const std::string file = (content_ / "build.json").string();
  json build = read_json(content_ / "build.json", problems);
  if (!problems.empty()) throw SceneError(problems);
  if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array())
    throw SceneError({file + ": needs \"scenes\": [names by build index]"});
  // Checks every name before throwing, so all bad entries are listed together. Since one bad entry
  // refuses the whole file, an entry's position in build_list_ always equals its index in
  // "scenes".
  for (std::size_t i = 0; i < build["scenes"].size(); ++i) {
    const json& name = build["scenes"][i];
    const std::string where = file + ": scenes[" + std::to_string(i) + "]: ";
    if (!name.is_string())
      problems.push_back(where + "a scene is named by a text, not " + name.dump());
    else if (!plain_scene_name(name.get<std::string>()))
      problems.push_back(where + "'" + name.get<std::string>() +
                         "' is not a plain scene name (no '/', '\\', '..' or control characters)");
    else
      build_list_.push_back(name.get<std::string>());
  }
  if (!problems.empty()) throw SceneError(problems);
}

// Refuses ".." anywhere, so "a..b" fails as well as "../a".
bool SceneLibrary::plain_scene_name(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

std::filesystem::path SceneLibrary::file_of(const std::string& scene) const {
  return content_ / "scenes" / (scene + ".json");
}

// Reads the file on the first request and answers from the cache afterwards, until forget() drops
// it. A file that fails to read throws and is not cached, so the next request tries again.
const json& SceneLibrary::document(const std::string& scene) {
  auto it = cache_.find(scene);
  if (it != cache_.end()) return it->second;
  std::vector<std::string> problems;
  json doc = read_json(file_of(scene), problems);
  if (!problems.empty()) throw SceneError(problems);
  return cache_.emplace(scene, std::move(doc)).first->second;
}

// Makes the next build read the scene and its includes from disk again. A scene that is not cached
// is left alone, together with its fragments. Scenes share one folder, so a fragment another scene
// also includes is dropped too and is simply read again when needed.
void SceneLibrary::forget(const std::string& scene) {
  auto it = cache_.find(scene);
  if (it == cache_.end()) return;
  // Fragments are kept by the path the build read them from: the scene file's folder and the
  // include's name.
  const std::filesystem::path folder = file_of(scene).parent_path();
  // The includes come from the cached document, so they must be gone through before that entry is
  // erased.
  if (it->second.is_object() && it->second.contains("include") && it->second["include"].is_array())
    for (const auto& inc : it->second["include"])
      if (inc.is_string()) fragments_.erase((folder / inc.get<std::string>()).string());
  cache_.erase(it);
}

void SceneLibrary::build(Engine& engine, const std::string& scene) {
  // Only a scene of the build list is ever read, so no name can lead to another file.
  if (std::find(build_list_.begin(), build_list_.end(), scene) == build_list_.end())
    throw SceneError({"'" + scene + "' is not in the build list"});
  // The caller owns the build bracket: throwing is how a refused scene is dropped.
  auto problems =
      build_scene_document(engine, document(scene), file_of(scene).string(), &fragments_);
  // Thrown after the engine has already received objects, so the caller must discard them.
  if (!problems.empty()) throw SceneError(problems);
}

// Returns the problems instead of throwing, and an empty list means the file builds.
std::vector<std::string> SceneLibrary::validate_file(const std::filesystem::path& file) {
  // content/scenes/X.json or content/scenes/X/part.json: the content folder is above "scenes".
  std::vector<std::string> problems;
  // Climbs until a folder called "scenes" is found: for content/scenes/town/part.json it passes
  // "town", stops at "scenes" and loads the models of "content". At a root, parent_path() returns
  // the same path, which ends the loop; without a "scenes" folder no models are loaded.
  for (auto dir = file.parent_path(); !dir.empty() && dir != dir.parent_path();
       dir = dir.parent_path())
    if (dir.filename() == "scenes") {
      problems = load_models_of(dir.parent_path());
      break;
    }
  if (!problems.empty()) return problems;
  json doc = read_json(file, problems);
  if (!problems.empty()) return problems;
  // The check builds into an engine of its own, so a game running meanwhile (the window's live
  // editing) keeps its scene, its sky and its settings as they are.
  Engine scratch;
  // Declared after `scratch` so that it is destroyed first, while the engine it refers to still
  // exists.
  Engine::BuildScope never_woken(scratch);  // dropped unwoken: validating runs no game code
  return build_scene_document(scratch, doc, file.string());
}

}  // namespace engine

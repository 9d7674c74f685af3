// The protocol's commands about objects, components, statics, the store and input.
#include <cmath>
#include <limits>

#include "apps/automation/protocol/protocol_util.hpp"
#include "apps/automation/protocol/waits.hpp"
#include "apps/automation/session/runner.hpp"
#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/audio.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/input/touch_input.hpp"

namespace runner {

using nlohmann::json;
using namespace detail;

namespace {

// Empty segments are kept: "A//B" gives "A", "", "B", and "A/" gives "A", "". The result has at
// least one segment, which lets object_at read segments[0] unchecked.
std::vector<std::string> split_path(std::string_view address) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = address.find('/', start);
    out.emplace_back(address.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

// "#3" -> 3; anything else -> nullopt.
std::optional<std::size_t> child_index(std::string_view segment) {
  // A bare "#" is too short to be an index and is left to be matched as a name.
  if (segment.size() < 2 || segment[0] != '#') return std::nullopt;
  std::size_t n = 0;
  auto res = std::from_chars(segment.data() + 1, segment.data() + segment.size(), n);
  // from_chars stops at the first character it cannot use, so "#3a" would read as 3 without the
  // end check. "#-1" and a number too big for size_t fail through the error code. In these cases
  // the callers go on to treat the segment as a name.
  if (res.ec != std::errc() || res.ptr != segment.data() + segment.size()) return std::nullopt;
  return n;
}

// Resolves segments[i] and those after it below `from`, and gives null when no live object fits.
// With i at the end the path is used up and `from` itself is the answer, so callers pass 1 once
// they have matched the first segment.
engine::SceneObject* descend(engine::SceneObject& from, const std::vector<std::string>& segments,
                             std::size_t i) {
  if (i == segments.size()) return &from;
  const std::string& seg = segments[i];
  // An index picks one child and has no alternative: if that child is missing or about to be
  // destroyed, the path fails here instead of sliding on to the next sibling.
  if (auto n = child_index(seg)) {
    engine::SceneObject* c = from.child(*n);
    return c && !c->pending_destroy() ? descend(*c, segments, i + 1) : nullptr;
  }
  // Siblings may share a name; the first whose subtree holds the rest of the path wins.
  for (auto* c : from.children())
    if (!c->pending_destroy() && c->name() == seg)
      if (auto* found = descend(*c, segments, i + 1)) return found;
  return nullptr;
}

// Separates a mistyped type name from a real type that happens to be absent: the callers check
// here first, so "no object carries a ..." is said only of registered types.
const engine::TypeInfo& known_type(const std::string& name) {
  const engine::TypeInfo* t = engine::Registry::instance().find(name);
  if (!t) throw Refusal(RefusalCode::NotFound, "unknown component type '" + name + "'");
  return *t;
}

// Every live object, active or not, in hierarchy order.
std::vector<engine::SceneObject*> all_objects(engine::Engine& e) {
  std::vector<engine::SceneObject*> out;
  e.for_each_object([&](engine::SceneObject& o) {
    if (!o.pending_destroy()) out.push_back(&o);
  });
  return out;
}

// The first live object, in hierarchy order, for which `pick` holds: the order of
// all_objects, without listing the whole scene to find one object near its top.
engine::SceneObject* first_object(engine::Engine& e,
                                  const std::function<bool(engine::SceneObject&)>& pick) {
  // Depth first, parent before children, stopping at the first hit. An object about to be
  // destroyed is not offered to `pick`, but its children are still walked. It is a std::function
  // because the lambda has to call itself.
  std::function<engine::SceneObject*(engine::SceneObject&)> walk =
      [&](engine::SceneObject& o) -> engine::SceneObject* {
    if (!o.pending_destroy() && pick(o)) return &o;
    for (std::size_t i = 0; i < o.children().size(); ++i)
      if (auto* found = walk(*o.children()[i])) return found;
    return nullptr;
  };
  for (auto* root : e.roots())
    if (auto* found = walk(*root)) return found;
  return nullptr;
}

// Picks the component a request means: the one on "object" when that is given, otherwise the first
// live object in hierarchy order that carries the type. It throws a Refusal rather than return
// nothing, so callers use the reference without a check.
engine::Component& component_for(Session& s, const json& r) {
  const std::string& type = text(r, "component");
  known_type(type);
  if (has_text(r, "object")) {
    engine::SceneObject& o = s.object_at(text(r, "object"));
    engine::Component* c = o.get_component(type);
    if (!c) throw Refusal(RefusalCode::NotFound, "'" + o.path() + "' has no " + type);
    return *c;
  }
  for (auto* o : all_objects(s.engine()))
    if (auto* c = o->get_component(type)) return *c;
  throw Refusal(RefusalCode::NotFound, "no object carries a " + type);
}

// Materials and sprites have no registry of their own: they are found by name where the scene
// uses them (renderer and image fields, the skybox).
void collect_assets(const engine::FieldType& type, void* address,
                    std::vector<std::shared_ptr<engine::Material>>& materials,
                    std::vector<std::shared_ptr<engine::Sprite>>& sprites) {
  // Walks a value by its described type. The casts are unchecked, so `address` must point at a
  // value of exactly that `type`. Lists and structs recurse, so a sprite inside a struct inside a
  // list is reached too; null pointers are left out, which lets the lookups read `name` directly.
  // The same asset may be collected several times.
  switch (type.kind) {
    case engine::FieldKind::Material:
      if (auto& m = *static_cast<std::shared_ptr<engine::Material>*>(address))
        materials.push_back(m);
      break;
    case engine::FieldKind::Sprite:
      if (auto& sp = *static_cast<std::shared_ptr<engine::Sprite>*>(address)) sprites.push_back(sp);
      break;
    case engine::FieldKind::List:
      for (std::size_t i = 0, n = type.size(address); i < n; ++i)
        collect_assets(*type.element, type.at(address, i), materials, sprites);
      break;
    case engine::FieldKind::Struct:
      for (auto& m : type.members) collect_assets(m.type, m.of(address), materials, sprites);
      break;
    default:
      break;
  }
}

// Builds the name lookups that decoding a field needs, from what the live scene uses at this
// moment. A material or sprite that no registered field refers to is not found by name, apart from
// the skybox material. It visits each field of the scene's components, so it is made only when a
// value is to be written.
engine::DecodeContext protocol_context(Session& s) {
  std::vector<std::shared_ptr<engine::Material>> materials;
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
  // Pushed first, so the skybox wins over another material of the same name: the lookup returns
  // the first match.
  if (engine::skybox_material()) materials.push_back(engine::skybox_material());
  for (auto* o : all_objects(s.engine()))
    for (auto& c : o->components())
      if (const engine::TypeInfo* t = c->type())
        for (auto& f : t->fields) collect_assets(f.type, f.of(t->self(*c)), materials, sprites);
  engine::DecodeContext ctx;
  ctx.object = [&s](const std::string& address) -> engine::SceneObject* {
    // The decoder gets null for an address that cannot be resolved, instead of a Refusal thrown
    // through the middle of a half-written value.
    try {
      return &s.object_at(address);
    } catch (const Refusal&) {
      return nullptr;
    }
  };
  // The lists are captured by copy because the locals end with this function, while the lambdas
  // live on in the context. The copied shared pointers also keep the assets alive that long. The
  // session, in contrast, is held by reference and must outlive the context.
  ctx.material = [materials](const std::string& name) -> std::shared_ptr<engine::Material> {
    for (auto& m : materials)
      if (m->name == name) return m;
    return nullptr;
  };
  ctx.sprite = [sprites](const std::string& name) -> std::shared_ptr<engine::Sprite> {
    for (auto& sp : sprites)
      if (sp->name == name) return sp;
    return nullptr;
  };
  return ctx;
}

std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += (out.empty() ? "" : "; ") + l;
  return out;
}

engine::Button* button_on(const engine::SceneObject& o) {
  return o.get_component<engine::Button>();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Addresses

engine::SceneObject& Session::object_at(std::string_view address) {
  // Resolves the address forms the commands accept: "tag:T", "component:T" and "#n" as a first
  // segment, a lone name, or a path of names and indexes. The prefixed forms collect starting
  // objects and try the rest of the path from each in turn, so "tag:Door/Handle" passes over doors
  // without a Handle. Refuses rather than return nothing.
  engine::Engine& e = engine();
  if (address.empty()) throw Refusal("an object address cannot be empty");
  const std::vector<std::string> segments = split_path(address);
  const std::string& first = segments[0];
  std::vector<engine::SceneObject*> starts;
  if (first.starts_with("tag:")) {
    std::string tag = first.substr(4);
    for (auto* o : all_objects(e))
      if (o->tag() == tag) starts.push_back(o);
  } else if (first.starts_with("component:")) {
    std::string type = first.substr(10);
    // Without this check a mistyped type would simply collect no starting objects and be reported
    // as a missing object.
    known_type(type);
    for (auto* o : all_objects(e))
      if (o->get_component(type)) starts.push_back(o);
  } else if (auto n = child_index(first)) {
    // As a first segment "#n" counts the roots, while further along it counts the children of the
    // object reached so far.
    auto roots = e.roots();
    if (*n < roots.size() && !roots[*n]->pending_destroy()) starts.push_back(roots[*n]);
  } else if (segments.size() == 1) {
    // A lone name needs no descent, so the search can stop at the first object that bears it, at
    // whatever depth.
    if (auto* o = first_object(e, [&](engine::SceneObject& o) { return o.name() == first; }))
      return *o;
  } else {
    // A path is read from a root first; failing that, from any object of that name.
    for (auto* root : e.roots())
      if (!root->pending_destroy() && root->name() == first)
        if (auto* found = descend(*root, segments, 1)) return *found;
    engine::SceneObject* found = nullptr;
    // The walk is used for its side effect: the predicate stores the end of the path in `found`
    // and returns true to stop. What first_object returns is the object where the path starts, so
    // it is ignored. Requiring a parent skips the roots, which the loop above has already tried.
    first_object(e, [&](engine::SceneObject& o) {
      if (o.parent() && o.name() == first) found = descend(o, segments, 1);
      return found != nullptr;
    });
    if (found) return *found;
  }
  for (auto* s : starts)
    if (auto* found = descend(*s, segments, 1)) return *found;
  throw Refusal(RefusalCode::NotFound, "no object '" + std::string(address) + "' in scene '" +
                                           e.active_scene_name() + "'");
}

// Runs a call into the game and turns a failure there into a Refusal. Failures are noticed by the
// engine's counter rising during `fn`, so an older failure is not blamed on this call. What the
// code did before it failed stays done.
void Session::run_game_code(const std::function<void()>& fn) {
  engine::Engine& e = engine();
  const std::uint64_t before = e.code_failures().count;
  fn();
  if (e.code_failures().count > before)
    throw Refusal(RefusalCode::GameCodeFailed, "the game's code failed: " + e.code_failures().last);
}

// ---------------------------------------------------------------------------------------
// Waiting

json Session::cmd_until(const json& r) {
  // The wait is a temporary that lives until the whole expression ends, so it outlasts the play
  // loop that reads it.
  return play_until_over(*this, *Wait::from_request(r, {options_.frame_seconds}));
}

// ---------------------------------------------------------------------------------------
// Calling into the game

json Session::cmd_click(const json& r) {
  // Each condition that would stop a player's click is checked on its own, from the outside in, so
  // the refusal code tells a script which one failed. Click() is reached only when they all hold.
  engine::SceneObject& o = object_at(text(r, "object"));
  engine::Button* b = button_on(o);
  if (!b) throw Refusal(RefusalCode::NotFound, "'" + o.path() + "' has no Button");
  if (!o.active_in_hierarchy())
    throw Refusal(RefusalCode::NotActive, "'" + o.path() + "' is not active in the hierarchy");
  if (!b->enabled())
    throw Refusal(RefusalCode::Disabled, "the Button on '" + o.path() + "' is disabled");
  if (!b->interactable)
    throw Refusal(RefusalCode::NotInteractable, "'" + o.path() + "' is not interactable");
  run_game_code([b] { b->Click(); });
  return {{"ok", true}, {"object", o.path()}};
}

// Invokes an operation directly, without a button. When both keys are present "component" decides,
// with "object" only narrowing which one is taken. With "object" alone, call.component stays
// empty, which marks the object's own operation. The call is checked before it is invoked, so a
// wrong operation or argument is refused without running game code.
json Session::cmd_call(const json& r) {
  engine::BoundCall call;
  call.op = text(r, "op");
  if (has_text(r, "component")) {
    engine::Component& c = component_for(*this, r);
    call.target = engine::ObjectRef(&c.object());
    call.component = text(r, "component");
  } else if (has_text(r, "object")) {
    call.target = engine::ObjectRef(&object_at(text(r, "object")));
  } else {
    throw Refusal(
        "call needs \"component\" (and optionally \"object\"), or \"object\" for set_active");
  }
  // A request without "arg" leaves the call's argument as it was constructed; only one that is
  // present but cannot be decoded is refused here.
  if (r.contains("arg") && !engine::decode_arg(r["arg"], call.arg))
    throw Refusal("\"arg\" must be a bool, a 32-bit int, a finite float or a text");
  if (std::string problem = engine::check_call(call); !problem.empty()) throw Refusal(problem);
  run_game_code([&call] { call.invoke(); });
  return {{"ok", true}, {"object", call.target->path()}};
}

// Finds a button by what it does rather than by its name: the first one in hierarchy order that
// could be clicked now and has a matching call. "Door.Open" splits at the first dot into type
// "Door" and operation "Open". Without a dot the type stays empty and matches only calls that name
// no component.
json Session::cmd_press(const json& r) {
  const std::string& wanted = text(r, "op");
  std::string type, op = wanted;
  if (auto dot = wanted.find('.'); dot != std::string::npos) {
    type = wanted.substr(0, dot);
    op = wanted.substr(dot + 1);
  }
  const bool with_arg = r.contains("arg");
  for (auto* o : all_objects(engine())) {
    if (!o->active_in_hierarchy()) continue;
    for (auto& c : o->components()) {
      auto* b = dynamic_cast<engine::Button*>(c.get());
      if (!b || !b->enabled() || !b->interactable) continue;
      for (auto& call : b->onClick) {
        if (call.component != type || call.op != op) continue;
        // Arguments are compared in their JSON form. A request without "arg" accepts the call
        // whatever its argument is.
        if (with_arg && engine::encode_arg(call.arg) != r["arg"]) continue;
        // The whole button is clicked, not just the call that matched. Returning straight
        // afterwards matters: game code may change the very lists these loops are going through.
        run_game_code([b] { b->Click(); });
        return {{"ok", true}, {"object", o->path()}};
      }
    }
  }
  throw Refusal(RefusalCode::NotFound, "no active, interactable button calls " + wanted +
                                           (with_arg ? " with " + r["arg"].dump() : ""));
}

// Takes a build index (an integer) or a scene name, and both must be in the build list. The reply
// gives the name in either case, so index 0 is answered with the first scene listed.
json Session::cmd_load(const json& r) {
  engine::Engine& e = engine();
  const auto& list = e.build_scenes();
  if (r.contains("scene") && r["scene"].is_number_integer()) {
    // Compared as the number written: 4294967298 is not build index 2.
    auto index = engine::json_int32(r["scene"]);
    // The sign is tested before the cast that indexes the list further down, since a negative
    // index would become a huge size_t.
    if (!index || *index < 0 || *index >= static_cast<int>(list.size()))
      throw Refusal(RefusalCode::NotFound, "no scene with build index " + r["scene"].dump());
    e.request_load(*index);
    return {{"ok", true}, {"scene", list[static_cast<std::size_t>(*index)]}};
  }
  const std::string& scene = text(r, "scene");
  if (std::find(list.begin(), list.end(), scene) == list.end())
    throw Refusal(RefusalCode::NotFound, "'" + scene + "' is not in the build list");
  e.request_load(scene);
  return {{"ok", true}, {"scene", scene}};
}

// ---------------------------------------------------------------------------------------
// Reading and writing state

json Session::cmd_find(const json& r) {
  // Each criterion overwrites `match`, so the count is what keeps the answer honest: two criteria
  // would otherwise silently search by the last one. It also guarantees `match` is set before it
  // is called. Finding no object is not a refusal but an empty "paths".
  std::function<bool(const engine::SceneObject&)> match;
  int criteria = 0;
  if (r.contains("component")) {
    std::string type = text(r, "component");
    known_type(type);
    match = [type](const engine::SceneObject& o) { return o.get_component(type) != nullptr; };
    ++criteria;
  }
  if (r.contains("tag")) {
    std::string tag = text(r, "tag");
    match = [tag](const engine::SceneObject& o) { return o.tag() == tag; };
    ++criteria;
  }
  if (r.contains("name")) {
    std::string name = text(r, "name");
    match = [name](const engine::SceneObject& o) { return o.name() == name; };
    ++criteria;
  }
  if (criteria != 1) throw Refusal("find needs exactly one of \"component\", \"tag\" or \"name\"");
  json paths = json::array();
  for (auto* o : all_objects(engine()))
    if (match(*o)) paths.push_back(o->path());
  return {{"ok", true}, {"paths", paths}};
}

// Reports one object. The first keys are there for any object; those further down appear only when
// the component they describe is present, so a client has to test for them.
json Session::cmd_get(const json& r) {
  engine::SceneObject& o = object_at(text(r, "object"));
  json out = {{"ok", true},
              {"name", o.name()},
              {"path", o.path()},
              {"tag", o.tag()},
              {"layer", o.layer()},
              {"activeSelf", o.active_self()},
              {"active", o.active_in_hierarchy()},
              {"position", vec(o.transform().position())},
              {"euler", vec(o.transform().euler_angles())},
              {"localPosition", vec(o.transform().local_position())},
              {"scale", vec(o.transform().local_scale())},
              {"children", o.children().size()}};
  json components = json::array();
  for (auto& c : o.components()) components.push_back(c->type_name());
  out["components"] = components;
  if (auto* t = o.get_component<engine::Text>()) out["text"] = t->text;
  if (auto* b = o.get_component<engine::Button>()) out["interactable"] = b->interactable;
  // There is one "color" key, so the order of this chain decides whose it is: Image, then Text,
  // then SpriteRenderer. The same holds for "sprite". An image without a sprite gives null, which
  // differs from the key being absent.
  if (auto* img = o.get_component<engine::Image>()) {
    out["image_enabled"] = img->enabled();
    out["sprite"] = img->sprite ? json(img->sprite->name) : json(nullptr);
    out["fill"] = tidy(img->fillAmount);
    out["color"] = engine::encode_color(img->color);
  } else if (auto* t = o.get_component<engine::Text>()) {
    out["color"] = engine::encode_color(t->color);
  } else if (auto* sr = o.get_component<engine::SpriteRenderer>()) {
    out["color"] = engine::encode_color(sr->color);
    out["sprite"] = sr->sprite ? json(sr->sprite->name) : json(nullptr);
  }
  if (out.contains("color")) tidy_numbers(out["color"]);
  if (auto* g = o.get_component<engine::CanvasGroup>()) out["alpha"] = tidy(g->alpha);
  if (auto* s = o.get_component<engine::Slider>()) out["slider"] = tidy(s->value());
  if (auto* a = o.get_component<engine::AudioSource>())
    out["audio"] = {{"playing", a->isPlaying()}, {"mute", a->mute}, {"audible", a->audible()}};
  if (auto* c = o.get_component<engine::Canvas>()) out["canvas_enabled"] = c->enabled();
  return out;
}

// Reads a registered field, or sets it when "value" is given. A name that is not among the public
// fields is looked up among the private ones, which are read-only here. The reply is encoded from
// the field after the write, so it shows what the component now holds, not an echo of the request.
json Session::cmd_field(const json& r) {
  engine::Component& c = component_for(*this, r);
  const std::string& name = text(r, "name");
  const engine::TypeInfo* type = c.type();
  const engine::FieldInfo* f = type ? type->find_field(name) : nullptr;
  // The component's own state is shown but only its code changes it.
  const engine::FieldInfo* own = f || !type ? nullptr : type->find_private_field(name);
  if (own && r.contains("value"))
    throw Refusal(c.type_name() + "." + name + " is the component's own state: it can be read, " +
                  "not set");
  if (own) f = own;
  if (!f) {
    std::string known;
    if (type)
      for (auto& field : type->fields) known += (known.empty() ? "" : ", ") + field.name;
    throw Refusal(RefusalCode::NotFound, c.type_name() + " has no field '" + name + "'" +
                                             (known.empty() ? "" : " (fields: " + known + ")"));
  }
  // `f` can only have come from `type`, so `type` is not null once `f` is found.
  void* address = f->of(type->self(c));
  if (r.contains("value")) {
    // Lists and records may be half written when an element is wrong: the old value goes back.
    json before = engine::encode_value(f->type, address);
    engine::DecodeContext ctx = protocol_context(*this);
    engine::decode_value(f->type, address, r["value"], ctx, c.type_name() + "." + name);
    // Decoding only collects the bound calls it met; whether their targets and operations exist is
    // checked here. Their problems join the decoding errors, so one list decides whether the write
    // stands and a refusal names them all.
    for (auto& [where, call] : ctx.calls)
      if (std::string issue = engine::check_call(*call); !issue.empty())
        ctx.errors.push_back(where + ": " + issue);
    if (!ctx.errors.empty()) {
      // The old value is decoded through a fresh context, since the first one already carries the
      // errors that are reported below.
      engine::DecodeContext undo = protocol_context(*this);
      engine::decode_value(f->type, address, before, undo, name);
      throw Refusal(join(ctx.errors));
    }
  }
  json value = engine::encode_value(f->type, address);
  tidy_numbers(value);
  return {{"ok", true},
          {"object", c.object().path()},
          {"component", c.type_name()},
          {"name", name},
          {"value", value}};
}

// Reads or writes a value registered by name. Values cross this border as JSON text in both
// directions, so the command needs no knowledge of their types. A write is followed by a read, and
// the reply shows the value as the game holds it.
json Session::cmd_static(const json& r) {
  engine::Engine& e = engine();
  const std::string& name = text(r, "name");
  // The game's statics and the values the run keeps for its layers, as JSON text.
  const engine::NamedValue* named = engine::NamedValues::find(name);
  if (!named) throw Refusal(RefusalCode::NotFound, "unknown static '" + name + "'");
  if (r.contains("value") && !named->write(e, r["value"].dump()))
    throw Refusal("'" + name + "' cannot be set to " + r["value"].dump());
  const std::string text = named->read(e);
  // Parsing without exceptions: text that is not JSON is returned as a plain string. "12" becomes
  // the number 12, while Menu becomes the string "Menu".
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) value = text;
  tidy_numbers(value);
  return {{"ok", true}, {"name", name}, {"value", value}};
}

// Sets the preference when "value" is given, then reports what the store holds. "present" and a
// null value tell a key that was never set from one that holds 0.
json Session::cmd_pref(const json& r) {
  engine::PreferenceStore& prefs = engine().prefs();
  const std::string& key = text(r, "key");
  if (r.contains("value")) {
    auto v = engine::json_int32(r["value"]);
    if (!v) throw Refusal("a preference value is a 32-bit whole number");
    prefs.set_int(key, *v);
  }
  bool present = prefs.has_key(key);
  return {{"ok", true},
          {"key", key},
          {"present", present},
          {"value", present ? json(prefs.get_int(key)) : json(nullptr)}};
}

// Sets a touch axis by name, as an on-screen control would, and answers with the value read back
// from the input state.
json Session::cmd_axis(const json& r) {
  engine();
  const std::string& name = text(r, "name");
  if (!r.contains("value") || !r["value"].is_number())
    throw Refusal("axis needs \"value\" (a number)");
  float value = r["value"].get<float>();
  // Checked after narrowing to float, so 1e300, finite as a double, is refused too.
  if (!std::isfinite(value)) throw Refusal("\"value\" must be finite");
  input::TouchInput::set_axis(name, value);
  return {{"ok", true}, {"name", name}, {"value", tidy(input::TouchInput::get_axis(name))}};
}

json Session::cmd_key(const json& r) {
  engine();
  const std::string& name = text(r, "name");
  input::TouchInput::set_key(name, flag(r, "held"));
  return {{"ok", true}, {"name", name}, {"held", input::TouchInput::get_key(name)}};
}

// Sets the reachability the game sees. A word outside the three is refused before anything
// changes, and the reply is read back from the engine.
json Session::cmd_network(const json& r) {
  engine::Engine& e = engine();
  const std::string& reach = text(r, "reach");
  if (reach == "none")
    e.set_reachability(engine::Reachability::NotReachable);
  else if (reach == "carrier")
    e.set_reachability(engine::Reachability::CarrierData);
  else if (reach == "lan")
    e.set_reachability(engine::Reachability::LocalArea);
  else
    throw Refusal("\"reach\" is one of none, carrier, lan");
  return {{"ok", true}, {"reach", engine::to_string(e.reachability())}};
}

}  // namespace runner

/*
 * Converts between JSON and typed fields held at raw addresses, with a FieldType saying what lies
 * at each address. decode_value and encode_value mirror each other and recurse through lists and
 * structs. Decoding problems are collected in the context with the place they occurred, so one bad
 * field does not hide the errors in the next. Bound calls are decoded into their fields and noted
 * in the context by address. check_call is a separate step that tests such a call against its
 * target's components and their registered operations.
 */
#include "platform/engine/data/codec.hpp"

#include <cctype>

#include "platform/engine/core/object.hpp"
#include "platform/engine/data/json_limits.hpp"

namespace engine {

using nlohmann::json;

// The phrases complete "expected ..., got ..." in decode_value's messages, hence the articles and
// the hints about the accepted forms.
const char* kind_name(FieldKind k) {
  switch (k) {
    case FieldKind::Int:
      return "an integer";
    case FieldKind::Float:
      return "a number";
    case FieldKind::Bool:
      return "a boolean";
    case FieldKind::String:
      return "a string";
    case FieldKind::Color:
      return "a colour ([r, g, b, a] or \"#rrggbbaa\")";
    case FieldKind::Vec2:
      return "a vector [x, y]";
    case FieldKind::Vec3:
      return "a vector [x, y, z]";
    case FieldKind::Object:
      return "an object reference (id or null)";
    case FieldKind::ComponentRef:
      return "a component reference (object id or null)";
    case FieldKind::Material:
      return "a material id";
    case FieldKind::Sprite:
      return "a sprite id";
    case FieldKind::Enum:
      return "an enum value (name or number)";
    case FieldKind::Calls:
      return "a list of bound calls";
    case FieldKind::List:
      return "a list";
    case FieldKind::Struct:
      return "an object";
  }
  return "a value";
}

json encode_color(const Color& c) {
  return json::array({c.r, c.g, c.b, c.a});
}

// Takes three or four numbers, or "#rrggbb" with an optional alpha pair; without alpha the colour
// is opaque. c is written only once the whole value has been accepted. "#ff8000" gives 1, 128/255
// (about 0.502), 0 and alpha 1.
bool decode_color(const json& j, Color& c) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < j.size(); ++i) {
      auto v = json_float32(j[i]);
      if (!v) return false;
      rgba[i] = *v;
    }
    c = {rgba[0], rgba[1], rgba[2], rgba[3]};
    return true;
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // This check must come before stoi, which throws on text that is not a number and would take a
    // pair such as "+f" as valid.
    for (std::size_t i = 1; i < s.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    auto byte = [&](std::size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
    c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return true;
  }
  return false;
}

bool decode_vec3(const json& j, glm::vec3& v) {
  if (!j.is_array() || j.size() != 3) return false;
  // All three are read before v is assigned, so one bad element leaves the old vector whole.
  auto x = json_float32(j[0]), y = json_float32(j[1]), z = json_float32(j[2]);
  if (!x || !y || !z) return false;
  v = {*x, *y, *z};
  return true;
}

// Null means no argument and is stored as monostate. Arrays and objects are refused, and arg keeps
// its old value whenever the result is false.
bool decode_arg(const json& j, OpArg& arg) {
  if (j.is_null())
    arg = std::monostate{};
  else if (j.is_boolean())
    arg = j.get<bool>();
  else if (j.is_number_integer()) {
    // Integers are tested before numbers in general, because is_number is true for both: 3 becomes
    // an int, 3.0 a float. An integer that json_int32 refuses fails here instead of falling
    // through to float.
    auto i = json_int32(j);
    if (!i) return false;
    arg = *i;
  } else if (j.is_number()) {
    auto f = json_float32(j);
    if (!f) return false;
    arg = *f;
  } else if (j.is_string())
    arg = j.get<std::string>();
  else
    return false;
  return true;
}

json encode_arg(const OpArg& arg) {
  if (auto* b = std::get_if<bool>(&arg)) return *b;
  if (auto* i = std::get_if<int>(&arg)) return *i;
  if (auto* f = std::get_if<float>(&arg)) return *f;
  if (auto* s = std::get_if<std::string>(&arg)) return *s;
  // Monostate, the missing argument, becomes null, which decode_arg reads back as monostate.
  return nullptr;
}

// Returns an empty string when the call fits its target, otherwise the reason it does not. An
// empty component name means the call is for the object itself, where set_active is the one
// operation.
std::string check_call(const BoundCall& call) {
  SceneObject* target = call.target.get();
  if (!target) return "the call to '" + call.op + "' has no target object";
  const bool has_arg = !std::holds_alternative<std::monostate>(call.arg);
  // The two switch operations, set_active and set_enabled, accept a missing argument as well as a
  // bool.
  const bool flag_arg = !has_arg || std::holds_alternative<bool>(call.arg);
  if (call.component.empty()) {
    if (call.op == "set_active")
      return flag_arg ? "" : "set_active takes true or false, not " + encode_arg(call.arg).dump();
    return "unknown object operation '" + call.op + "' (objects have set_active)";
  }
  // The type is looked up before the target is asked for it, so a misspelt type name is reported
  // as unknown and not as missing from this object.
  const TypeInfo* type = Registry::instance().find(call.component);
  if (!type) return "unknown component type '" + call.component + "' in a bound call";
  if (!target->get_component(call.component))
    return "the target '" + target->path() + "' has no " + call.component;
  // set_enabled is handled ahead of find_op, so a component type need not register it.
  if (call.op == "set_enabled")
    return flag_arg ? "" : "set_enabled takes true or false, not " + encode_arg(call.arg).dump();
  const OpInfo* op = type->find_op(call.op);
  if (!op) return "unknown operation " + call.component + "." + call.op;
  // A missing argument passes for every kind of operation. For kinds other than None and String,
  // only a string is refused here: an operation that takes a float accepts 2 or true, but not "2".
  if (op->arg == ArgKind::None && has_arg)
    return call.component + "." + call.op + " takes no argument";
  if (op->arg == ArgKind::String && has_arg && !std::holds_alternative<std::string>(call.arg))
    return call.component + "." + call.op + " takes a string argument";
  if (op->arg != ArgKind::String && op->arg != ArgKind::None &&
      std::holds_alternative<std::string>(call.arg))
    return call.component + "." + call.op + " takes " + to_string(op->arg) + ", not a string";
  return "";
}

namespace {

void error(DecodeContext& ctx, const std::string& where, const std::string& what) {
  ctx.errors.push_back(where + ": " + what);
}

// "Target: Component.op(arg)", "Target: op" or "Target: op(arg)": the short form of a call,
// as the object form's keys. Null when the text is not of that form.
json call_of_text(const std::string& text) {
  // The separator is a colon with a space, so a colon without one can be part of the target.
  // "Door: Panel.Open(2)" splits into target Door and the rest "Panel.Open(2)", which then yields
  // arg 2, component Panel and op Open.
  const std::size_t colon = text.find(": ");
  if (colon == std::string::npos || colon == 0) return nullptr;
  json call = {{"target", text.substr(0, colon)}};
  std::string rest = text.substr(colon + 2);
  // The argument is cut off before the search for the dot, otherwise the dot in "Move(0.5)" would
  // be taken for the one after a component name.
  if (!rest.empty() && rest.back() == ')') {
    const std::size_t open = rest.find('(');
    if (open == std::string::npos) return nullptr;
    // The text between the first "(" and the final ")" is parsed as JSON, so string arguments need
    // quotes and may contain brackets. Empty brackets do not parse, so a call without an argument
    // is written without them.
    json arg = json::parse(rest.substr(open + 1, rest.size() - open - 2), nullptr, false);
    if (arg.is_discarded() || arg.is_structured() || arg.is_null()) return nullptr;
    call["arg"] = arg;
    rest = rest.substr(0, open);
  }
  const std::size_t dot = rest.find('.');
  if (dot != std::string::npos) {
    call["component"] = rest.substr(0, dot);
    // Refuses an empty component name and one with a space or bracket in it.
    if (dot == 0 || rest.find_first_of(" ()") < dot) return nullptr;
    rest = rest.substr(dot + 1);
  }
  // What is left must be a bare operation name. In "A.B.c" the first dot splits off A, and the dot
  // still in "B.c" makes the text invalid.
  if (rest.empty() || rest.find_first_of(" .()") != std::string::npos) return nullptr;
  call["op"] = rest;
  return call;
}

void decode_call(BoundCall& call, const json& written, DecodeContext& ctx,
                 const std::string& where) {
  // The text form is first turned into the object form's keys, so both go through the same checks
  // below.
  const json value = written.is_string() ? call_of_text(written.get<std::string>()) : written;
  if (written.is_string() && value.is_null())
    return error(
        ctx, where,
        "a bound call written as text is \"Target: Component.op(arg)\", got " + written.dump());
  if (!value.is_object())
    return error(ctx, where, "a bound call is an object {target, component, op, arg}");
  // Unknown keys and a bad arg are reported without stopping, so further mistakes in the same call
  // show up too. A missing op or target ends the decoding of this call.
  for (auto& [k, v] : value.items())
    if (k != "target" && k != "component" && k != "op" && k != "arg")
      error(ctx, where, "unknown key '" + k + "' in a bound call");
  if (!value.contains("op") || !value["op"].is_string())
    return error(ctx, where, "a bound call needs \"op\"");
  call.op = value["op"].get<std::string>();
  call.component = value.value("component", std::string());
  if (value.contains("arg") && !decode_arg(value["arg"], call.arg))
    error(ctx, where, "a bound call's arg is a bool, an int, a float or a string");
  if (!value.contains("target") || !value["target"].is_string())
    return error(ctx, where, "a bound call needs \"target\" (an object id)");
  std::string id = value["target"].get<std::string>();
  // Without an object lookup in the context, each id counts as dangling.
  SceneObject* o = ctx.object ? ctx.object(id) : nullptr;
  if (!o) return error(ctx, where, "dangling reference '" + id + "'");
  call.target = ObjectRef(o);
  // Reached only when the target was found. The context keeps the call's address, so the call must
  // not move or be destroyed while that entry is in use.
  ctx.calls.push_back({where, &call});
}

}  // namespace

// The address must point to a value of exactly the type that the kind stands for, since the casts
// below check nothing. `where` is the path shown in errors and grows on the way down, as in
// "items[2].name". A refused scalar, colour, vector or object reference leaves the field as it
// was.
void decode_value(const FieldType& type, void* address, const json& value, DecodeContext& ctx,
                  const std::string& where) {
  auto wrong = [&] {
    error(ctx, where, std::string("expected ") + kind_name(type.kind) + ", got " + value.dump());
  };
  switch (type.kind) {
    case FieldKind::Int: {
      // The two checks give different messages: 2.5 is "expected an integer", while 3000000000 is
      // an integer but does not fit in 32 bits.
      if (!value.is_number_integer()) return wrong();
      auto v = json_int32(value);
      if (!v) return error(ctx, where, "expected a 32-bit whole number, got " + value.dump());
      *static_cast<int*>(address) = *v;
      return;
    }
    case FieldKind::Float: {
      if (!value.is_number()) return wrong();
      auto v = json_float32(value);
      if (!v) return error(ctx, where, "expected a finite 32-bit number, got " + value.dump());
      *static_cast<float*>(address) = *v;
      return;
    }
    case FieldKind::Bool:
      if (!value.is_boolean()) return wrong();
      *static_cast<bool*>(address) = value.get<bool>();
      return;
    case FieldKind::String:
      if (!value.is_string()) return wrong();
      *static_cast<std::string*>(address) = value.get<std::string>();
      return;
    case FieldKind::Color:
      if (!decode_color(value, *static_cast<Color*>(address))) wrong();
      return;
    case FieldKind::Vec2: {
      if (!value.is_array() || value.size() != 2) return wrong();
      auto x = json_float32(value[0]), y = json_float32(value[1]);
      if (!x || !y) return wrong();
      *static_cast<glm::vec2*>(address) = {*x, *y};
      return;
    }
    case FieldKind::Vec3:
      if (!decode_vec3(value, *static_cast<glm::vec3*>(address))) wrong();
      return;
    case FieldKind::Object: {
      auto* ref = static_cast<ObjectRef*>(address);
      // Null clears the reference and is no error; an id that finds no object is one.
      if (value.is_null()) return ref->reset();
      if (!value.is_string()) return wrong();
      SceneObject* o = ctx.object ? ctx.object(value.get<std::string>()) : nullptr;
      if (!o) return error(ctx, where, "dangling reference '" + value.get<std::string>() + "'");
      *ref = ObjectRef(o);
      return;
    }
    case FieldKind::ComponentRef: {
      if (value.is_null()) return type.set_component(address, nullptr);
      if (!value.is_string()) return wrong();
      SceneObject* o = ctx.object ? ctx.object(value.get<std::string>()) : nullptr;
      if (!o) return error(ctx, where, "dangling reference '" + value.get<std::string>() + "'");
      // The JSON names the object, and find_on picks the component on it. The object and its
      // component must therefore exist before a reference to them is decoded.
      Component* c = type.find_on(*o);
      if (!c) {
        const TypeInfo* t = Registry::instance().find(type.component_type);
        return error(ctx, where,
                     "'" + value.get<std::string>() + "' has no " +
                         (t ? t->name : std::string("such component")));
      }
      type.set_component(address, c);
      return;
    }
    case FieldKind::Material: {
      // Unlike an object reference, an unknown id does not keep the old value: the pointer is
      // already null when the error is added. Sprites below work the same way.
      auto* m = static_cast<std::shared_ptr<Material>*>(address);
      if (value.is_null()) return m->reset();
      if (!value.is_string()) return wrong();
      *m = ctx.material ? ctx.material(value.get<std::string>()) : nullptr;
      if (!*m) error(ctx, where, "unknown material '" + value.get<std::string>() + "'");
      return;
    }
    case FieldKind::Sprite: {
      auto* s = static_cast<std::shared_ptr<Sprite>*>(address);
      if (value.is_null()) return s->reset();
      if (!value.is_string()) return wrong();
      *s = ctx.sprite ? ctx.sprite(value.get<std::string>()) : nullptr;
      if (!*s) error(ctx, where, "unknown sprite '" + value.get<std::string>() + "'");
      return;
    }
    case FieldKind::Enum: {
      // The field is accessed as an int, so the enum behind it must be stored as one. A name
      // becomes its position in enum_names: with "Left" and "Right", "Right" stores 1. A number is
      // stored without comparing it to the names.
      int* v = static_cast<int*>(address);
      if (value.is_number_integer()) {
        auto i = json_int32(value);
        if (!i) return wrong();
        *v = *i;
        return;
      }
      if (value.is_string()) {
        for (std::size_t i = 0; i < type.enum_names.size(); ++i)
          if (type.enum_names[i] == value.get<std::string>()) {
            *v = static_cast<int>(i);
            return;
          }
        // A misspelt name: say which names there are.
        if (!type.enum_names.empty()) {
          std::string names;
          for (const auto& n : type.enum_names) names += (names.empty() ? "\"" : ", \"") + n + "\"";
          return error(ctx, where, "expected one of " + names + ", got " + value.dump());
        }
      }
      return wrong();
    }
    case FieldKind::Calls: {
      if (!value.is_array()) return wrong();
      auto* calls = static_cast<BoundCalls*>(address);
      // The list gets its full size before any call is decoded, because decode_call records the
      // address of each element and later growth could move them. Earlier calls are replaced, not
      // added to.
      calls->assign(value.size(), BoundCall{});
      for (std::size_t i = 0; i < value.size(); ++i)
        decode_call((*calls)[i], value[i], ctx, where + "[" + std::to_string(i) + "]");
      return;
    }
    case FieldKind::List: {
      if (!value.is_array()) return wrong();
      // The resize comes first, so that each index has an element to decode into; it fails when
      // the list cannot take that many.
      if (!type.resize(address, value.size()))
        return error(ctx, where,
                     std::string("this list holds ") + (type.fixed ? "exactly " : "at most ") +
                         std::to_string(type.max_size) + " elements, not " +
                         std::to_string(value.size()));
      for (std::size_t i = 0; i < value.size(); ++i)
        decode_value(*type.element, type.at(address, i), value[i], ctx,
                     where + "[" + std::to_string(i) + "]");
      return;
    }
    case FieldKind::Struct: {
      if (!value.is_object()) return wrong();
      // The loop runs over the keys that are present, so members the JSON leaves out keep their
      // current values. An unknown key is reported and the others are still decoded.
      for (auto& [k, v] : value.items()) {
        const FieldInfo* m = nullptr;
        for (auto& member : type.members)
          if (member.name == k) m = &member;
        if (!m) {
          error(ctx, where, "unknown field '" + k + "'");
          continue;
        }
        decode_value(m->type, m->of(address), v, ctx, where + "." + k);
      }
      return;
    }
  }
}

json encode_value(const FieldType& type, const void* address) {
  // The at and of accessors are given a non-const pointer, hence the cast; the elements and
  // members reached through it are only read.
  void* a = const_cast<void*>(address);
  switch (type.kind) {
    case FieldKind::Int:
      return *static_cast<const int*>(address);
    case FieldKind::Float:
      return *static_cast<const float*>(address);
    case FieldKind::Bool:
      return *static_cast<const bool*>(address);
    case FieldKind::String:
      return *static_cast<const std::string*>(address);
    case FieldKind::Color:
      return encode_color(*static_cast<const Color*>(address));
    case FieldKind::Vec2: {
      auto v = *static_cast<const glm::vec2*>(address);
      return json::array({v.x, v.y});
    }
    case FieldKind::Vec3: {
      auto v = *static_cast<const glm::vec3*>(address);
      return json::array({v.x, v.y, v.z});
    }
    case FieldKind::Object: {
      // A reference is written as the object's path, or null when it no longer resolves to an
      // object.
      SceneObject* o = static_cast<const ObjectRef*>(address)->get();
      return o ? json(o->path()) : json(nullptr);
    }
    case FieldKind::ComponentRef: {
      Component* c = type.get_component(address);
      // A component is written as the path of its object; its type is not written, as the field's
      // own type implies it.
      return c ? json(c->object().path()) : json(nullptr);
    }
    case FieldKind::Material: {
      auto& m = *static_cast<const std::shared_ptr<Material>*>(address);
      return m ? json(m->name) : json(nullptr);
    }
    case FieldKind::Sprite: {
      auto& s = *static_cast<const std::shared_ptr<Sprite>*>(address);
      return s ? json(s->name) : json(nullptr);
    }
    case FieldKind::Enum: {
      int v = *static_cast<const int*>(address);
      // A value with no name is written as a number, which decode_value accepts too. With two
      // names, 1 gives the second name and 7 stays 7.
      if (v >= 0 && v < static_cast<int>(type.enum_names.size()))
        return type.enum_names[static_cast<std::size_t>(v)];
      return v;
    }
    case FieldKind::Calls: {
      json out = json::array();
      for (auto& c : *static_cast<const BoundCalls*>(address)) {
        SceneObject* t = c.target.get();
        json j = {{"target", t ? json(t->path()) : json(nullptr)}, {"op", c.op}};
        // Component and arg are left out when unset, and decode_call reads a missing component as
        // the empty name. The target stays as null if its object is gone.
        if (!c.component.empty()) j["component"] = c.component;
        if (!std::holds_alternative<std::monostate>(c.arg)) j["arg"] = encode_arg(c.arg);
        out.push_back(std::move(j));
      }
      return out;
    }
    case FieldKind::List: {
      json out = json::array();
      for (std::size_t i = 0, n = type.size(address); i < n; ++i)
        out.push_back(encode_value(*type.element, type.at(a, i)));
      return out;
    }
    case FieldKind::Struct: {
      json out = json::object();
      // Each member is written, even one that still holds its default.
      for (auto& m : type.members) out[m.name] = encode_value(m.type, m.of(a));
      return out;
    }
  }
  return nullptr;
}

}  // namespace engine

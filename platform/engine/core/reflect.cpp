/*
 * Resolves names from scene data to components, fields and operations, and runs bound calls
 * through them. BoundCall::invoke finds the target, then the component, then the operation in its
 * TypeInfo, whose invoker converts the argument with the arg_as functions. The registry owns the
 * descriptions and indexes them by name and by C++ type; remap_references uses them to walk a
 * component's fields and redirect its references.
 */
#include "platform/engine/core/reflect.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"

namespace engine {

const char* to_string(ArgKind k) {
  switch (k) {
    case ArgKind::None:
      return "none";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::String:
      return "string";
  }
  return "none";
}

bool arg_as_bool(const OpArg& a) {
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (auto* i = std::get_if<int>(&a)) return *i != 0;
  if (auto* f = std::get_if<float>(&a)) return *f != 0.0f;
  // Strings and an empty argument count as false, even the text "true".
  return false;
}
int arg_as_int(const OpArg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  // The cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
  if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  return 0;
}
float arg_as_float(const OpArg& a) {
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1.0f : 0.0f;
  return 0.0f;
}
std::string arg_as_string(const OpArg& a) {
  // Numbers and bools are not formatted as text; they give an empty string.
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  return {};
}

void BoundCall::invoke() const {
  SceneObject* o = target.get();
  if (!o) {
    Log::warning("a bound call to '" + op + "' has no target object");
    return;
  }
  Engine& e = o->engine();
  if (component.empty()) {
    if (op == "set_active") o->set_active(arg_as_bool(arg));
    return;
  }
  Component* c = o->get_component(component);
  if (!c) {
    Log::warning("a bound call to " + component + "." + op + " found no " + component + " on '" +
                 o->path() + "'");
    return;
  }
  // Handled ahead of the type's table, so this name works on a component of any registered type
  // and hides an operation registered under it.
  if (op == "set_enabled") {
    c->set_enabled(arg_as_bool(arg));
    return;
  }
  // The type cannot be null here, because get_component by name skips components without one.
  if (const OpInfo* info = c->type()->find_op(op))
    e.guarded(op.c_str(), c, [&] { info->invoke(*c, arg); });
}

const FieldInfo* TypeInfo::find_field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const FieldInfo* TypeInfo::find_private_field(std::string_view n) const {
  for (auto& f : private_fields)
    if (f.name == n) return &f;
  // TypeBuilder::base copies fields and operations into the derived type but not private fields,
  // so these are looked up along the base chain.
  return base ? base->find_private_field(n) : nullptr;
}

const OpInfo* TypeInfo::find_op(std::string_view n) const {
  // Later entries win, so a derived type's operation replaces a base operation of that name.
  for (auto it = ops.rbegin(); it != ops.rend(); ++it)
    if (it->name == n) return &*it;
  return nullptr;
}

bool TypeInfo::is_a(std::string_view type_name) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->name == type_name) return true;
  return false;
}

namespace {

SceneObject* mapped(const ReferenceMapping& mapping, SceneObject* source) {
  for (auto& [from, to] : mapping)
    if (from == source) return to;
  return nullptr;
}

void remap_value(const FieldType& type, void* value, const ReferenceMapping& mapping) {
  switch (type.kind) {
    case FieldKind::Object: {
      auto* ref = static_cast<ObjectRef*>(value);
      // A target outside the mapping keeps its old value, so the reference goes on pointing at the
      // original object.
      if (SceneObject* to = mapped(mapping, ref->get())) *ref = ObjectRef(to);
      break;
    }
    case FieldKind::ComponentRef: {
      Component* c = type.get_component(value);
      if (!c) break;
      SceneObject* to = mapped(mapping, &c->object());
      if (!to) break;
      // Components are matched by position: a reference to the third component of the source
      // becomes the third of its counterpart, so both objects must hold their components in the
      // same order.
      auto& from_list = c->object().components();
      for (std::size_t i = 0; i < from_list.size() && i < to->components().size(); ++i)
        if (from_list[i].get() == c) type.set_component(value, to->components()[i].get());
      break;
    }
    case FieldKind::Calls:
      for (auto& call : *static_cast<BoundCalls*>(value))
        if (SceneObject* to = mapped(mapping, call.target.get())) call.target = ObjectRef(to);
      break;
    case FieldKind::List:
      for (std::size_t i = 0, n = type.size(value); i < n; ++i)
        remap_value(*type.element, type.at(value, i), mapping);
      break;
    case FieldKind::Struct:
      for (auto& m : type.members) remap_value(m.type, m.of(value), mapping);
      break;
    default:
      break;
  }
}

}  // namespace

void TypeInfo::remap_references(Component& c, const ReferenceMapping& mapping) const {
  void* self_ptr = self(c);
  // Base fields are already in this list; private fields are left as they are.
  for (auto& f : fields) remap_value(f.type, f.of(self_ptr), mapping);
}

Registry& Registry::instance() {
  static Registry registry;
  return registry;
}

TypeInfo& Registry::add(TypeInfo info) {
  auto it = by_name_.find(info.name);
  TypeInfo* slot;
  if (it != by_name_.end()) {
    slot = it->second;  // registering again replaces the description
    // Must come before the assignment, which overwrites the old type key. Assigning in place keeps
    // TypeInfo pointers held by components and derived types valid.
    by_type_.erase(slot->type);
    *slot = std::move(info);
  } else {
    // Held by unique_ptr so that growth of the vector does not move a description others point to.
    // The name is read back through slot because info has been moved from.
    types_.push_back(std::make_unique<TypeInfo>(std::move(info)));
    slot = types_.back().get();
    by_name_[slot->name] = slot;
  }
  by_type_[slot->type] = slot;
  return *slot;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

}  // namespace engine

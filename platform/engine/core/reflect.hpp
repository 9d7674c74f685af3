#pragma once
// Reflection for scene data: each component type describes its fields and operations once,
//
//   static void describe(engine::TypeBuilder<GamePlay>& t) {
//     t.field("currentLevelIndex", &GamePlay::currentLevelIndex);
//     t.op("LevelCompleteAction", &GamePlay::LevelCompleteAction);
//   }
//
// and the registry maps type names to those descriptions. The scene loader sets fields and
// binds events by name, the automation protocol reads and writes fields, and copies redirect
// their internal references, all through this one table.
#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/core/handle.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/sequence.hpp"

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Material;
struct Sprite;

// The argument a binding passes to an operation.
using OpArg = std::variant<std::monostate, bool, int, float, std::string>;
enum class ArgKind { None, Bool, Int, Float, String };
const char* to_string(ArgKind k);

// A call bound in scene data: a button's click, a clip event, a death event.
struct BoundCall {
  ObjectRef target;
  std::string component;  // empty: an operation of the object itself ("set_active")
  std::string op;
  OpArg arg;
  void invoke() const;
};
using BoundCalls = std::vector<BoundCall>;

enum class FieldKind {
  Int,
  Float,
  Bool,
  String,
  Color,
  Vec2,
  Vec3,
  Object,
  ComponentRef,
  Material,
  Sprite,
  Enum,
  Calls,
  List,
  Struct
};

struct FieldInfo;

struct FieldType {
  FieldKind kind = FieldKind::Int;
  // ComponentRef: the component's C++ type, and how to find it on an object / set the field.
  std::type_index component_type = typeid(void);
  Component* (*find_on)(const SceneObject&) = nullptr;
  void (*set_component)(void* field, Component*) = nullptr;
  Component* (*get_component)(const void* field) = nullptr;
  // Enum: the value names by number (may be empty).
  std::vector<std::string> enum_names;
  // List: element type and container operations; a fixed list (std::array) holds exactly
  // `max_size` elements, a bounded one (BoundedList) any number up to it, 0 means no bound.
  std::shared_ptr<FieldType> element;
  std::size_t max_size = 0;
  bool fixed = false;
  std::size_t (*size)(const void*) = nullptr;
  bool (*resize)(void*, std::size_t) = nullptr;
  void* (*at)(void*, std::size_t) = nullptr;
  // Struct: its members, addressed from the struct.
  std::vector<FieldInfo> members;
};

struct FieldInfo {
  std::string name;
  FieldType type;
  void* (*address)(void* owner, const void* member) = nullptr;
  std::shared_ptr<const void> member;  // the member pointer, type-erased
  void* of(void* owner) const { return address(owner, member.get()); }
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> invoke;
};

using ReferenceMapping = std::vector<std::pair<SceneObject*, SceneObject*>>;

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  const TypeInfo* base = nullptr;
  std::vector<FieldInfo> fields;  // base fields first
  // State a component keeps for itself: readable by tools and tests, never set by a scene or a
  // tool (the component's own code is its only writer).
  std::vector<FieldInfo> private_fields;
  std::vector<OpInfo> ops;
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  void* (*self)(Component&) = nullptr;  // the component as its own type, for field addresses

  const FieldInfo* find_field(std::string_view n) const;
  const FieldInfo* find_private_field(std::string_view n) const;
  const OpInfo* find_op(std::string_view n) const;
  bool is_a(std::string_view type_name) const;
  void remap_references(Component& c, const ReferenceMapping& mapping) const;
};

class Registry {
 public:
  static Registry& instance();
  TypeInfo& add(TypeInfo info);
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  const TypeInfo* find_type_of(const Component& c) const { return find(typeid(c)); }
  const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

  template <class T>
  void add();  // T::describe(TypeBuilder<T>&)
  // More operations for a type a lower layer registered: a layer above names its own rules on
  // the type where they are bound (the game's defeat rules on the kit's damage component). Does
  // nothing when T is not registered.
  template <class T, class Describe>
  void extend(Describe&& describe);

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> by_name_;
  std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

// A list field that holds any number of elements up to N: a scene writes as many as it needs.
template <class T, std::size_t N>
struct BoundedList : std::vector<T> {
  static constexpr std::size_t kMaxSize = N;
  using std::vector<T>::vector;
};

// ---- field type deduction ----

template <class T>
struct is_handle : std::false_type {};
template <class T>
struct is_handle<Handle<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_bounded_list : std::false_type {};
template <class T, std::size_t N>
struct is_bounded_list<BoundedList<T, N>> : std::true_type {};
template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};

template <class S>
class StructBuilder;

template <class M>
FieldType field_type_of(std::vector<std::string> enum_names = {});

template <class Owner, class M>
FieldInfo make_field(std::string name, M Owner::*member, std::vector<std::string> enum_names = {}) {
  FieldInfo f;
  f.name = std::move(name);
  f.type = field_type_of<M>(std::move(enum_names));
  f.member = std::make_shared<M Owner::*>(member);
  f.address = [](void* owner, const void* m) -> void* {
    auto ptr = *static_cast<M Owner::*const*>(m);
    return &(static_cast<Owner*>(owner)->*ptr);
  };
  return f;
}

// A field stored one level down, in a group of members (`owner.group.member`), under a name of
// its own: the owner keeps related storage together while its names stay flat.
template <class Owner, class G, class M>
FieldInfo make_grouped_field(std::string name, G Owner::*group, M G::*member,
                             std::vector<std::string> enum_names = {}) {
  using Path = std::pair<G Owner::*, M G::*>;
  FieldInfo f;
  f.name = std::move(name);
  f.type = field_type_of<M>(std::move(enum_names));
  f.member = std::make_shared<Path>(group, member);
  f.address = [](void* owner, const void* m) -> void* {
    const Path& path = *static_cast<const Path*>(m);
    return &((static_cast<Owner*>(owner)->*path.first).*path.second);
  };
  return f;
}

template <class S>
class StructBuilder {
 public:
  template <class M>
  StructBuilder& field(std::string name, M S::*member, std::vector<std::string> enum_names = {}) {
    members.push_back(make_field(std::move(name), member, std::move(enum_names)));
    return *this;
  }
  std::vector<FieldInfo> members;
};

template <class M>
FieldType field_type_of(std::vector<std::string> enum_names) {
  FieldType t;
  if constexpr (std::is_same_v<M, int>) {
    t.kind = FieldKind::Int;
  } else if constexpr (std::is_same_v<M, float>) {
    t.kind = FieldKind::Float;
  } else if constexpr (std::is_same_v<M, bool>) {
    t.kind = FieldKind::Bool;
  } else if constexpr (std::is_same_v<M, std::string>) {
    t.kind = FieldKind::String;
  } else if constexpr (std::is_same_v<M, Color>) {
    t.kind = FieldKind::Color;
  } else if constexpr (std::is_same_v<M, glm::vec2>) {
    t.kind = FieldKind::Vec2;
  } else if constexpr (std::is_same_v<M, glm::vec3>) {
    t.kind = FieldKind::Vec3;
  } else if constexpr (std::is_same_v<M, ObjectRef>) {
    t.kind = FieldKind::Object;
  } else if constexpr (std::is_same_v<M, std::shared_ptr<Material>>) {
    t.kind = FieldKind::Material;
  } else if constexpr (std::is_same_v<M, std::shared_ptr<Sprite>>) {
    t.kind = FieldKind::Sprite;
  } else if constexpr (std::is_same_v<M, BoundCalls>) {
    t.kind = FieldKind::Calls;
  } else if constexpr (is_handle<M>::value) {
    using C = std::remove_pointer_t<decltype(std::declval<M>().get())>;
    static_assert(std::is_base_of_v<Component, C>, "handles point at objects or components");
    t.kind = FieldKind::ComponentRef;
    t.component_type = typeid(C);
    t.find_on = [](const SceneObject& o) -> Component* { return o.get_component<C>(); };
    t.set_component = [](void* field, Component* c) {
      *static_cast<M*>(field) = M(c ? dynamic_cast<C*>(c) : nullptr);
    };
    t.get_component = [](const void* field) -> Component* {
      return static_cast<const M*>(field)->get();
    };
  } else if constexpr (std::is_enum_v<M>) {
    static_assert(sizeof(M) == sizeof(int), "enum fields are stored as int");
    t.kind = FieldKind::Enum;
    t.enum_names = std::move(enum_names);
  } else if constexpr (is_bounded_list<M>::value) {
    using E = typename M::value_type;
    t.kind = FieldKind::List;
    t.element = std::make_shared<FieldType>(field_type_of<E>(std::move(enum_names)));
    t.max_size = M::kMaxSize;
    t.size = [](const void* v) { return static_cast<const M*>(v)->size(); };
    t.resize = [](void* v, std::size_t n) {
      if (n > M::kMaxSize) return false;
      static_cast<M*>(v)->resize(n);
      return true;
    };
    t.at = [](void* v, std::size_t i) -> void* { return &(*static_cast<M*>(v))[i]; };
  } else if constexpr (is_vector<M>::value) {
    using E = typename M::value_type;
    t.kind = FieldKind::List;
    t.element = std::make_shared<FieldType>(field_type_of<E>(std::move(enum_names)));
    t.size = [](const void* v) { return static_cast<const M*>(v)->size(); };
    t.resize = [](void* v, std::size_t n) {
      static_cast<M*>(v)->resize(n);
      return true;
    };
    t.at = [](void* v, std::size_t i) -> void* { return &(*static_cast<M*>(v))[i]; };
  } else if constexpr (is_std_array<M>::value) {
    using E = typename M::value_type;
    t.kind = FieldKind::List;
    t.element = std::make_shared<FieldType>(field_type_of<E>(std::move(enum_names)));
    t.max_size = std::tuple_size_v<M>;
    t.fixed = true;
    t.size = [](const void*) { return std::tuple_size_v<M>; };
    t.resize = [](void*, std::size_t n) { return n == std::tuple_size_v<M>; };
    t.at = [](void* v, std::size_t i) -> void* { return &(*static_cast<M*>(v))[i]; };
  } else {
    // A record with its own description: static void describe(StructBuilder<M>&).
    StructBuilder<M> b;
    M::describe(b);
    t.kind = FieldKind::Struct;
    t.members = std::move(b.members);
  }
  return t;
}

// ---- operations ----

template <class A>
constexpr ArgKind arg_kind_of() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, int>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    return ArgKind::String;
  else
    static_assert(sizeof(A) == 0,
                  "operations take no argument, a bool, an int, a float or a string");
}

// Converts a bound argument to what the operation takes (an int binding may feed a float).
bool arg_as_bool(const OpArg& a);
int arg_as_int(const OpArg& a);
float arg_as_float(const OpArg& a);
std::string arg_as_string(const OpArg& a);

template <class A>
std::decay_t<A> arg_as(const OpArg& a) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return arg_as_bool(a);
  else if constexpr (std::is_same_v<D, int>)
    return arg_as_int(a);
  else if constexpr (std::is_same_v<D, float>)
    return arg_as_float(a);
  else
    return arg_as_string(a);
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M, class C>
  TypeBuilder& field(std::string name, M C::*member, std::vector<std::string> enum_names = {}) {
    info_.fields.push_back(
        make_field<T, M>(std::move(name), static_cast<M T::*>(member), std::move(enum_names)));
    return *this;
  }
  // A member of one of the component's groups, named as if it were the component's own:
  //   t.field("LevelComplete", &GamePlay::outcome, &GamePlay::Outcome::LevelComplete);
  template <class G, class M, class C>
  TypeBuilder& field(std::string name, G C::*group, M G::*member,
                     std::vector<std::string> enum_names = {}) {
    info_.fields.push_back(make_grouped_field<T, G, M>(std::move(name), static_cast<G T::*>(group),
                                                       member, std::move(enum_names)));
    return *this;
  }

  // Operations: no argument, or one bool / int / float / string argument. An operation that
  // returns a sequence starts it on the component; other results are dropped.
  template <class R, class C>
  TypeBuilder& op(std::string name, R (C::*fn)()) {
    info_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const OpArg&) {
                           if constexpr (std::is_void_v<R>)
                             (static_cast<T&>(c).*fn)();
                           else
                             finish(c, (static_cast<T&>(c).*fn)());
                         }});
    return *this;
  }
  template <class R, class C, class A>
  TypeBuilder& op(std::string name, R (C::*fn)(A)) {
    info_.ops.push_back({std::move(name), arg_kind_of<A>(), [fn](Component& c, const OpArg& a) {
                           if constexpr (std::is_void_v<R>)
                             (static_cast<T&>(c).*fn)(arg_as<A>(a));
                           else
                             finish(c, (static_cast<T&>(c).*fn)(arg_as<A>(a)));
                         }});
    return *this;
  }
  // A custom operation, for names that are not a single member function.
  TypeBuilder& op(std::string name, ArgKind arg, std::function<void(T&, const OpArg&)> fn) {
    info_.ops.push_back({std::move(name), arg, [fn = std::move(fn)](Component& c, const OpArg& a) {
                           fn(static_cast<T&>(c), a);
                         }});
    return *this;
  }

  // A field the component keeps for itself (see TypeInfo::private_fields).
  template <class M, class C>
  TypeBuilder& private_field(std::string name, M C::*member) {
    info_.private_fields.push_back(make_field<T, M>(std::move(name), static_cast<M T::*>(member)));
    return *this;
  }

  template <class B>
  TypeBuilder& base() {
    const TypeInfo* b = Registry::instance().find(typeid(B));
    if (b) {
      info_.base = b;
      info_.fields.insert(info_.fields.begin(), b->fields.begin(), b->fields.end());
      info_.ops.insert(info_.ops.begin(), b->ops.begin(), b->ops.end());
    }
    return *this;
  }

 private:
  template <class V>
  static void finish(Component& c, V&& value) {
    if constexpr (std::is_same_v<std::decay_t<V>, TimedSequence>)
      c.start_sequence(std::move(value));
    (void)c;
    (void)value;
  }
  TypeInfo& info_;
};

template <class T>
void Registry::add() {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo info;
  info.name = T::kTypeName;
  info.type = typeid(T);
  if constexpr (std::is_default_constructible_v<T>)
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  if constexpr (std::is_copy_constructible_v<T>)
    info.clone = [](const Component& c) {
      return std::unique_ptr<Component>(std::make_unique<T>(static_cast<const T&>(c)));
    };
  info.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
  TypeInfo& added = add(std::move(info));
  TypeBuilder<T> builder(added);
  T::describe(builder);
}

template <class T, class Describe>
void Registry::extend(Describe&& describe) {
  auto it = by_type_.find(typeid(T));
  if (it == by_type_.end()) return;
  TypeBuilder<T> builder(*it->second);
  describe(builder);
}

}  // namespace engine

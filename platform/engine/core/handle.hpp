#pragma once
// Handles: references to scene objects and components that read as empty once the target is
// destroyed (also by a scene unload). Game code tests a handle before use; an empty handle that
// is dereferenced throws MissingReference, which the engine catches around every callback and
// reports in the log, so one broken reference never takes the game down.
#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine {

class SceneObject;
class Component;

struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a live object
  friend bool operator==(ObjectId, ObjectId) = default;
};

class MissingReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Defined by the engine: the live object with this id, or nullptr.
SceneObject* resolve_object(ObjectId id);
ObjectId id_of(const SceneObject& object);
ObjectId id_of(const Component& component);

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : raw_(target) {
    if (target) id_ = id_of(*target);
  }

  T* get() const { return raw_ && resolve_object(id_) ? raw_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return &**this; }
  T& operator*() const {
    T* target = get();
    if (!target) throw MissingReference("a reference is unset or its object was destroyed");
    return *target;
  }
  void reset() { *this = Handle(); }
  ObjectId object_id() const { return id_; }
  // The raw pointer, live or not: only for identity comparisons.
  T* raw() const { return raw_; }

  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

 private:
  ObjectId id_;
  T* raw_ = nullptr;
};

using ObjectRef = Handle<SceneObject>;

}  // namespace engine

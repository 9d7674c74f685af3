#pragma once
// Static members of game classes, with their names and initial values, so a new run (the
// runner's restart_app, every test) starts from the initial values and the automation protocol
// can read and write them by name ("MainMenuGame.WhichLevelLoad") as JSON text; each is one of
// the run's named values (named_values.hpp). Only the game's own classes keep statics; what the
// engine and its services keep for a run lives in the run (Engine::run_state).
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/core/handle.hpp"

namespace engine {

std::string static_json_text(int v);
std::string static_json_text(float v);
std::string static_json_text(bool v);
std::string static_json_text(const std::string& v);
std::string static_json_text_object(const SceneObject* o);  // its path, or null
bool static_parse(std::string_view text, int& v);
bool static_parse(std::string_view text, float& v);
bool static_parse(std::string_view text, bool& v);
bool static_parse(std::string_view text, std::string& v);

template <class T>
struct is_static_handle : std::false_type {};
template <class T>
struct is_static_handle<Handle<T>> : std::true_type {};

// A value as the protocol reads it (JSON text) and writes it (false for a wrong type). Handles
// read as their object's path, or null, and cannot be written.
inline const SceneObject* static_object_of(const SceneObject& o) {
  return &o;
}
template <class C>
const SceneObject* static_object_of(const C& c) {
  return resolve_object(id_of(c));
}
template <class T>
std::string static_read(const T& value) {
  if constexpr (is_static_handle<T>::value) {
    auto* target = value.get();
    return static_json_text_object(target ? static_object_of(*target) : nullptr);
  } else {
    return static_json_text(value);
  }
}
template <class T>
bool static_write(std::string_view text, T& value) {
  if constexpr (is_static_handle<T>::value) {
    return false;
  } else {
    return static_parse(text, value);
  }
}

// A static member of a game class: its name and initial value stay with it, so the class's
// layer adds it to the run's named values (NamedValues::add_static in its registration call) and
// a new run starts it from the initial value again.
template <class T>
class Static {
 public:
  Static(std::string name, T initial = T{})
      : name_(std::move(name)), initial_(initial), value_(initial) {}
  Static(const Static&) = delete;

  const std::string& name() const { return name_; }
  void reset() { value_ = initial_; }

  T& get() { return value_; }
  const T& get() const { return value_; }
  operator T&() { return value_; }
  operator const T&() const { return value_; }
  Static& operator=(const T& v) {
    value_ = v;
    return *this;
  }
  // Handles chain through: GamePlay::Instance->outcome.Lives.
  T& operator->() { return value_; }
  T& operator*() { return value_; }

 private:
  std::string name_;
  T initial_;
  T value_;
};

}  // namespace engine

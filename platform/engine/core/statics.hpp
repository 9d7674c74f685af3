#pragma once
// Static members of game classes. Each registers its name and initial value, so a new run (the
// runner's restart_app, every test) starts from the initial values, and the automation protocol
// can read and write them by name ("MainMenuGame.WhichLevelLoad") as JSON text. Only the game's
// own classes keep statics; what the engine and its services keep for a run lives in the run
// (Engine::run_state) and is named through run_values.hpp.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/core/handle.hpp"

namespace engine {

struct StaticEntry {
  std::string name;
  std::function<void()> reset;
  std::function<std::string()> read;            // JSON text
  std::function<bool(std::string_view)> write;  // JSON text; false for a wrong type
};

// The entry called `name` in a list of named entries (the statics, the run's values), or nullptr.
template <class Entry>
const Entry* find_named(const std::vector<Entry>& entries, std::string_view name) {
  for (const Entry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

class StaticRegistry {
 public:
  static void add(StaticEntry entry);
  static void reset_all();
  static const StaticEntry* find(std::string_view name);
  static const std::vector<StaticEntry>& all();
};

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

template <class T>
class Static {
 public:
  Static(std::string name, T initial = T{}) : value_(initial) {
    StaticEntry e;
    e.name = std::move(name);
    e.reset = [this, initial] { value_ = initial; };
    e.read = [this] { return static_read(value_); };
    e.write = [this](std::string_view text) { return static_write(text, value_); };
    StaticRegistry::add(std::move(e));
  }
  Static(const Static&) = delete;

  T& get() { return value_; }
  const T& get() const { return value_; }
  operator T&() { return value_; }
  operator const T&() const { return value_; }
  Static& operator=(const T& v) {
    value_ = v;
    return *this;
  }
  // Handles chain through: GamePlay::Instance->Lives.
  T& operator->() { return value_; }
  T& operator*() { return value_; }

 private:
  T value_;
};

}  // namespace engine

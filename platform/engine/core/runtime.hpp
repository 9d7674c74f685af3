/*
 * Forwards short static calls to the engine that Engine::current() returns at that moment. The
 * structs hold no data, so nothing here goes stale when one engine replaces another, and they are
 * used without creating an object. Time, preferences, scenes, objects, application services and
 * the audio listener are all reached this way, and any checking of arguments is left to the
 * engine.
 */
#pragma once
// The facades game code calls, all on the running engine (Engine::current()):
//   Time::time_scale(), Prefs::get_int("Coins"), Scenes::load("MainMenu"),
//   Objects::find_with_tag("Player"), Application::reachability() ...
#include <string>
#include <string_view>

#include "platform/engine/components/audio.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/persistence/prefs.hpp"

namespace engine {

// delta_time and unscaled_delta_time differ in their source: the second reads the engine's real
// step. The running clocks are doubles, while the steps are floats.
struct Time {
  static float delta_time() { return Engine::current().delta_time(); }
  static float unscaled_delta_time() { return Engine::current().real_delta_time(); }
  static double time() { return Engine::current().time(); }
  static double real_time() { return Engine::current().real_time(); }
  static float time_scale() { return Engine::current().time_scale(); }
  static void set_time_scale(float s) { Engine::current().set_time_scale(s); }
  static std::uint64_t frame() { return Engine::current().frame(); }
};

struct Prefs {
  static int get_int(std::string_view key) { return Engine::current().prefs().get_int(key); }
  static int get_int(std::string_view key, int fallback) {
    return Engine::current().prefs().get_int(key, fallback);
  }
  static void set_int(std::string_view key, int value) {
    Engine::current().prefs().set_int(key, value);
  }
  static bool has_key(std::string_view key) { return Engine::current().prefs().has_key(key); }
};

struct Scenes {
  static void load(std::string_view name) { Engine::current().request_load(name); }
  // A literal 0 selects this overload, since int is an exact match.
  static void load(int build_index) { Engine::current().request_load(build_index); }
  static int active_index() { return Engine::current().active_scene_index(); }
  // Hands on a reference, so a caller that needs the name after a scene change should keep its own
  // copy.
  static const std::string& active_name() { return Engine::current().active_scene_name(); }
};

struct Objects {
  static SceneObject* find_with_tag(std::string_view tag) {
    return Engine::current().find_with_tag(tag);
  }
  static SceneObject& instantiate(SceneObject& original, glm::vec3 position, glm::quat rotation) {
    return Engine::current().instantiate(original, position, rotation);
  }
  static void destroy(SceneObject& o) { Engine::current().destroy(o); }
  static void survive_loads(SceneObject& o) { Engine::current().survive_loads(o); }
};

struct Application {
  static void quit() { Engine::current().quit(); }
  static void open_url(std::string_view url) { Engine::current().open_url(url); }
  static Reachability reachability() { return Engine::current().reachability(); }
  // Anything but NotReachable counts as online, including an enumerator added later.
  static bool online() { return reachability() != Reachability::NotReachable; }
  static void set_never_sleep(bool never) { Engine::current().set_never_sleep(never); }
};

// Reads and writes the fields of the engine's listener directly; set_volume stores the number as
// given, with no clamping.
struct Listener {
  static AudioListener& get() { return Engine::current().listener(); }
  static bool paused() { return get().pause; }
  static void set_paused(bool p) { get().pause = p; }
  static float volume() { return get().volume; }
  static void set_volume(float v) { get().volume = v; }
};

}  // namespace engine

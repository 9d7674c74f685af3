/*
 * Runs menu code inside a test process and reads back what it did, mostly from the engine's trace,
 * the log and the stored preferences. The simpler fixture registers the game's types and clears
 * the touch input around each test, and the counting helpers all scan the trace from its start.
 * The scene fixture builds on it, replacing the engine with one that builds scenes from the
 * content folder and adding lookups by object name. Preferences a screen reads at start-up have to
 * be set before the scene is loaded; after that a test presses buttons and steps frames.
 */
#pragma once
// Fixtures for the menu screens.
//
// MenuSceneTest runs the shipped scenes ("MainMenu", "Scooter Selection", "Cafe") in-process on a
// fresh store, so a test drives the real buttons and sees the real wiring; MenuUnitTest is a
// bare engine for small hand-built fixtures.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/register.hpp"
#include "platform/engine/components/audio.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/input/touch_input.hpp"
#include "platform/services/simulated_ads.hpp"
#include "tests/support/test_engine.hpp"

namespace menus_test {

// CAFE_CONTENT overrides the folder. Without it the path is relative, so the tests must be started
// from the directory that holds "content".
inline std::filesystem::path content_folder() {
  if (const char* env = std::getenv("CAFE_CONTENT")) return env;
  return std::filesystem::path("content");
}

class MenuUnitTest : public cafe_test::EngineTest {
 protected:
  // The touch input is static and shared by all tests in the process, so it is cleared here and
  // again in the destructor; a key still held at the end of one test would otherwise be down in
  // the next.
  MenuUnitTest() {
    game::register_all();
    input::TouchInput::reset();
  }
  ~MenuUnitTest() override { input::TouchInput::reset(); }

  // Design-event identifiers sent so far ("MainMenu:PlayButtonClick:1"), in order.
  std::vector<std::string> design_events() const {
    std::vector<std::string> ids;
    for (const auto& e : engine_->trace().since(0))
      if (e.kind == "analytics" && e.data.value("type", "") == "design")
        ids.push_back(e.data.value("id", ""));
    return ids;
  }
  int count_design(const std::string& id) const {
    int n = 0;
    // The comparison yields 0 or 1, so the sum is the number of exact matches.
    for (const auto& d : design_events()) n += d == id;
    return n;
  }
  // `path` is the full object path that the trace records, as path_of returns it; a bare object
  // name would normally match nothing and give 0.
  int plays_of(const std::string& path) const {
    int n = 0;
    for (const auto& e : engine_->trace().since(0))
      if (e.kind == "audio" && e.data.value("source", "") == path &&
          e.data.value("op", "") == "play")
        ++n;
    return n;
  }
  // The `field` of every trace event of `kind`, in order (null where an event lacks it).
  std::vector<nlohmann::json> events_of(const std::string& kind, const std::string& field) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : engine_->trace().since(0))
      if (e.kind == kind) out.push_back(e.data.contains(field) ? e.data[field] : nlohmann::json());
    return out;
  }
  // An empty `format` counts the operation for every ad format.
  int count_ad_op(const std::string& op, const std::string& format = "") const {
    int n = 0;
    for (const auto& e : engine_->trace().since(0))
      if (e.kind == "ad" && e.data.value("op", "") == op &&
          (format.empty() || e.data.value("format", "") == format))
        ++n;
    return n;
  }
  int log_count(const std::string& text) const {
    int n = 0;
    // The whole line has to match, not a part of it, so a line with a different number at its end
    // is not counted.
    for (const auto& line : log_lines()) n += line == text;
    return n;
  }
  int pref(const std::string& key) { return engine::Prefs::get_int(key); }
  void set_pref(const std::string& key, int v) { engine::Prefs::set_int(key, v); }
};

class MenuSceneTest : public MenuUnitTest {
 protected:
  // The base class has already made an engine. It is destroyed before the new one is created, so
  // two engines do not exist side by side.
  MenuSceneTest() : library_(content_folder()) {
    engine::EngineConfig config;
    config.build_scenes = library_.build_list();
    // The builder captures `this` and uses library_, so scenes can be loaded only while the
    // fixture is alive.
    config.builder = [this](engine::Engine& e, const std::string& name) {
      library_.build(e, name);
    };
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(std::move(config));
    std::ifstream settings(content_folder() / "settings.json");
    std::stringstream text;
    text << settings.rdbuf();
    engine::Settings::load_json(text.str());
  }

  void start_menu() {
    // Loading alone builds the scene, and the frame after it runs the first-frame work. Tests
    // about creation itself call load_now without this frame.
    engine().load_now("MainMenu");
    frames(1);
  }
  // A fresh installation whose player has accepted the consent screen.
  void start_accepted_menu() {
    start_menu();
    // The consent screen appears two seconds after the start, and press() refuses a hidden button,
    // so the wait has to go past that point.
    seconds(2.1);
    press("AcceptButton");
    frames(1);
  }

  engine::SceneObject* find(const std::string& name) const {
    engine::SceneObject* found = nullptr;
    engine_->for_each_object([&](engine::SceneObject& o) {
      // The first match wins and objects about to be destroyed are passed over. Inactive objects
      // are found too, which lets tests assert that a panel is hidden.
      if (!found && o.name() == name && !o.pending_destroy()) found = &o;
    });
    return found;
  }
  // Throws instead of returning null, so a misspelt name ends the test with the name and the scene
  // in the message.
  engine::SceneObject& object(const std::string& name) const {
    if (auto* o = find(name)) return *o;
    throw std::runtime_error("no object named " + name + " in scene " +
                             engine_->active_scene_name());
  }
  template <class T>
  T& component(const std::string& name) const {
    if (auto* c = object(name).get_component<T>()) return *c;
    throw std::runtime_error("object " + name + " lacks the component");
  }
  bool active(const std::string& name) const { return object(name).active_in_hierarchy(); }
  // The object's own switch, whatever its parents do. active() also needs every parent on, so a
  // panel can be on here and still be out of sight.
  bool active_self(const std::string& name) const { return object(name).active_self(); }
  bool interactable(const std::string& name) const {
    return component<engine::Button>(name).interactable;
  }
  bool image_enabled(const std::string& name) const {
    return component<engine::Image>(name).enabled();
  }
  engine::AudioSource& source(const std::string& name) const {
    return component<engine::AudioSource>(name);
  }
  std::string path_of(const std::string& name) const { return object(name).path(); }

  // Presses a button as a player does: only a visible, usable one.
  void press(const std::string& name) {
    auto& b = component<engine::Button>(name);
    // A failed ASSERT returns from press() alone: the test is marked as failed and goes on without
    // the click.
    ASSERT_TRUE(b.object().active_in_hierarchy()) << name << " is hidden";
    ASSERT_TRUE(b.interactable) << name << " is not interactable";
    b.Click();
  }

  const std::string& scene() const { return engine_->active_scene_name(); }

  // Steps frames until the scene is `name` (at most `limit` seconds); the seconds it took.
  double seconds_until_scene(const std::string& name, double limit = 10) {
    double t = 0;
    while (scene() != name && t < limit) {
      frames(1);
      t += 1.0 / 60.0;
    }
    return t;
  }

  services::SimulatedAdNetwork& network() { return services::SimulatedAdNetwork::instance(); }

  engine::SceneLibrary library_;
};

}  // namespace menus_test

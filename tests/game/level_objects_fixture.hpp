#pragma once
// A small gameplay scene for the level objects: a GamePlay controller set as GamePlay::Instance
// (its sounds and objects created on request), helpers to build objects, clips and a player rig,
// and counters over the trace.
#include <glm/glm.hpp>
#include <string>

#include "game/gameplay/GamePlay.hpp"
#include "game/register.hpp"
#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/fpskit/kit.hpp"
#include "platform/input/touch_input.hpp"
#include "tests/support/test_engine.hpp"

namespace level_objects_test {

class LevelObjectsTest : public cafe_test::EngineTest {
 protected:
  LevelObjectsTest() {
    game::register_all();
    input::TouchInput::reset();
    gp_ = engine().create_object("GamePlayController").add_component<GamePlay>();
    GamePlay::Instance = engine::Handle<GamePlay>(gp_);
  }
  ~LevelObjectsTest() override { input::TouchInput::reset(); }

  GamePlay& gp() { return *gp_; }

  engine::SceneObject& make(const std::string& name, engine::SceneObject* parent = nullptr) {
    return engine().create_object(name, parent);
  }

  // An object for a GamePlay object field (`gp().story.MiniGameStart`), named after the field.
  engine::SceneObject& gp_object(engine::ObjectRef& field, const std::string& name,
                                 bool active = true) {
    engine::SceneObject& o = make(name);
    o.set_active(active);
    field = o.handle();
    return o;
  }
  engine::SceneObject& gp_object(engine::ObjectRef GamePlay::LevelObjects::*field,
                                 const std::string& name, bool active = true) {
    return gp_object(gp().levelObjects.*field, name, active);
  }

  // An audio source for a GamePlay sound field; returns its path for play_count.
  std::string gp_sound(GamePlay::AudioRef GamePlay::Audio::*field, const std::string& name) {
    engine::SceneObject& o = make(name);
    gp().audio.*field = GamePlay::AudioRef(o.add_component<engine::AudioSource>());
    return o.path();
  }

  int play_count(const std::string& source_path) const {
    int n = 0;
    for (const auto& e : engine_->trace().since(0))
      if (e.kind == "audio" && e.data.value("source", "") == source_path &&
          e.data.value("op", "") == "play")
        ++n;
    return n;
  }

  int log_count(const std::string& text) const {
    int n = 0;
    for (const auto& line : log_lines())
      if (line == text) ++n;
    return n;
  }
  int completions() const { return log_count("How Much Time Level Complete"); }
  int failures() const { return log_count("Level Failed Called By Function"); }

  // A clip whose event at its end calls `op` on `component` of `target`.
  static engine::AnimationClip reporting_clip(const std::string& name, engine::SceneObject& target,
                                              const std::string& component, const std::string& op,
                                              float length = 0.5f) {
    engine::AnimationClip clip;
    clip.name = name;
    clip.length = length;
    engine::ClipEvent ev;
    ev.time = length;
    ev.calls.push_back(engine::BoundCall{target.handle(), component, op, {}});
    clip.events.push_back(ev);
    return clip;
  }

  // A clip that reports nothing back.
  static engine::AnimationClip silent_clip(const std::string& name) {
    engine::AnimationClip clip;
    clip.name = name;
    clip.length = 0.5f;
    return clip;
  }

  int trace_count(const std::string& kind) const {
    int n = 0;
    for (const auto& ev : engine_->trace().since(0))
      if (ev.kind == kind) ++n;
    return n;
  }

  static void hold(const char* axis, float value) { input::TouchInput::set_axis(axis, value); }

  // A player rig at the origin facing +z, eye 1.6 above the feet.
  fpskit::FirstPersonPlayer& rig() { return fpskit::build_player_rig(engine()); }
  static constexpr float kEye = 1.6f;

  // A unit box whose near face is `distance` in front of the rig's eye.
  engine::SceneObject& box_ahead(const std::string& name, const std::string& tag,
                                 float distance = 1.0f) {
    engine::SceneObject& o = make(name);
    o.set_tag(tag);
    o.transform().set_position({0.0f, kEye, distance + 0.5f});
    o.add_component<engine::BoxCollider>();
    return o;
  }

 private:
  GamePlay* gp_ = nullptr;
};

}  // namespace level_objects_test

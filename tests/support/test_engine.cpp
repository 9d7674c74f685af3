/*
 * Surrounds each test with a fresh engine and a log sink that collects lines into `log_`. The
 * constructor resets shared state before the engine exists, and the destructor undoes things in
 * reverse. Tests build a scene, step frames, then look up objects or log lines.
 */
#include "tests/support/test_engine.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/components/engine_types.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/data/scene_loader.hpp"

namespace cafe_test {

EngineTest::EngineTest() {
  engine::register_engine();
  engine::NamedValues::reset_statics();
  previous_sink_ = engine::Log::set_sink(
      [this](engine::LogLevel, std::string_view text) { log_.emplace_back(text); });
  engine_ = std::make_unique<engine::Engine>();
}

EngineTest::~EngineTest() {
  // The engine goes first, while the sink that writes to `log_` is still in place.
  engine_.reset();
  engine::Log::set_sink(previous_sink_);
}

void EngineTest::build(const nlohmann::json& objects) {
  engine_->begin_build();
  auto problems = engine::build_scene_document(*engine_, {{"objects", objects}}, "test.json");
  if (!problems.empty()) {
    // FAIL() returns from this function, so the build has to be aborted before it.
    engine_->abort_build();
    FAIL() << problems.front();
  }
  engine_->end_build();
}

void EngineTest::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) engine_->step_frame(dt);
}

engine::SceneObject& object_named(engine::Engine& engine, const std::string& name) {
  engine::SceneObject* found = nullptr;
  engine.for_each_object([&](engine::SceneObject& o) {
    if (!found && o.name() == name) found = &o;
  });
  if (!found) throw std::runtime_error("no object named " + name);
  return *found;
}

// Matches a whole log line, not a part of one.
bool EngineTest::logged(const std::string& text) const {
  return std::find(log_.begin(), log_.end(), text) != log_.end();
}

}  // namespace cafe_test

#pragma once
// A fixture for tests that drive the engine: a fresh engine with the engine's types registered,
// statics at their initial values, and the log captured.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"

namespace cafe_test {

// The first object of that name (not its path); a test failure when there is none.
engine::SceneObject& object_named(engine::Engine& engine, const std::string& name);

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  engine::Engine& engine() { return *engine_; }
  // Steps frames of 1/60 s (real time), as the runner does.
  void frames(int n, double dt = 1.0 / 60.0);
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
  // Builds a scene of `objects` (as in a scene file's "objects") into the engine and wakes it; a
  // test failure naming the first problem when the scene has any.
  void build(const nlohmann::json& objects);
  // The first object of that name; a test failure when there is none.
  engine::SceneObject& named(const std::string& name) { return object_named(*engine_, name); }
  bool logged(const std::string& text) const;
  const std::vector<std::string>& log_lines() const { return log_; }

  std::unique_ptr<engine::Engine> engine_;
  std::vector<std::string> log_;
  engine::Log::Sink previous_sink_;
};

}  // namespace cafe_test

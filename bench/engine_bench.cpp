// One frame of a scene the size the game reaches: 1,000 objects, 200 components with empty
// per-frame steps and 100 waiting sequences.
#include <benchmark/benchmark.h>

#include "platform/engine/components/engine_types.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/reflect.hpp"

namespace {

class Idle : public engine::Component {
 public:
  static constexpr const char* kTypeName = "BenchIdle";
  void on_frame() override {}
  // The wait is about 31 years, so a started sequence stays pending through the whole run.
  engine::TimedSequence Wait() { co_await engine::Seconds(1e9); }
  static void describe(engine::TypeBuilder<Idle>&) {}
};

void BM_FrameStep(benchmark::State& state) {
  engine::register_engine();
  engine::Registry::instance().add<Idle>();
  auto sink = engine::Log::set_sink({});
  engine::Engine e;
  std::vector<Idle*> idle;
  for (int i = 0; i < 1000; ++i) {
    engine::SceneObject& o = e.create_object("o" + std::to_string(i));
    // Objects 0, 5, 10 up to 995 get the component: 1000 / 5 = 200 entries in idle.
    if (i % 5 == 0) idle.push_back(o.add_component<Idle>());
  }
  // Only the first half of idle starts a sequence, which stays within its 200 entries.
  for (int i = 0; i < 100; ++i)
    idle[static_cast<std::size_t>(i)]->start_sequence(idle[static_cast<std::size_t>(i)]->Wait());
  // One untimed step first, so work done only on the first frame stays out of the measurement.
  e.step_frame();
  for (auto _ : state) e.step_frame();
  engine::Log::set_sink(sink);
}
BENCHMARK(BM_FrameStep);

}  // namespace

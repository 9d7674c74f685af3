/*
 * Draws random numbers from a generator kept in the engine's run state and seeded on first use,
 * whether that use is a draw, a reseed or a read of the named value.
 */
#include "platform/engine/core/random.hpp"

#include <random>
#include <string>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/named_values.hpp"

namespace engine {
namespace {
struct RandomRun {
  bool started = false;
  std::uint64_t seed = 0;
  std::mt19937_64 generator;
};

RandomRun& random_run(Engine& e) {
  RandomRun& run = e.run_state<RandomRun>();
  if (!run.started) {
    run.started = true;
    run.seed = e.random_seed();
    run.generator.seed(run.seed);
  }
  return run;
}

std::mt19937_64& generator() {
  return random_run(Engine::current()).generator;
}

}  // namespace

void Random::register_named_value() {
  NamedValues::add({"Random",
                    [](Engine& e) { return std::to_string(random_run(e).seed); },
                    [](Engine&, std::string_view) { return false; },
                    {}});
}

void Random::seed(std::uint64_t s) {
  // Going through random_run marks the run as started, so a later draw does not put the engine's
  // own seed back.
  RandomRun& run = random_run(Engine::current());
  run.seed = s;
  run.generator.seed(s);
}

int Random::range(int lo, int hi) {
  // An empty range returns lo without advancing the sequence. Otherwise range(0, 3) yields 0, 1 or
  // 2, as the distribution includes its upper bound.
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi - 1)(generator());
}

float Random::range(float lo, float hi) {
  if (hi <= lo) return lo;
  return std::uniform_real_distribution<float>(lo, hi)(generator());
}

float Random::value() {
  return range(0.0f, 1.0f);
}

}  // namespace engine

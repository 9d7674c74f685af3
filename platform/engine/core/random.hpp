#pragma once
// The one seeded random generator behind every random choice of the game, so a run with the same
// seed (cafe-sim --seed N) makes the same choices. Each engine run has its own generator, started
// from EngineConfig::random_seed: a new run starts the sequence again, and an engine made for a
// scene check draws nothing from the game's sequence. Drawing needs a running engine.
#include <cstdint>

namespace engine {

class Random {
 public:
  // Starts the running engine's sequence again from `seed`.
  static void seed(std::uint64_t seed);
  // Uniform in [min, max) for integers, as a spawner or camera pick expects.
  static int range(int min_inclusive, int max_exclusive);
  // Uniform in [min, max].
  static float range(float min_inclusive, float max_inclusive);
  static float value();  // [0, 1]
  // The protocol reads the number the run's sequence starts from as "Random" (it is chosen when
  // the run starts, and cannot be written). Part of engine::register_engine.
  static void register_named_value();
};

}  // namespace engine

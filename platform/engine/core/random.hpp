#pragma once
// The one seeded random generator behind every random choice of the game, so a run with the same
// seed (cafe-sim --seed N) makes the same choices.
#include <cstdint>

namespace engine {

class Random {
 public:
  static void seed(std::uint64_t seed);
  // Uniform in [min, max) for integers, as a spawner or camera pick expects.
  static int range(int min_inclusive, int max_exclusive);
  // Uniform in [min, max].
  static float range(float min_inclusive, float max_inclusive);
  static float value();  // [0, 1]
};

}  // namespace engine

#include "platform/engine/core/random.hpp"

#include <random>

#include "platform/engine/core/statics.hpp"

namespace engine {
namespace {
std::mt19937_64& generator() {
  static std::mt19937_64 g(1);
  return g;
}
std::uint64_t& seed_value() {
  static std::uint64_t s = 1;
  return s;
}
// A new run starts the sequence again from its seed.
const bool registered = [] {
  StaticRegistry::add({"Random", [] { generator().seed(seed_value()); },
                       [] { return std::to_string(seed_value()); },
                       [](std::string_view) { return false; }});
  return true;
}();
}  // namespace

void Random::seed(std::uint64_t s) {
  (void)registered;
  seed_value() = s;
  generator().seed(s);
}

int Random::range(int lo, int hi) {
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

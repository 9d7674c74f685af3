#pragma once
// 32-bit arithmetic for stored values (coins, level numbers, counters): a sum or product that
// leaves the range of int stops at its end instead of wrapping, so a balance near the limit plus
// a reward stays the largest balance rather than turning into a debt.
#include <cstdint>
#include <limits>

namespace engine {

constexpr int saturate(std::int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

constexpr int saturating_add(int a, int b) {
  return saturate(static_cast<std::int64_t>(a) + b);
}
constexpr int saturating_sub(int a, int b) {
  return saturate(static_cast<std::int64_t>(a) - b);
}
constexpr int saturating_mul(int a, int b) {
  return saturate(static_cast<std::int64_t>(a) * b);
}

}  // namespace engine

/*
 * Turns amounts and remaining seconds into display text.
 */
#include "game/gameplay/text_formats.hpp"

#include <cmath>
#include <cstdio>

namespace gameplay {

std::string grouped_amount(long long amount) {
  const bool negative = amount < 0;
  // Unsigned arithmetic so the most negative value has a magnitude too.
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(amount)
                                          : static_cast<unsigned long long>(amount);
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 gets one at i = 1 and i
    // = 4, giving "1,234,567". The i > 0 test keeps "123" from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return negative ? "-" + out : out;
}

std::string clock_text(float seconds_left) {
  const int minutes = static_cast<int>(std::floor(seconds_left / 60.0f));
  // Fractions are dropped, not rounded: 75.9 gives 1 minute and 15 seconds, "01:15".
  const int seconds = static_cast<int>(std::floor(std::fmod(seconds_left, 60.0f)));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, seconds);
  return buffer;
}

}  // namespace gameplay

#pragma once
// The two number formats the gameplay screens show.
#include <string>

namespace gameplay {

// "{0:0,0}": digits grouped in threes with commas, at least two digits (5 -> "05", 0 -> "00",
// 1234 -> "1,234"); a negative amount keeps its minus sign in front.
std::string grouped_amount(long long amount);

// "{0:00}:{1:00}" of the whole minutes and the whole seconds within the minute of `seconds_left`.
std::string clock_text(float seconds_left);

}  // namespace gameplay

#pragma once
// The scripted player's waiting limits, shared by its menu steps (autoplay.cpp) and its level
// plays (level_plays.cpp). Generous: each is several times what the scene needs, so only a stuck
// step trips one.
namespace runner {

inline constexpr double kMenuTimeout = 15.0;  // a loading screen is 2 s, 4 s with an interstitial
inline constexpr double kOpeningTimeout = 60.0;  // the longest opening runs 34 s without a skip
// One objective (a fire, a garbage piece, an opponent).
inline constexpr double kObjectiveTimeout = 60.0;
// The result screen opens 2 s after the deciding act.
inline constexpr double kOutcomeTimeout = 15.0;
// Waits that also watch for something else check it this often (game seconds).
inline constexpr double kSlice = 0.5;

}  // namespace runner

#pragma once
// The settings switches as the game reads them: each stores 0 for on; any other value (1, or one
// the switches never write) counts as off.
#include "platform/engine/core/runtime.hpp"

namespace saved_state {

inline bool setting_on(const char* key) {
  return engine::Prefs::get_int(key) == 0;
}

}  // namespace saved_state

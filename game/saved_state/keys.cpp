// The keys are constants; this file gives the saved-state folder its own translation unit.
#include "game/saved_state/keys.hpp"

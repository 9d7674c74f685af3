#include "apps/cafe-sim/runner.hpp"

/*
 * Enters the two on-screen control components in the engine's type registry with one call.
 */
#include "platform/input/register.hpp"

#include "platform/engine/core/reflect.hpp"
#include "platform/input/touch_controls.hpp"

namespace input {

void register_input() {
  auto& r = engine::Registry::instance();
  r.add<TouchAxisButton>();
  r.add<TouchStick>();
}

}  // namespace input

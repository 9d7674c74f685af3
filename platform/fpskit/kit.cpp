#include "platform/fpskit/register.hpp"

namespace fpskit {
void register_types() {}
}  // namespace fpskit

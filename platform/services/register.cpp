/*
 * Gathers the services' named-value registrations behind one call.
 */
#include "platform/services/register.hpp"

namespace services {

void register_services() {
  register_device_values();
  register_simulated_ads_values();
}

}  // namespace services

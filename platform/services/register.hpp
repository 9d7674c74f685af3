#pragma once
namespace services {
// Adds the services' named values (the rate pop-up's count, the minimap's target, the simulated
// ad network's behaviour) to the run's (engine::NamedValues). Called once at start-up with the
// other layers' registrations (game::register_all); safe to call again.
void register_services();
// Each file's part of it.
void register_device_values();
void register_simulated_ads_values();
}  // namespace services

#pragma once
namespace fpskit {
// Registers the kit's component types (player rig, held weapons, damage, opponents).
void register_types();
}  // namespace fpskit

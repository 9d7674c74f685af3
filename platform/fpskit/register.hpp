#pragma once
namespace fpskit {
// Registers the kit's component types (player rig, held weapons, damage, opponents) and its
// statics. Part of game::register_all; safe to call again.
void register_fpskit();
}  // namespace fpskit

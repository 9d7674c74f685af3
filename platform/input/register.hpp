#pragma once
namespace input {
// Registers the layer's component types (the on-screen controls a scene places). Part of
// game::register_all; safe to call again.
void register_input();
}  // namespace input

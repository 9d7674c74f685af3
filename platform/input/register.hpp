#pragma once
namespace input {
// Registers the layer's component types (the on-screen controls a scene places).
void register_types();
}  // namespace input

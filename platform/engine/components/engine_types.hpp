#pragma once
namespace engine {
// Registers the engine's own component types (colliders, audio, clips, user interface, renderers)
// so scene files can name them. Safe to call more than once.
void register_engine_types();
}  // namespace engine

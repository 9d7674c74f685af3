#pragma once
namespace engine {
// Registers the engine's own component types (colliders, audio, clips, user interface, renderers)
// so scene files can name them, and its named values (the random sequence's seed). Called once at
// start-up with the other layers' registrations (game::register_all); safe to call again.
void register_engine();
}  // namespace engine

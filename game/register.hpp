#pragma once
// The one registration of the whole program, made once at start-up (the runner's session, the
// scene checks, the tests' fixtures): every layer's component types, by name, for the scene
// files, and every layer's named values (engine::NamedValues: the game's statics, the run's
// values of the engine and the services) for the automation protocol. Nothing registers itself
// from a static initialiser. Safe to call again.
namespace game {
void register_all();
// The game's folders, each its types and its classes' statics.
void register_gameplay();
void register_menus();
void register_ads();
void register_crosspromo();
void register_level_objects();
void register_cues();
}  // namespace game

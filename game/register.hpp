#pragma once
// Makes every component type of the game known to the scene registry (by name), together with
// the engine's and the first-person kit's own types. Call once at start-up; safe to call again.
namespace game {
void register_all_types();
void register_gameplay_types();
void register_menus_types();
void register_ads_types();
void register_crosspromo_types();
void register_level_objects_types();
void register_cues_types();
}  // namespace game

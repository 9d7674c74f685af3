/*
 * Runs the registration functions in one fixed pass: the engine first, then input, services and
 * the first-person kit, and last the game's own folders.
 */
#include "game/register.hpp"

#include "platform/engine/components/engine_types.hpp"
#include "platform/fpskit/register.hpp"
#include "platform/input/register.hpp"
#include "platform/services/register.hpp"

namespace game {

void register_all() {
  engine::register_engine();
  input::register_input();
  services::register_services();
  fpskit::register_fpskit();
  register_ads();
  register_gameplay();
  register_menus();
  register_crosspromo();
  register_level_objects();
  register_cues();
}

}  // namespace game

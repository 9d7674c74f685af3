#include "game/register.hpp"

#include "platform/engine/components/engine_types.hpp"
#include "platform/fpskit/register.hpp"
#include "platform/input/register.hpp"

namespace game {

void register_all_types() {
  engine::register_engine_types();
  input::register_types();
  fpskit::register_types();
  register_ads_types();
  register_gameplay_types();
  register_menus_types();
  register_crosspromo_types();
  register_level_objects_types();
  register_cues_types();
}

}  // namespace game

/*
 * Enters the kit's component types in the engine's registry and one damage static in its named
 * values; a further kit component needs its own add line here.
 */
#include "platform/fpskit/register.hpp"

#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/fpskit/kit.hpp"

namespace fpskit {

void register_fpskit() {
  engine::NamedValues::add_static(CharacterDamage::DeadCounter_Level9);
  auto& r = engine::Registry::instance();
  r.add<FirstPersonPlayer>();
  r.add<FirstPersonInput>();
  r.add<HeldWeapon>();
  r.add<CharacterDamage>();
  r.add<BodyPartDamage>();
  r.add<FleeingNpc>();
  r.add<MeleeOpponent>();
  r.add<FootstepSounds>();
}

}  // namespace fpskit

#include "platform/fpskit/register.hpp"

#include "platform/engine/core/reflect.hpp"
#include "platform/fpskit/kit.hpp"

namespace fpskit {

void register_types() {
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

#include "platform/fpskit/held_weapon.hpp"

#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/fpskit/damage.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/fpskit/kit_sound.hpp"
#include "platform/input/touch_input.hpp"

namespace fpskit {
namespace {

// Scaled frame times summed over a swing fall a hair short of the swing time.
constexpr float kReadySlack = 1e-4f;

}  // namespace

void HeldWeapon::describe(engine::TypeBuilder<HeldWeapon>& t) {
  t.field("carried", &HeldWeapon::carried)
      .field("damage", &HeldWeapon::damage)
      .field("range", &HeldWeapon::range)
      .field("swingSeconds", &HeldWeapon::swingSeconds);
  t.op("Swing", &HeldWeapon::Swing);
}

FirstPersonPlayer* HeldWeapon::player() const {
  for (engine::SceneObject* o = &object(); o; o = o->parent())
    if (auto* p = o->get_component<FirstPersonPlayer>()) return p;
  return FirstPersonPlayer::find();
}

engine::Collider* HeldWeapon::Swing() {
  if (!swing_ready()) return nullptr;
  FirstPersonPlayer* p = player();
  if (!p || p->dead()) return nullptr;
  cooldown_ = swingSeconds;
  ++swings_;
  auto hit = p->cast_from_eye(range);
  if (!hit) return nullptr;
  // The punch is heard when it lands; a swing at the air makes no sound.
  play_own_sound(object());
  engine::Handle<engine::Collider> collider(hit->collider);
  engine::Engine::current().trace().emit(
      "fpskit", {{"event", "hit"}, {"weapon", object().name()}, {"target", hit->object().path()}});
  // The game's rule sees every hit before the kit's own damage, and may change the scene.
  p->weapon_hit.emit(*this, *collider);
  engine::Collider* still = collider.get();
  if (!still || still->object().pending_destroy()) return nullptr;
  apply_kit_damage(still->object(), damage);
  return still;
}

void HeldWeapon::on_frame() {
  // A frozen game (pause, result screens) neither recovers nor swings.
  if (engine::Time::time_scale() <= 0.0f) return;
  if (cooldown_ > 0.0f) {
    cooldown_ -= engine::Time::delta_time();
    if (cooldown_ <= kReadySlack) cooldown_ = 0.0f;
  }
  if (input::TouchInput::get_axis(input::axis::kFire) == 1.0f && swing_ready()) Swing();
}

bool apply_kit_damage(engine::SceneObject& target, float amount) {
  for (engine::SceneObject* o = &target; o; o = o->parent()) {
    if (auto* c = o->get_component<CharacterDamage>(); c && c->enabled()) {
      c->ApplyDamage(amount);
      return true;
    }
    if (auto* b = o->get_component<BodyPartDamage>(); b && b->enabled()) {
      b->ApplyDamage(amount);
      return true;
    }
  }
  return false;
}

}  // namespace fpskit

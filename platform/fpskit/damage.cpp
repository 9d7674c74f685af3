/*
 * Hit points only go down here, and the drop to 0 or below counts once, guarded by dead_. A body
 * part scales its damage and passes it to the nearest enabled character on its parent chain,
 * falling back to its own hit points when there is none.
 */
#include "platform/fpskit/damage.hpp"

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/trace.hpp"

namespace fpskit {

CharacterDamage::CharacterDamage(const CharacterDamage& other)
    : Component(other), hitPoints(other.hitPoints), onDeath(other.onDeath) {}

void CharacterDamage::describe(engine::TypeBuilder<CharacterDamage>& t) {
  t.field("hitPoints", &CharacterDamage::hitPoints).field("onDeath", &CharacterDamage::onDeath);
  t.op("ApplyDamage", &CharacterDamage::ApplyDamage);
}

void CharacterDamage::ApplyDamage(float amount) {
  // Written as a negated comparison so that NaN is refused too.
  if (dead_ || !(amount > 0.0f)) return;
  hitPoints -= amount;
  if (hitPoints > 0.0f) return;
  // Set before the handlers run, so a handler that deals damage here again returns at the top.
  dead_ = true;
  engine::ObjectRef self = object().handle();
  engine::Engine::current().trace().emit(
      "fpskit", {{"event", "character_death"}, {"object", object().path()}});
  // A handler may destroy this character or rebind the list; work on a copy.
  const engine::BoundCalls calls = onDeath;
  for (const auto& call : calls) call.invoke();
  // The handlers may have destroyed this component, so only locals are used from here on.
  if (engine::SceneObject* o = self.get(); o && !o->pending_destroy()) o->set_active(false);
}

BodyPartDamage::BodyPartDamage(const BodyPartDamage& other)
    : Component(other), hitPoints(other.hitPoints), damageScale(other.damageScale) {}

void BodyPartDamage::describe(engine::TypeBuilder<BodyPartDamage>& t) {
  t.field("hitPoints", &BodyPartDamage::hitPoints)
      .field("damageScale", &BodyPartDamage::damageScale);
  t.op("ApplyDamage", &BodyPartDamage::ApplyDamage);
}

CharacterDamage* BodyPartDamage::character() const {
  // A disabled character is passed over and the search goes on upwards.
  for (engine::SceneObject* o = &object(); o; o = o->parent())
    if (auto* c = o->get_component<CharacterDamage>(); c && c->enabled()) return c;
  return nullptr;
}

void BodyPartDamage::ApplyDamage(float amount) {
  // 20 damage at scale 2.5 arrives as 50; a scale of 0 makes the part immune.
  float scaled = amount * damageScale;
  if (!(scaled > 0.0f)) return;
  if (CharacterDamage* c = character()) {
    c->ApplyDamage(scaled);
    return;
  }
  if (dead_) return;
  hitPoints -= scaled;
  if (hitPoints > 0.0f) return;
  dead_ = true;
  object().set_active(false);
}

}  // namespace fpskit

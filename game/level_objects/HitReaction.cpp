/*
 * Shows a landed blow on a character through sound, a flash and a push. react computes the push
 * speed and starts the countdown, on_frame moves the object and counts down, and paint swaps
 * materials, keeping the originals in painted_ until the flash ends or the component is disabled.
 */
#include "game/level_objects/HitReaction.hpp"

#include <algorithm>

#include "game/saved_state/keys.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"

namespace {

void collect_renderers(engine::SceneObject& o, std::vector<engine::MeshRenderer*>& out) {
  for (auto& c : o.components())
    if (auto* r = dynamic_cast<engine::MeshRenderer*>(c.get())) out.push_back(r);
  for (engine::SceneObject* child : o.children()) collect_renderers(*child, out);
}

}  // namespace

// A disabled reaction is passed over and the climb goes on, so an enabled one higher up can still
// answer.
HitReaction* HitReaction::of(engine::SceneObject& hit) {
  for (engine::SceneObject* o = &hit; o; o = o->parent())
    if (auto* r = o->get_component<HitReaction>(); r && r->enabled()) return r;
  return nullptr;
}

void HitReaction::react(glm::vec3 from) {
  if (engine::Prefs::get_int(saved_state::key::kSound) == 0) engine::play(hitSound);
  glm::vec3 away = transform().position() - from;
  away.y = 0.0f;
  const float length = glm::length(away);
  // Speed is distance over time: 0.5 m in 0.12 s gives about 4.17 m/s. A blow from straight above
  // or below has no horizontal direction, and the length test avoids dividing by zero.
  push_ = length > 1e-4f && flashSeconds > 0.0f ? away / length * (knockback / flashSeconds)
                                                : glm::vec3(0.0f);
  // A second blow during a flash must not paint again, or the flash material would be saved as the
  // original. It only renews the push and the countdown.
  if (!flashing()) paint(true);
  flash_left_ = flashSeconds;
}

void HitReaction::paint(bool flash) {
  if (!flash) {
    for (Painted& p : painted_) {
      if (engine::MeshRenderer* r = p.renderer.get()) {
        r->material = p.material;
        r->overrides = p.overrides;
      }
    }
    painted_.clear();
    return;
  }
  if (!flashMaterial) return;
  std::vector<engine::MeshRenderer*> renderers;
  collect_renderers(object(), renderers);
  for (engine::MeshRenderer* r : renderers) {
    painted_.push_back({engine::Handle<engine::MeshRenderer>(r), r->material, r->overrides});
    r->material = flashMaterial;
    // Every part of a model at once.
    r->overrides = {engine::MaterialOverride{"*", flashMaterial}};
  }
}

void HitReaction::on_frame() {
  if (!flashing()) return;
  const float dt = engine::Time::delta_time();
  // Trims the last step so the push does not overshoot: with 0.05 s frames, 0.12 s is moved as
  // 0.05, 0.05 and 0.02.
  const float step = std::min(dt, flash_left_);
  transform().set_position(transform().position() + push_ * step);
  flash_left_ -= dt;
  if (!flashing()) paint(false);
}

void HitReaction::on_disable() {
  flash_left_ = 0.0f;
  paint(false);
}

void HitReaction::describe(engine::TypeBuilder<HitReaction>& t) {
  t.field("flashMaterial", &HitReaction::flashMaterial)
      .field("flashSeconds", &HitReaction::flashSeconds)
      .field("knockback", &HitReaction::knockback)
      .field("hitSound", &HitReaction::hitSound);
}

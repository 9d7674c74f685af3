/*
 * Turns game state into visible cues and reacts when the player enters a chair's place. FireFlames
 * only reads the Power of the nearest Garage_Power at or above it, maps that to a size and applies
 * it to shapes and particles. MarkerPulse scales about the size it stored on its first frame, and
 * PropPlace passes its number to PlayerInteraction.
 */
#include "game/level_objects/WorldCues.hpp"

#include <algorithm>
#include <cmath>

#include "game/level_objects/PlayerInteraction.hpp"
#include "game/level_objects/SmallBehaviours.hpp"
#include "game/tags.hpp"
#include "platform/engine/components/animation.hpp"
#include "platform/engine/core/runtime.hpp"

namespace {
// Flames of neighbouring fires should not flicker in step.
float phase_of(const engine::SceneObject& o) {
  // Unequal factors separate fires at x 1, z 0 and x 0, z 1: their offsets are 1.7 and 2.3.
  const glm::vec3 p = o.transform().position();
  return p.x * 1.7f + p.z * 2.3f;
}
}  // namespace

float FireFlames::size_for(int power) const {
  // With smallest at 0.25, power 30 gives size 1, 15 gives 0.625 and 0 gives 0.25; values outside
  // that range are held at its ends.
  const float share = std::clamp(static_cast<float>(power) / Garage_Power::kFullPower, 0.0f, 1.0f);
  return smallest + (1.0f - smallest) * share;
}

namespace {
void set_particle_strength(engine::SceneObject& o, float strength) {
  if (auto* ps = o.get_component<engine::ParticleSystem>()) ps->strength = strength;
  for (engine::SceneObject* child : o.children()) set_particle_strength(*child, strength);
}
}  // namespace

void FireFlames::on_frame() {
  // The strength sits on the fire, this component on it or on a child that holds the shapes.
  Garage_Power* strength = nullptr;
  // The nearest strength wins; with none up to the root, the fire is drawn at full size.
  for (engine::SceneObject* o = &object(); o && !strength; o = o->parent())
    strength = o->get_component<Garage_Power>();
  const float size = size_for(strength ? strength->Power : Garage_Power::kFullPower);
  // Scaled time: a paused game shows still flames.
  const float t = static_cast<float>(engine::Time::time()) + phase_of(object());
  if (engine::SceneObject* f = flames.get()) {
    // The waves add up to at most 0.13, so a full-size flame's height stays within 0.87 to 1.13
    // while its width moves half as far the other way.
    const float flicker = 0.08f * std::sin(t * 11.0f) + 0.05f * std::sin(t * 17.0f);
    f->transform().set_local_scale(
        glm::vec3(size * (1.0f - flicker * 0.5f), size * (1.0f + flicker), size));
  }
  if (engine::SceneObject* s = smoke.get())
    s->transform().set_local_scale(glm::vec3(size * (1.0f + 0.06f * std::sin(t * 2.0f))));
  // Flames and smoke drawn as particles thin out with the fire.
  for (const engine::ObjectRef* shapes : {&flames, &smoke})
    if (engine::SceneObject* root = shapes->get()) set_particle_strength(*root, size);
}

void FireFlames::describe(engine::TypeBuilder<FireFlames>& t) {
  t.field("flames", &FireFlames::flames)
      .field("smoke", &FireFlames::smoke)
      .field("smallest", &FireFlames::smallest);
}

void MarkerPulse::on_first_frame() {
  // Stored once, so each pulse multiplies the original scale and never the previous frame's
  // result, which would drift.
  base_scale_ = transform().local_scale();
}

void MarkerPulse::on_frame() {
  // Real time keeps the marker pulsing during a pause; an amount of 0.12 gives factors from 0.88
  // to 1.12.
  const float k = 1.0f + amount * std::sin(static_cast<float>(engine::Time::real_time()) * speed);
  transform().set_local_scale(base_scale_ * k);
}

void MarkerPulse::describe(engine::TypeBuilder<MarkerPulse>& t) {
  t.field("amount", &MarkerPulse::amount).field("speed", &MarkerPulse::speed);
}

void PropPlace::on_trigger_enter(engine::Collider& other) {
  if (!other.object().compare_tag(tags::kPlayer)) return;
  // A number of 0 means the tag names no chair place, and nothing happens.
  if (int n = PlayerInteraction::chair_place_number(object().tag()))
    PlayerInteraction::SetChairAtPlace(n);
}

void PropPlace::describe(engine::TypeBuilder<PropPlace>&) {}

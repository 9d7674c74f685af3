#include "platform/fpskit/opponents.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/random.hpp"
#include "platform/engine/runtime.hpp"
#include "platform/fpskit/damage.hpp"
#include "platform/fpskit/first_person_player.hpp"

namespace fpskit {
namespace {

bool is_dead(const engine::SceneObject& o) {
  auto* c = o.get_component<CharacterDamage>();
  return c && c->dead();
}

void face(engine::Transform& t, glm::vec3 flat_direction) {
  t.set_euler_angles({0.0f, glm::degrees(std::atan2(flat_direction.x, flat_direction.z)), 0.0f});
}

// Time summed frame by frame falls a hair short of the period.
constexpr float kPeriodSlack = 1e-4f;

}  // namespace

engine::SceneObject* opponent_target(const engine::ObjectRef& target) {
  if (engine::SceneObject* o = target.get()) return o;
  FirstPersonPlayer* p = FirstPersonPlayer::find();
  return p ? &p->object() : nullptr;
}

// ---- FleeingNpc ----

void FleeingNpc::describe(engine::TypeBuilder<FleeingNpc>& t) {
  t.field("fleeSpeed", &FleeingNpc::fleeSpeed)
      .field("fleeRadius", &FleeingNpc::fleeRadius)
      .field("boundsMin", &FleeingNpc::boundsMin)
      .field("boundsMax", &FleeingNpc::boundsMax)
      .field("target", &FleeingNpc::target);
}

void FleeingNpc::on_frame() {
  fleeing_ = false;
  float dt = engine::Time::delta_time();
  if (dt <= 0.0f || is_dead(object())) return;
  engine::SceneObject* from = opponent_target(target);
  if (!from) return;
  glm::vec3 pos = transform().position();
  glm::vec3 away = pos - from->transform().position();
  away.y = 0.0f;
  float distance = glm::length(away);
  if (distance > fleeRadius) return;
  fleeing_ = true;
  if (distance < 1e-4f) {
    // Standing on the same spot gives no direction to run: pick one.
    float a = glm::radians(engine::Random::range(0.0f, 360.0f));
    away = {std::sin(a), 0.0f, std::cos(a)};
  } else {
    away /= distance;
  }
  // Clamping each axis to the box lets it slide along a wall into a corner, where it is caught.
  glm::vec3 lo = glm::min(boundsMin, boundsMax), hi = glm::max(boundsMin, boundsMax);
  transform().set_position(glm::clamp(pos + away * fleeSpeed * dt, lo, hi));
  face(transform(), away);
}

// ---- MeleeOpponent ----

MeleeOpponent::MeleeOpponent(const MeleeOpponent& other)
    : Component(other),
      speed(other.speed),
      aggroRadius(other.aggroRadius),
      attackRange(other.attackRange),
      attackDamage(other.attackDamage),
      attackSeconds(other.attackSeconds),
      target(other.target) {}

void MeleeOpponent::describe(engine::TypeBuilder<MeleeOpponent>& t) {
  t.field("speed", &MeleeOpponent::speed)
      .field("aggroRadius", &MeleeOpponent::aggroRadius)
      .field("attackRange", &MeleeOpponent::attackRange)
      .field("attackDamage", &MeleeOpponent::attackDamage)
      .field("attackSeconds", &MeleeOpponent::attackSeconds)
      .field("target", &MeleeOpponent::target);
}

void MeleeOpponent::on_frame() {
  float dt = engine::Time::delta_time();
  if (dt <= 0.0f || is_dead(object())) return;
  engine::SceneObject* victim = opponent_target(target);
  if (!victim) return;
  FirstPersonPlayer* player = victim->get_component<FirstPersonPlayer>();
  if (player && player->dead()) return;

  glm::vec3 pos = transform().position();
  glm::vec3 to = victim->transform().position() - pos;
  to.y = 0.0f;
  float distance = glm::length(to);
  if (distance > aggroRadius) {
    in_range_seconds_ = 0.0f;
    return;
  }
  if (distance > 1e-4f) {
    glm::vec3 dir = to / distance;
    face(transform(), dir);
    // Close in to a little inside the attack range rather than onto the player.
    float stop = std::max(0.0f, attackRange * 0.8f);
    float step = std::min(speed * dt, distance - stop);
    if (step > 0.0f) {
      transform().set_position(pos + dir * step);
      distance -= step;
    }
  }
  if (distance > attackRange) {
    in_range_seconds_ = 0.0f;
    return;
  }
  in_range_seconds_ += dt;
  if (!player) return;
  if (attackSeconds <= 0.0f) {
    ++hits_;
    player->ApplyDamage(attackDamage);
    return;
  }
  while (in_range_seconds_ + kPeriodSlack >= attackSeconds && !player->dead()) {
    in_range_seconds_ = std::max(0.0f, in_range_seconds_ - attackSeconds);
    ++hits_;
    player->ApplyDamage(attackDamage);
  }
}

}  // namespace fpskit

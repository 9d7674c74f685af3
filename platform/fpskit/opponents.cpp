#include "platform/fpskit/opponents.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/random.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/fpskit/damage.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/fpskit/kit_sound.hpp"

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

// Walks `body` by `walk` through its motor; with gravity it also falls while standing still.
void walk_body(engine::SceneObject& body, CharacterMotor& motor, float radius, float height,
               bool gravity, glm::vec3 walk, float dt) {
  if (walk == glm::vec3(0.0f) && !gravity) return;
  CharacterShape shape;
  shape.radius = radius;
  shape.height = height;
  motor.move(body, shape, walk, dt, gravity ? kGravity : 0.0f);
}

// ---- FleeingNpc ----

FleeingNpc::FleeingNpc(const FleeingNpc& other)
    : Component(other),
      fleeSpeed(other.fleeSpeed),
      fleeRadius(other.fleeRadius),
      boundsMin(other.boundsMin),
      boundsMax(other.boundsMax),
      target(other.target),
      radius(other.radius),
      height(other.height),
      useGravity(other.useGravity) {}

void FleeingNpc::describe(engine::TypeBuilder<FleeingNpc>& t) {
  t.field("fleeSpeed", &FleeingNpc::fleeSpeed)
      .field("fleeRadius", &FleeingNpc::fleeRadius)
      .field("boundsMin", &FleeingNpc::boundsMin)
      .field("boundsMax", &FleeingNpc::boundsMax)
      .field("target", &FleeingNpc::target)
      .field("radius", &FleeingNpc::radius)
      .field("height", &FleeingNpc::height)
      .field("useGravity", &FleeingNpc::useGravity);
}

void FleeingNpc::on_frame() {
  fleeing_ = false;
  float dt = engine::Time::delta_time();
  if (dt <= 0.0f || is_dead(object())) return;
  engine::SceneObject* from = opponent_target(target);
  glm::vec3 pos = transform().position();
  glm::vec3 away = from ? pos - from->transform().position() : glm::vec3(0.0f);
  away.y = 0.0f;
  float distance = glm::length(away);
  if (!from || distance > fleeRadius) {
    walk_body(object(), motor_, radius, height, useGravity, glm::vec3(0.0f), dt);
    return;
  }
  fleeing_ = true;
  if (distance < 1e-4f) {
    // Standing on the same spot gives no direction to run: pick one.
    float a = glm::radians(engine::Random::range(0.0f, 360.0f));
    away = {std::sin(a), 0.0f, std::cos(a)};
  } else {
    away /= distance;
  }
  // Clamping each axis to the box lets it slide along the box's sides into a corner, where it
  // is caught; the walls of the room hold it the same way.
  glm::vec3 lo = glm::min(boundsMin, boundsMax), hi = glm::max(boundsMin, boundsMax);
  const glm::vec3 run = clear_way(pos, away, lo, hi);
  glm::vec3 goal = glm::clamp(pos + run * fleeSpeed * dt, lo, hi);
  walk_body(object(), motor_, radius, height, useGravity, goal - pos, dt);
  glm::vec3 now = transform().position();
  transform().set_position({std::clamp(now.x, lo.x, hi.x), now.y, std::clamp(now.z, lo.z, hi.z)});
  face(transform(), run);
}

glm::vec3 FleeingNpc::clear_way(glm::vec3 pos, glm::vec3 away, glm::vec3 lo, glm::vec3 hi) const {
  // Of the directions that do not lead back toward the player, the one with the most room ahead
  // (solid colliders and the box's sides both end it), straight away winning a tie: it runs
  // around a desk instead of into it, and along a wall instead of facing it.
  constexpr float kLook = 1.5f;
  const glm::vec3 chest = pos + glm::vec3(0.0f, height * 0.5f, 0.0f);
  glm::vec3 best = away;
  float best_score = -1e9f;
  for (float degrees : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f, 90.0f, -90.0f}) {
    const float a = glm::radians(degrees);
    const glm::vec3 dir{away.x * std::cos(a) + away.z * std::sin(a), 0.0f,
                        -away.x * std::sin(a) + away.z * std::cos(a)};
    float room = kLook;
    if (auto hit = raycast_ignoring(chest, dir, kLook + radius, &object()))
      room = std::max(0.0f, hit->distance - radius);
    // The box's sides count as walls.
    for (int axis : {0, 2}) {
      if (dir[axis] > 1e-4f) room = std::min(room, (hi[axis] - pos[axis]) / dir[axis]);
      if (dir[axis] < -1e-4f) room = std::min(room, (lo[axis] - pos[axis]) / dir[axis]);
    }
    const float score = 2.0f * std::max(room, 0.0f) / kLook + glm::dot(dir, away);
    if (score > best_score + 1e-4f) {
      best_score = score;
      best = dir;
    }
  }
  return best;
}

// ---- MeleeOpponent ----

MeleeOpponent::MeleeOpponent(const MeleeOpponent& other)
    : Component(other),
      speed(other.speed),
      aggroRadius(other.aggroRadius),
      attackRange(other.attackRange),
      attackDamage(other.attackDamage),
      attackSeconds(other.attackSeconds),
      target(other.target),
      radius(other.radius),
      height(other.height),
      useGravity(other.useGravity) {}

void MeleeOpponent::describe(engine::TypeBuilder<MeleeOpponent>& t) {
  t.field("speed", &MeleeOpponent::speed)
      .field("aggroRadius", &MeleeOpponent::aggroRadius)
      .field("attackRange", &MeleeOpponent::attackRange)
      .field("attackDamage", &MeleeOpponent::attackDamage)
      .field("attackSeconds", &MeleeOpponent::attackSeconds)
      .field("target", &MeleeOpponent::target)
      .field("radius", &MeleeOpponent::radius)
      .field("height", &MeleeOpponent::height)
      .field("useGravity", &MeleeOpponent::useGravity);
}

void MeleeOpponent::on_frame() {
  float dt = engine::Time::delta_time();
  if (dt <= 0.0f || is_dead(object())) return;
  engine::SceneObject* victim = opponent_target(target);
  FirstPersonPlayer* player = victim ? victim->get_component<FirstPersonPlayer>() : nullptr;
  auto stand = [&] {
    walk_body(object(), motor_, radius, height, useGravity, glm::vec3(0.0f), dt);
  };
  if (!victim || (player && player->dead())) return stand();

  auto flat_to_victim = [&] {
    glm::vec3 to = victim->transform().position() - transform().position();
    return glm::vec3(to.x, 0.0f, to.z);
  };
  glm::vec3 to = flat_to_victim();
  float distance = glm::length(to);
  if (distance > aggroRadius) {
    in_range_seconds_ = 0.0f;
    return stand();
  }
  if (distance > 1e-4f) {
    glm::vec3 dir = to / distance;
    face(transform(), dir);
    // Close in to a little inside the attack range rather than onto the player.
    float stop = std::max(0.0f, attackRange * 0.8f);
    float step = std::min(speed * dt, distance - stop);
    walk_body(object(), motor_, radius, height, useGravity, dir * std::max(step, 0.0f), dt);
    // Whatever held it back (a wall, a closed door), the reach counts from where it stands.
    distance = glm::length(flat_to_victim());
  } else {
    stand();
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
    play_own_sound(object());
    return;
  }
  while (in_range_seconds_ + kPeriodSlack >= attackSeconds && !player->dead()) {
    in_range_seconds_ = std::max(0.0f, in_range_seconds_ - attackSeconds);
    ++hits_;
    player->ApplyDamage(attackDamage);
    play_own_sound(object());
  }
}

}  // namespace fpskit

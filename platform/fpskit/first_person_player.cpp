#include "platform/fpskit/first_person_player.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <limits>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/fpskit/first_person_input.hpp"
#include "platform/input/touch_input.hpp"

namespace fpskit {
namespace {

// What the kit keeps for one run: the tags the game made usable.
struct KitRun {
  std::vector<std::string> usable_tags;
};

bool in_subtree(const engine::SceneObject* o, const engine::SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// Eulers come back in [0, 360); a tilt reads better in (-180, 180].
float signed_degrees(float a) {
  return a > 180.0f ? a - 360.0f : a;
}

// Input axes come from outside the game (touch controls, the runner): a non-finite value
// counts as released rather than sending the rig to infinity.
float axis(const char* name) {
  float v = input::TouchInput::get_axis(name);
  return std::isfinite(v) ? v : 0.0f;
}

constexpr float kLookAtPitchLimit = 89.9f;

}  // namespace

std::optional<engine::RaycastHit> raycast_ignoring(glm::vec3 origin, glm::vec3 direction,
                                                   float max_distance,
                                                   const engine::SceneObject* ignore,
                                                   std::uint32_t layer_mask) {
  float len = glm::length(direction);
  if (!(len > 0.0f) || !std::isfinite(len) || std::isnan(max_distance) || max_distance < 0.0f)
    return std::nullopt;
  direction /= len;
  // The engine's overlap query hands over the enabled colliders near the ray segment; the
  // exact test is each collider's own ray test.
  engine::Bounds reach;
  if (std::isfinite(max_distance)) {
    glm::vec3 end = origin + direction * max_distance;
    reach = {glm::min(origin, end), glm::max(origin, end)};
  } else {
    constexpr float big = std::numeric_limits<float>::max();
    reach = {glm::vec3(-big), glm::vec3(big)};
  }
  std::optional<engine::RaycastHit> best;
  for (engine::Collider* c : engine::Engine::current().physics().overlap(reach)) {
    const engine::SceneObject& o = c->object();
    if (o.pending_destroy() || in_subtree(&o, ignore)) continue;
    int layer = o.layer();
    if (layer < 0 || layer > 31 || !(layer_mask & (1u << layer))) continue;
    auto t = c->raycast(origin, direction);
    // A hit at 0 is a collider the ray starts inside (a trigger volume the player stands in):
    // it would hide everything in front of the player.
    if (!t || *t <= 0.0f || *t > max_distance) continue;
    if (!best || *t < best->distance) best = engine::RaycastHit{c, *t, origin + direction * *t};
  }
  return best;
}

FirstPersonPlayer::FirstPersonPlayer(const FirstPersonPlayer& other)
    : Component(other),
      useReach(other.useReach),
      useAimTolerance(other.useAimTolerance),
      // A copy starts alive, so a copy of a beaten rig (a respawn) starts with its full hit
      // points rather than alive with none.
      hitPoints(other.dead_ ? other.maxHitPoints : other.hitPoints),
      maxHitPoints(other.maxHitPoints),
      walkSpeed(other.walkSpeed),
      lookSpeed(other.lookSpeed),
      maxPitch(other.maxPitch),
      radius(other.radius),
      height(other.height),
      stepOffset(other.stepOffset),
      slopeLimit(other.slopeLimit),
      useGravity(other.useGravity),
      fallResetDepth(other.fallResetDepth),
      view(other.view),
      useReticle(other.useReticle),
      // The game's rules follow the rig into its copy (a respawned player keeps them).
      each_frame(other.each_frame),
      died(other.died),
      weapon_hit(other.weapon_hit),
      spawn_(other.spawn_) {}

void FirstPersonPlayer::describe(engine::TypeBuilder<FirstPersonPlayer>& t) {
  t.field("useReach", &FirstPersonPlayer::useReach)
      .field("useAimTolerance", &FirstPersonPlayer::useAimTolerance)
      .field("hitPoints", &FirstPersonPlayer::hitPoints)
      .field("maxHitPoints", &FirstPersonPlayer::maxHitPoints)
      .field("walkSpeed", &FirstPersonPlayer::walkSpeed)
      .field("lookSpeed", &FirstPersonPlayer::lookSpeed)
      .field("maxPitch", &FirstPersonPlayer::maxPitch)
      .field("radius", &FirstPersonPlayer::radius)
      .field("height", &FirstPersonPlayer::height)
      .field("stepOffset", &FirstPersonPlayer::stepOffset)
      .field("slopeLimit", &FirstPersonPlayer::slopeLimit)
      .field("useGravity", &FirstPersonPlayer::useGravity)
      .field("fallResetDepth", &FirstPersonPlayer::fallResetDepth)
      .field("view", &FirstPersonPlayer::view)
      .field("useReticle", &FirstPersonPlayer::useReticle);
  t.op("ApplyDamage", &FirstPersonPlayer::ApplyDamage);
  t.op("Revive", &FirstPersonPlayer::Revive);
}

// ---- view ----

glm::vec3 FirstPersonPlayer::eye_position() const {
  if (engine::SceneObject* v = view.get()) return v->transform().position();
  return transform().position();
}

glm::vec3 FirstPersonPlayer::view_forward() const {
  if (engine::SceneObject* v = view.get()) return v->transform().forward();
  return transform().forward();
}

float FirstPersonPlayer::pitch() const {
  if (engine::SceneObject* v = view.get())
    return signed_degrees(v->transform().local_euler_angles().x);
  return signed_degrees(transform().euler_angles().x);
}

void FirstPersonPlayer::set_pitch(float degrees) {
  if (engine::SceneObject* v = view.get()) {
    glm::vec3 e = v->transform().local_euler_angles();
    v->transform().set_local_euler_angles({degrees, e.y, e.z});
  } else {
    glm::vec3 e = transform().euler_angles();
    transform().set_euler_angles({degrees, e.y, 0.0f});
  }
}

void FirstPersonPlayer::look_at(glm::vec3 world_point) {
  // The eye may sit off the rig's axis, so turning moves it; a second pass settles that.
  for (int pass = 0; pass < 2; ++pass) {
    glm::vec3 d = world_point - eye_position();
    float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    if (horizontal < 1e-6f && std::abs(d.y) < 1e-6f) return;
    float yaw = glm::degrees(std::atan2(d.x, d.z));
    // Positive x tilts the view down.
    float tilt = std::clamp(-glm::degrees(std::atan2(d.y, horizontal)), -kLookAtPitchLimit,
                            kLookAtPitchLimit);
    if (view.get()) {
      transform().set_euler_angles({0.0f, yaw, 0.0f});
      set_pitch(tilt);
    } else {
      transform().set_euler_angles({tilt, yaw, 0.0f});
    }
  }
}

void FirstPersonPlayer::teleport(glm::vec3 world_position) {
  transform().set_position(world_position);
  motor_.reset();
}

void FirstPersonPlayer::set_spawn_point(glm::vec3 feet, glm::quat rotation) {
  spawn_ = {feet, rotation};
}

// ---- reach ray ----

engine::Collider* FirstPersonPlayer::reach_collider() const {
  engine::Collider* c = reach_collider_.get();
  return c && !c->object().pending_destroy() ? c : nullptr;
}

engine::SceneObject* FirstPersonPlayer::reach_target() const {
  engine::Collider* c = reach_collider();
  return c ? &c->object() : nullptr;
}

std::optional<engine::RaycastHit> FirstPersonPlayer::cast_from_eye(float max_distance) const {
  return raycast_ignoring(eye_position(), view_forward(), max_distance, &object());
}

std::optional<engine::RaycastHit> FirstPersonPlayer::cast_with_tolerance() const {
  auto centre = cast_from_eye(useReach);
  if (useAimTolerance <= 0.0f || (centre && is_usable_tag(centre->collider->object().tag())))
    return centre;
  // Two rings of rays around the centre, at half and at the whole tolerance.
  const glm::vec3 forward = glm::normalize(view_forward());
  const glm::vec3 helper =
      std::abs(forward.y) < 0.95f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
  const glm::vec3 right = glm::normalize(glm::cross(helper, forward));
  const glm::vec3 up = glm::cross(forward, right);
  constexpr int kRays = 8;
  std::optional<engine::RaycastHit> best;
  for (float share : {0.5f, 1.0f}) {
    const float spread = std::tan(glm::radians(useAimTolerance * share));
    for (int i = 0; i < kRays; ++i) {
      const float a = glm::two_pi<float>() * static_cast<float>(i) / kRays;
      const glm::vec3 dir =
          glm::normalize(forward + spread * (std::cos(a) * right + std::sin(a) * up));
      auto hit = raycast_ignoring(eye_position(), dir, useReach, &object());
      if (hit && is_usable_tag(hit->collider->object().tag()) &&
          (!best || hit->distance < best->distance))
        best = hit;
    }
    if (best) return best;
  }
  return centre;
}

void FirstPersonPlayer::cast_reach_ray() {
  auto hit = cast_with_tolerance();
  reach_collider_ = hit ? engine::Handle<engine::Collider>(hit->collider) : nullptr;
  reach_distance_ = hit ? hit->distance : 0.0f;
  reticle_shown_ = hit && is_usable_tag(hit->collider->object().tag());
  reticle_forced_ = false;
  update_reticle_object();
}

void FirstPersonPlayer::show_use_reticle() {
  reticle_forced_ = true;
  update_reticle_object();
}

void FirstPersonPlayer::update_reticle_object() {
  if (engine::SceneObject* r = useReticle.get())
    if (r->active_self() != reticle_shown()) r->set_active(reticle_shown());
}

// ---- hit points ----

void FirstPersonPlayer::ApplyDamage(float amount) {
  if (dead_ || !(amount > 0.0f)) return;
  hitPoints -= amount;
  if (hitPoints > 0.0f) return;
  dead_ = true;
  if (!died.empty()) {
    died.emit(*this);
  } else {
    engine::Log::info("Player died");
  }
}

void FirstPersonPlayer::Revive() {
  hitPoints = maxHitPoints;
  dead_ = false;
}

// ---- the frame ----

// The order is part of the contract with the game:
//   0. a held-item change requested last frame is served (so a request from this frame's use
//      check shows on the next frame, whatever the order of the rig's components);
//   1. the reach ray is cast, so the game's use check sees this frame's target;
//   2. the game's rules for the frame (each_frame: health bar, use check);
//   3. walking and looking, which aim next frame's ray.
void FirstPersonPlayer::on_frame() {
  if (auto* input = object().get_component<FirstPersonInput>()) input->apply_weapon_wheel();
  cast_reach_ray();
  each_frame.emit(*this);
  // The game's rules may have switched the rig off or destroyed it.
  if (object().pending_destroy() || !object().active_in_hierarchy()) return;
  walk_and_look();
}

void FirstPersonPlayer::walk_and_look() {
  // The kit's own death freezes the rig; a game that listens to the death decides for itself.
  if (dead_ && died.empty()) return;
  float dt = engine::Time::delta_time();
  if (dt <= 0.0f) return;

  float look_x = axis(input::axis::kLookX), look_y = axis(input::axis::kLookY);
  if (look_x != 0.0f || look_y != 0.0f) {
    float tilt = std::clamp(pitch() - look_y * lookSpeed * dt, -maxPitch, maxPitch);
    if (view.get()) {
      transform().rotate({0.0f, look_x * lookSpeed * dt, 0.0f}, engine::Space::World);
      set_pitch(tilt);
    } else {
      float yaw = transform().euler_angles().y + look_x * lookSpeed * dt;
      transform().set_euler_angles({tilt, yaw, 0.0f});
    }
  }

  float h = std::clamp(axis(input::axis::kHorizontal), -1.0f, 1.0f);
  float v = std::clamp(axis(input::axis::kVertical), -1.0f, 1.0f);
  glm::vec3 f = transform().forward();
  f.y = 0.0f;
  glm::vec3 move(0.0f);
  if ((h != 0.0f || v != 0.0f) && glm::length(f) >= 1e-6f) {
    f = glm::normalize(f);
    glm::vec3 right(f.z, 0.0f, -f.x);
    move = right * h + f * v;
    if (glm::length(move) > 1.0f) move = glm::normalize(move);
  }
  walk(move * walkSpeed * dt, dt);
}

void FirstPersonPlayer::walk(glm::vec3 displacement, float dt) {
  // Standing still without gravity moves nothing, so a placed player stays where it was put.
  if (displacement == glm::vec3(0.0f) && !useGravity) return;
  motor_.move(object(), body_shape(), displacement, dt, useGravity ? kGravity : 0.0f);
  put_back_after_a_fall();
}

void FirstPersonPlayer::put_back_after_a_fall() {
  if (!spawn_ || transform().position().y >= spawn_->first.y - fallResetDepth) return;
  engine::Log::info("Player fell below the level and is back at the spawn point");
  teleport(spawn_->first);
  transform().set_rotation(spawn_->second);
}

// ---- usable tags ----

void FirstPersonPlayer::set_usable_tags(std::vector<std::string> tags) {
  if (auto* e = engine::Engine::current_or_null())
    e->run_state<KitRun>().usable_tags = std::move(tags);
}
const std::vector<std::string>& FirstPersonPlayer::usable_tags() {
  static const std::vector<std::string> none;
  auto* e = engine::Engine::current_or_null();
  return e ? e->run_state<KitRun>().usable_tags : none;
}
bool FirstPersonPlayer::is_usable_tag(const std::string& tag) {
  const auto& tags = usable_tags();
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

FirstPersonPlayer* FirstPersonPlayer::find() {
  if (engine::SceneObject* tagged = engine::Objects::find_with_tag("Player"))
    if (auto* p = tagged->get_component<FirstPersonPlayer>(); p && p->enabled()) return p;
  FirstPersonPlayer* found = nullptr;
  engine::Engine::current().for_each_object([&](engine::SceneObject& o) {
    if (found || !o.active_in_hierarchy() || o.pending_destroy()) return;
    if (auto* p = o.get_component<FirstPersonPlayer>(); p && p->enabled()) found = p;
  });
  return found;
}

FirstPersonPlayer& build_player_rig(engine::Engine& e, const std::string& name, float eye_height) {
  engine::SceneObject& rig = e.create_object(name);
  rig.set_tag("Player");
  auto* body = rig.add_component<engine::BoxCollider>();
  body->size = {0.6f, 1.8f, 0.6f};
  body->center = {0.0f, 0.9f, 0.0f};
  rig.add_component<engine::Rigidbody>()->isKinematic = true;
  engine::SceneObject& eye = e.create_object("View", &rig);
  eye.transform().set_local_position({0.0f, eye_height, 0.0f});
  auto* player = rig.add_component<FirstPersonPlayer>();
  player->view = eye.handle();
  rig.add_component<FirstPersonInput>();
  return *player;
}

}  // namespace fpskit

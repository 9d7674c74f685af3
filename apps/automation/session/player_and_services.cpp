// The protocol's commands that move the first-person player and steer the simulated ad network.
#include <cmath>
#include <glm/gtx/norm.hpp>

#include "apps/automation/protocol/protocol_util.hpp"
#include "apps/automation/session/runner.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/services/device.hpp"
#include "platform/services/simulated_ads.hpp"

namespace runner {

using nlohmann::json;
using namespace detail;

namespace {

// Aiming leaves the target a little inside the reach ray's length, so rounding in the kit's own
// cast never puts it just out of reach.
constexpr float kAimReachShare = 0.8f;

// Throws instead of returning null, so the commands can use the result without a test.
fpskit::FirstPersonPlayer& the_player() {
  fpskit::FirstPersonPlayer* p = fpskit::FirstPersonPlayer::find();
  if (!p)
    throw Refusal(RefusalCode::NotFound, "there is no active first-person player in this scene");
  return *p;
}

// Prefers the target's own collider and looks among its children when that one is missing or
// inactive. The search may still return an inactive one, hence the second test, which gives its
// own reason.
engine::Collider& collider_of(engine::SceneObject& target) {
  engine::Collider* c = target.get_component<engine::Collider>();
  if (!c || !c->is_active_and_enabled()) c = target.get_component_in_children<engine::Collider>();
  if (!c)
    throw Refusal(RefusalCode::OutOfReach,
                  "'" + target.path() + "' has no collider to aim at or walk into");
  if (!c->is_active_and_enabled())
    throw Refusal(RefusalCode::OutOfReach,
                  "the collider of '" + target.path() +
                      "' is not active, so neither a ray nor a trigger can meet it");
  return *c;
}

glm::vec3 centre(const engine::Bounds& b) {
  return (b.min + b.max) * 0.5f;
}

// The root counts as part of its own subtree. A null object gives false, which cmd_aim relies on
// when the ray meets nothing.
bool in_subtree(const engine::SceneObject* o, const engine::SceneObject& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

json player_state(fpskit::FirstPersonPlayer& p) {
  return {{"player", p.object().path()},
          {"position", vec(p.object().transform().position())},
          {"eye", vec(p.eye_position())}};
}

}  // namespace

json Session::cmd_aim(const json& r) {
  engine::SceneObject& target = object_at(text(r, "object"));
  engine::Collider& collider = collider_of(target);
  fpskit::FirstPersonPlayer& player = the_player();
  const glm::vec3 aim_point = centre(collider.world_bounds());
  // With a use reach of 2.5 the player is brought to within 2.0 of the aim point.
  const float reach = kAimReachShare * player.useReach;
  glm::vec3 eye = player.eye_position();
  bool moved = false;
  if (glm::distance(eye, aim_point) > reach) {
    // Step along the line towards the target at the eye's own height until it is in reach.
    const float dy = aim_point.y - eye.y;
    // Moving level cannot shorten the height difference, so a target this far above or below is
    // refused. The test also keeps the square root below from getting a negative number.
    if (std::abs(dy) >= reach)
      throw Refusal(RefusalCode::OutOfReach,
                    "'" + target.path() + "' is " + std::to_string(std::abs(dy)) +
                        " above or below the player's eye, beyond its reach of " +
                        std::to_string(player.useReach));
    glm::vec3 flat = aim_point - eye;
    flat.y = 0.0f;
    const float have = glm::length(flat);
    // The level distance at which the slanted line is just within reach, less 5 percent. With
    // reach 2.0 and dy 1.2 the root is 1.6, so want is 1.52.
    const float want = std::sqrt(reach * reach - dy * dy) * 0.95f;
    if (have > want) {
      // Covers only the surplus: from 5.0 away with want 1.52 the player moves 3.48 towards the
      // target. have is above want here and so not zero, which makes the division valid.
      glm::vec3 shift = flat / have * (have - want);
      player.teleport(player.object().transform().position() + shift);
      moved = true;
    }
  }
  player.look_at(aim_point);
  // Cast at once, so that reach_target below answers for this aim and not for the one of an
  // earlier frame.
  player.cast_reach_ray();
  json out = player_state(player);
  out["ok"] = true;
  out["moved"] = moved;
  out["target"] = target.path();
  engine::SceneObject* hit = player.reach_target();
  out["reach_target"] = hit ? json(hit->path()) : json(nullptr);
  // A hit on a child of the target counts as well. Another object in between, or no hit, is a
  // refusal, though the player has by then been turned and perhaps moved.
  if (!in_subtree(hit, target))
    throw Refusal(RefusalCode::OutOfReach,
                  "aimed at '" + target.path() + "' but the reach ray meets " +
                      (hit ? "'" + hit->path() + "'" : std::string("nothing")) + " first");
  return out;
}

json Session::cmd_walk(const json& r) {
  engine::SceneObject& target = object_at(text(r, "object"));
  engine::Collider& collider = collider_of(target);
  fpskit::FirstPersonPlayer& player = the_player();
  // Taken once, before the player moves, and used for both the overlap test and the second
  // placement.
  const engine::Bounds goal = collider.world_bounds();
  player.teleport(target.transform().position());
  // The rig's feet at the target's position usually put its body inside the target; when the
  // target's collider sits away from its origin, centre the body on it instead.
  auto body_overlaps = [&] {
    // One overlap by an active collider on the player's own object is enough. World boxes are
    // compared, not exact shapes.
    for (auto& c : player.object().components())
      if (auto* own = dynamic_cast<engine::Collider*>(c.get()); own && own->is_active_and_enabled())
        if (own->world_bounds().overlaps(goal)) return true;
    return false;
  };
  auto* body = player.object().get_component<engine::Collider>();
  if (!body || !body->is_active_and_enabled())
    throw Refusal(RefusalCode::OutOfReach, "the player '" + player.object().path() +
                                               "' has no active collider to enter triggers with");
  if (!body_overlaps()) {
    // The way from the rig's origin to its body's centre. If the body's centre is 0.9 above the
    // origin and the goal's centre is at height 3.0, the rig is put at 2.1.
    glm::vec3 offset = centre(body->world_bounds()) - player.object().transform().position();
    player.teleport(centre(goal) - offset);
  }
  json out = player_state(player);
  out["ok"] = true;
  out["target"] = target.path();
  // Tested again after a possible second teleport, so the answer describes the final place.
  out["overlaps"] = body_overlaps();
  if (!out["overlaps"].get<bool>())
    throw Refusal(RefusalCode::OutOfReach,
                  "could not place the player inside '" + target.path() + "'");
  return out;
}

json Session::cmd_player(const json&) {
  // What a player sees of itself: where it stands, where it looks and what the crosshair was on
  // in the last frame (the kit's own reach ray of that frame, as the screen shows it).
  fpskit::FirstPersonPlayer& player = the_player();
  json out = player_state(player);
  const engine::SceneObject* view = player.view.get();
  const engine::Transform& rig = player.object().transform();
  // A separate view object holds the pitch in its local angle; without one the rig's own angle is
  // used.
  float pitch = view ? view->transform().local_euler_angles().x : rig.euler_angles().x;
  // Turns an angle such as 350 into -10, so looking slightly to one side of level does not read as
  // almost a full turn.
  if (pitch > 180.0f) pitch -= 360.0f;
  out["ok"] = true;
  out["yaw"] = rig.euler_angles().y;
  out["pitch"] = pitch;
  out["forward"] = vec(player.view_forward());
  engine::SceneObject* hit = player.reach_target();
  out["reach_target"] = hit ? json(hit->path()) : json(nullptr);
  // Null together with reach_target, since there is no distance to report without a hit.
  out["reach_distance"] = hit ? json(player.reach_distance()) : json(nullptr);
  out["use_reach"] = player.useReach;
  out["walk_speed"] = player.walkSpeed;
  out["look_speed"] = player.lookSpeed;
  out["hit_points"] = player.hitPoints;
  out["dead"] = player.dead();
  return out;
}

json Session::cmd_colliders(const json& r) {
  // The world boxes of the active, enabled colliders, the player's own left out: solid ones
  // only unless "triggers" is true; with "object", only those of that object and its children.
  const bool triggers = r.contains("triggers") && flag(r, "triggers");
  const engine::SceneObject* root = r.contains("object") ? &object_at(text(r, "object")) : nullptr;
  // Null is fine here, unlike in the_player: a scene without a player still lists its colliders,
  // with nothing left out.
  const fpskit::FirstPersonPlayer* player = fpskit::FirstPersonPlayer::find();
  json list = json::array();
  engine().for_each_object([&](engine::SceneObject& o) {
    // Covers the player's children too, so colliders attached below the rig are not listed.
    if (player && in_subtree(&o, player->object())) return;
    if (root && !in_subtree(&o, *root)) return;
    // An object with several colliders gives one entry for each that passes, all with the same
    // path.
    for (auto& c : o.components()) {
      auto* collider = dynamic_cast<engine::Collider*>(c.get());
      if (!collider || !collider->is_active_and_enabled()) continue;
      if (collider->isTrigger && !triggers) continue;
      const engine::Bounds b = collider->world_bounds();
      list.push_back({{"object", o.path()},
                      {"tag", o.tag()},
                      {"trigger", collider->isTrigger},
                      {"min", vec(b.min)},
                      {"max", vec(b.max)}});
    }
  });
  return {{"ok", true}, {"colliders", std::move(list)}};
}

namespace {
const char* show_name(services::AdBehaviour::Show s) {
  switch (s) {
    case services::AdBehaviour::Show::Reward:
      return "reward";
    case services::AdBehaviour::Show::Close:
      return "close";
    case services::AdBehaviour::Show::Fail:
      return "fail";
    case services::AdBehaviour::Show::Manual:
      return "manual";
  }
  // Reached only by a value outside the cases above, so that the function returns a name in any
  // event.
  return "reward";
}
// Uses the same field names and show words that cmd_ads accepts, so a reply's settings can be sent
// back as a request.
json behaviour_json(const services::AdBehaviour& b) {
  return {{"fill", b.fill}, {"load_seconds", b.load_seconds}, {"show", show_name(b.show)}};
}
}  // namespace

json Session::cmd_ads(const json& r) {
  engine();
  auto& network = services::SimulatedAdNetwork::instance();
  // The request is applied to a copy holding the present settings. Fields left out keep their
  // values, a refusal halfway changes nothing in the network, and a request with no fields just
  // reports.
  services::AdBehaviour b = network.behaviour();
  if (r.contains("fill")) b.fill = flag(r, "fill");
  if (r.contains("load_seconds")) {
    b.load_seconds = number(r, "load_seconds");
    if (b.load_seconds < 0) throw Refusal("\"load_seconds\" cannot be negative");
  }
  if (r.contains("show")) {
    const std::string& show = text(r, "show");
    if (show == "reward")
      b.show = services::AdBehaviour::Show::Reward;
    else if (show == "close")
      b.show = services::AdBehaviour::Show::Close;
    else if (show == "fail")
      b.show = services::AdBehaviour::Show::Fail;
    else if (show == "manual")
      b.show = services::AdBehaviour::Show::Manual;
    else
      throw Refusal("\"show\" is one of reward, close, fail, manual");
  }
  network.set_behaviour(b);
  // Read back from the network instead of taken from b, so the reply shows what is in force.
  json out = behaviour_json(network.behaviour());
  out["ok"] = true;
  return out;
}

json Session::cmd_ad(const json& r) {
  engine();
  auto& network = services::SimulatedAdNetwork::instance();
  const std::string& outcome = text(r, "outcome");
  // Checked before the network is touched, so a misspelt outcome does not use up the waiting ad.
  if (outcome != "reward" && outcome != "close" && outcome != "fail")
    throw Refusal("\"outcome\" is one of reward, close, fail");
  // Read before resolve, while the ad is still waiting, because the reply names the format of the
  // ad that was ended.
  std::string format = network.showing_format();
  if (!network.resolve(outcome))
    throw Refusal(RefusalCode::NotFound, "no full-screen ad is waiting for an outcome");
  return {{"ok", true}, {"outcome", outcome}, {"format", format}};
}

json Session::cmd_rate(const json& r) {
  engine();
  const std::string& answer = text(r, "answer");
  // The word is checked first, so an unknown answer is reported as such even when the pop-up is
  // not showing.
  if (answer != "later" && answer != "rate" && answer != "no")
    throw Refusal("\"answer\" is one of later, rate, no");
  if (!services::RatePopup::showing())
    throw Refusal(RefusalCode::NotFound, "the rate pop-up is not showing");
  // Only three words get this far, so the last branch stands for "no".
  if (answer == "later") {
    services::RatePopup::dismiss();
  } else if (answer == "rate") {
    services::RatePopup::rated();
  } else {
    services::RatePopup::declined();
  }
  return {{"ok", true}, {"answer", answer}};
}

}  // namespace runner

// The scripted player's feet and eyes: it walks by holding the stick ("Horizontal", "Vertical")
// along paths of a navigation grid and turns the view with the look axes ("Mouse X", "Mouse Y"),
// reading back where it stands and what its crosshair rests on, as a person watching the screen.
#include <algorithm>
#include <cmath>

#include "apps/automation/autoplay/autoplay.hpp"
#include "apps/automation/protocol/protocol_util.hpp"

namespace runner {

using nlohmann::json;

namespace {

constexpr double kWalkerFrameSeconds = 1.0 / 60.0;
constexpr int kTickFrames = 2;           // the stick and the view are corrected this often
constexpr float kCornerReached = 0.12f;  // a path corner this near counts as passed
constexpr float kDoorNear = 1.3f;        // a closed door on the path is opened from this near
constexpr double kReplanSeconds = 0.5;   // a path is found anew this often (things move)
constexpr double kStuckSeconds = 1.0;    // progress is checked over this long...
constexpr float kStuckMetres = 0.15f;    // ...and less than this counts as stuck
constexpr int kStuckLimit = 4;           // stuck this often in one walk fails the walk
constexpr float kLookTolerance = 0.75f;  // degrees
constexpr float kPlacementJump = 1.0f;   // a move this long between two looks was the game's
constexpr double kWalkTimeout = 60.0;    // game seconds for one walk
constexpr double kWalkingMoment = 3.0;   // metres into a level for its Walking moment

Autoplay::Seen seen_of(const json& c) {
  return {c["object"].get<std::string>(), c.value("tag", ""), c.value("trigger", false),
          nav::Box{detail::vec3_of(c["min"]), detail::vec3_of(c["max"])}};
}

glm::vec2 flat(glm::vec3 p) {
  return {p.x, p.z};
}

float wrap_degrees(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}

float yaw_towards(glm::vec2 d) {
  return glm::degrees(std::atan2(d.x, d.y));
}

bool is_door(const std::string& tag) {
  return tag == "Door" || tag == "Door2" || tag == "DoorTheater";
}

bool under(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// The segment a..b passes through the box grown by `grow` (on the floor plane).
bool crosses(glm::vec2 a, glm::vec2 b, const nav::Box& box, float grow) {
  const float len = glm::length(b - a);
  const int samples = std::max(1, static_cast<int>(std::ceil(len / 0.05f)));
  for (int i = 0; i <= samples; ++i) {
    const glm::vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(samples));
    if (nav::flat_distance(p, box) <= grow) return true;
  }
  return false;
}

}  // namespace

Autoplay::Sight Autoplay::sight() {
  const json r = send({{"cmd", "player"}});
  Sight s;
  s.feet = detail::vec3_of(r["position"]);
  s.eye = detail::vec3_of(r["eye"]);
  s.yaw = r.value("yaw", 0.0f);
  s.pitch = r.value("pitch", 0.0f);
  s.reach_target = r["reach_target"].is_string() ? r["reach_target"].get<std::string>() : "";
  s.use_reach = r.value("use_reach", 2.0f);
  s.walk_speed = r.value("walk_speed", 4.0f);
  s.look_speed = r.value("look_speed", 120.0f);
  s.dead = r.value("dead", false);
  return s;
}

std::vector<Autoplay::Seen> Autoplay::colliders(bool triggers) {
  const json r = send({{"cmd", "colliders"}, {"triggers", triggers}});
  std::vector<Seen> out;
  for (const auto& c : r["colliders"]) out.push_back(seen_of(c));
  return out;
}

Autoplay::Seen Autoplay::collider_of(const std::string& address) {
  const json r = send({{"cmd", "colliders"}, {"triggers", true}, {"object", address}});
  if (r["colliders"].empty())
    throw AutoplayFailure("'" + address + "' has no active collider to walk up to");
  return seen_of(r["colliders"][0]);
}

const nav::Grid& Autoplay::map(const std::vector<Seen>& all,
                               const std::vector<std::string>& passable) {
  std::vector<nav::Box> solids;
  for (auto& seen : all) {
    if (seen.trigger) continue;
    // A closed door is a way through (it is opened on the way); an opened leaf is in the way.
    if (is_door(seen.tag) && !opened_doors_.count(seen.path)) continue;
    if (std::any_of(passable.begin(), passable.end(),
                    [&](const std::string& p) { return under(seen.path, p); }))
      continue;
    solids.push_back(seen.box);
  }
  // A hazard is no wall, but a player keeps clear of it.
  for (auto& seen : all)
    if (seen.tag == "Hazard") solids.push_back(seen.box);
  // Most replans see the same walls: the grid is built again only when a box changed.
  const float feet = sight().feet.y;
  auto same = [](const nav::Box& a, const nav::Box& b) { return a.min == b.min && a.max == b.max; };
  if (!grid_ || feet != grid_feet_ || solids.size() != grid_solids_.size() ||
      !std::equal(solids.begin(), solids.end(), grid_solids_.begin(), same)) {
    grid_.emplace(solids, feet);
    grid_solids_ = std::move(solids);
    grid_feet_ = feet;
  }
  return *grid_;
}

void Autoplay::set_axis(const std::string& axis, float value) {
  auto it = held_axes_.find(axis);
  if (it != held_axes_.end() && it->second == value) return;
  hold(axis, value);
}

void Autoplay::stop_walking() {
  for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"}) set_axis(axis, 0.0f);
}

void Autoplay::track_walk(glm::vec3 feet) {
  if (last_feet_) {
    const float step = glm::distance(flat(*last_feet_), flat(feet));
    if (step < kPlacementJump) {
      metres_walked_ += step;
      level_metres_ += step;
    }
  }
  last_feet_ = feet;
  if (!walking_shown_ && level_metres_ >= kWalkingMoment && options_.on_level) {
    walking_shown_ = true;
    options_.on_level(LevelMoment::Walking, level_index_);
  }
}

void Autoplay::look_at(glm::vec3 point, double timeout) {
  const long limit = static_cast<long>(timeout / kWalkerFrameSeconds);
  for (long frame = 0;; ++frame) {
    const Sight s = sight();
    const glm::vec3 d = point - s.eye;
    const float yaw_error = wrap_degrees(yaw_towards(flat(d)) - s.yaw);
    const float want_pitch = -glm::degrees(std::atan2(d.y, glm::length(flat(d))));
    const float pitch_error = s.pitch - want_pitch;
    if (std::abs(yaw_error) < kLookTolerance && std::abs(pitch_error) < kLookTolerance) {
      set_axis("Mouse X", 0.0f);
      set_axis("Mouse Y", 0.0f);
      return;
    }
    if (frame >= limit)
      throw AutoplayFailure("could not turn the view to (" + std::to_string(point.x) + ", " +
                            std::to_string(point.y) + ", " + std::to_string(point.z) + ")");
    // One frame of the look axes turns by axis × look speed × frame time.
    const float per_frame = s.look_speed * static_cast<float>(kWalkerFrameSeconds);
    set_axis("Mouse X", std::clamp(yaw_error / per_frame, -1.0f, 1.0f));
    set_axis("Mouse Y", std::clamp(pitch_error / per_frame, -1.0f, 1.0f));
    frames(1);
  }
}

void Autoplay::open_door(const Seen& door) {
  // As a player does: look at the leaf, and Use once the crosshair rests on it.
  stop_walking();
  look_at(door.centre());
  frames(1);
  if (!under(sight().reach_target, door.path))
    throw AutoplayFailure("the closed door '" + door.path + "' is in the way but out of reach");
  tap_axis("Use");
  opened_doors_.insert(door.path);
  // The door's opening clip runs about a second.
  send({{"cmd", "seconds"}, {"s", 1.5}});
}

bool Autoplay::walk_to(const std::function<nav::Goal()>& goal_of, const std::function<bool()>& done,
                       const std::string& what, double timeout,
                       const std::vector<std::string>& passable) {
  const long limit = static_cast<long>(timeout / kWalkerFrameSeconds);
  long frame = 0;
  std::vector<glm::vec3> corners;
  std::vector<Seen> doors;
  nav::Goal goal;
  long planned_at = -1;
  glm::vec3 anchor{0.0f};
  long anchor_frame = 0;
  int stuck = 0;
  auto plan = [&](glm::vec3 feet) {
    goal = goal_of();
    // One look at every collider serves the grid and the doors on the way.
    const std::vector<Seen> seen = colliders(true);
    auto path = map(seen, passable).path(feet, goal);
    if (!path) {
      stop_walking();
      throw AutoplayFailure("no path on foot to " + what);
    }
    corners = std::move(*path);
    doors.clear();
    for (const Seen& c : seen)
      if (!c.trigger && is_door(c.tag) && !opened_doors_.count(c.path)) doors.push_back(c);
    planned_at = frame;
  };
  for (;; frame += kTickFrames) {
    if (done && done()) {
      stop_walking();
      return true;
    }
    if (frame >= limit) {
      stop_walking();
      throw AutoplayFailure("timed out after " + std::to_string(static_cast<int>(timeout)) +
                            " game seconds walking to " + what);
    }
    const Sight s = sight();
    track_walk(s.feet);
    if (planned_at < 0 || (frame - planned_at) * kWalkerFrameSeconds >= kReplanSeconds)
      plan(s.feet);
    if ((frame - anchor_frame) * kWalkerFrameSeconds >= kStuckSeconds) {
      if (glm::distance(flat(anchor), flat(s.feet)) < kStuckMetres && planned_at < frame) {
        if (++stuck >= kStuckLimit) {
          stop_walking();
          throw AutoplayFailure("stuck at (" + std::to_string(s.feet.x) + ", " +
                                std::to_string(s.feet.z) + ") on the way to " + what);
        }
        plan(s.feet);
      }
      anchor = s.feet;
      anchor_frame = frame;
    }
    // Drop the corners already passed; the last one is the goal's point.
    while (corners.size() > 1 && glm::distance(flat(corners[1]), flat(s.feet)) < kCornerReached)
      corners.erase(corners.begin());
    const bool at_goal = goal.distance(flat(s.feet)) == 0.0f;
    if (at_goal && !done) {
      stop_walking();
      return true;
    }
    if (at_goal) {
      // At the goal but not done yet (a trigger reacts on the next physics step): wait there.
      stop_walking();
      frames(kTickFrames);
      continue;
    }
    if (corners.size() <= 1) {
      plan(s.feet);
      if (corners.size() <= 1) continue;
    }
    const glm::vec3 next = corners.size() > 1 ? corners[1] : corners[0];
    // A closed door on the next stretch: open it before walking into it.
    for (const Seen& door : doors)
      if (!opened_doors_.count(door.path) &&
          nav::flat_distance(flat(s.feet), door.box) < kDoorNear &&
          crosses(flat(s.feet), flat(next), door.box, 0.3f)) {
        open_door(door);
        planned_at = -1;
        break;
      }
    if (planned_at < 0) continue;

    const glm::vec2 to_next = flat(next) - flat(s.feet);
    const float distance = glm::length(to_next);
    if (distance < 1e-4f) continue;
    const glm::vec2 dir = to_next / distance;
    // Slow down for the last corner so the walk ends on it instead of beyond.
    const float tick_metres = s.walk_speed * static_cast<float>(kTickFrames * kWalkerFrameSeconds);
    const float speed = corners.size() > 2 ? 1.0f : std::min(1.0f, distance / tick_metres);
    // The stick in the player's own frame: forward along the view, right to its side.
    const float yaw = glm::radians(s.yaw);
    const glm::vec2 forward(std::sin(yaw), std::cos(yaw)), right(std::cos(yaw), -std::sin(yaw));
    set_axis("Horizontal", glm::dot(dir, right) * speed);
    set_axis("Vertical", glm::dot(dir, forward) * speed);
    // Look where it walks, level.
    const float per_tick = s.look_speed * static_cast<float>(kTickFrames * kWalkerFrameSeconds);
    set_axis("Mouse X", std::clamp(wrap_degrees(yaw_towards(dir) - s.yaw) / per_tick, -1.0f, 1.0f));
    set_axis("Mouse Y", std::clamp(s.pitch / per_tick, -1.0f, 1.0f));
    frames(kTickFrames);
  }
}

void Autoplay::reach(const std::string& address, float reach_share) {
  think();  // which one next, and how to get there
  const std::string path = get(address).value("path", address);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const Seen target = collider_of(path);
    const Sight s = sight();
    // Stand near enough that the eye is within a share of the reach from the target's surface.
    const float reach = reach_share * s.use_reach * std::pow(0.7f, static_cast<float>(attempt));
    const float eye_above_top = s.eye.y - target.box.max.y, eye_below = target.box.min.y - s.eye.y;
    const float dy = std::max({eye_above_top, eye_below, 0.0f});
    const float across = std::max(0.45f, std::sqrt(std::max(reach * reach - dy * dy, 0.0f)));
    const nav::Goal goal{flat(target.box.min), flat(target.box.max), across};
    walk_to([&] { return goal; }, nullptr, "'" + path + "'", kWalkTimeout);
    look_at(target.centre());
    // The crosshair shows what the next frame's reach ray meets along the new view.
    frames(1);
    const std::string seen = sight().reach_target;
    if (under(seen, path)) return;
    if (!seen.empty()) {
      const Seen blocker = collider_of(seen);
      if (is_door(blocker.tag) && !opened_doors_.count(blocker.path)) open_door(blocker);
    }
  }
  throw AutoplayFailure("walked up to '" + path + "' but the crosshair does not rest on it");
}

}  // namespace runner

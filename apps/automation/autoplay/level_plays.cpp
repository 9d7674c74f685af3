// How the scripted player completes each level: the table of plays, one row per level, and the
// strategies the rows use (walk into a marker, use an object, wear a target down, defeat the
// opponents, the rescue levels' own sequences). Every strategy acts through the player's
// controls only (autoplay_walker.cpp walks and looks).
#include <array>
#include <span>
#include <string>
#include <vector>

#include "apps/automation/autoplay/autoplay.hpp"
#include "apps/automation/autoplay/autoplay_limits.hpp"

namespace runner {

namespace {

// An opponent this near (on the floor plane) is within the bat's swing from the eye.
constexpr float kStrikeDistance = 1.6f;

}  // namespace

// The table: one row per level index, what the level asks of the player (in short, for the
// progress lines) and how the autoplay does it. A level whose goal changes gets its row changed
// here; a strategy that several levels share is a member below.
std::span<const Autoplay::LevelPlay> Autoplay::level_plays() {
  static const std::array<LevelPlay, 15> plays = {{
      {"out of the apartment", [](Autoplay& a) { a.enter_marker("Level1WayPoint1"); }},
      {"to the cafe", [](Autoplay& a) { a.enter_marker("Level2WayPoint1"); }},
      {"switch on the lights", [](Autoplay& a) { a.use_object("tag:SwitchBoard"); }},
      {"set the props", [](Autoplay& a) { a.set_props(); }},
      {"clear the garbage", [](Autoplay& a) { a.wear_down("Garbage", "Fire"); }},
      {"order a PC", [](Autoplay& a) { a.order_pc(); }},
      {"start the PC", [](Autoplay& a) { a.use_object("tag:Start CPU"); }},
      {"catch the customer who did not pay", [](Autoplay& a) { a.defeat("FleeingNpc"); }},
      {"fight the bullies", [](Autoplay& a) { a.defeat("MeleeOpponent"); }},
      {"put out the fires", [](Autoplay& a) { a.wear_down("Fire", "Fire"); }},
      {"clothes from the laundry", [](Autoplay& a) { a.rescue_laundry(); }},
      {"through the washroom's keypad door", [](Autoplay& a) { a.rescue_washroom(); }},
      {"run the checkpoints", [](Autoplay& a) { a.rescue_run(); }},
      {"reach the ambulance", [](Autoplay& a) { a.rescue_ambulance(); }},
      {"through the gate", [](Autoplay& a) { a.rescue_gate(); }},
  }};
  return plays;
}

bool Autoplay::complete_level(int index) {
  const std::span<const LevelPlay> plays = level_plays();
  if (index < 0 || index >= static_cast<int>(plays.size()))
    throw AutoplayFailure("level index " + std::to_string(index) + " is not a level");
  await_controls();
  // The level's clock shows while it is played.
  level_timed_ =
      try_send({{"cmd", "get"}, {"object", "component:TimerGame"}}).value("active", false);
  // The game has just placed the player at the level's start: that is no walk.
  last_feet_.reset();
  held_axes_.clear();
  opened_doors_.clear();
  level_index_ = index;
  level_metres_ = 0;
  walking_shown_ = false;
  if (options_.on_level) options_.on_level(LevelMoment::Start, index);
  plays[static_cast<std::size_t>(index)].play(*this);
  return outcome(kOutcomeTimeout);
}

// ---------------------------------------------------------------------------------------
// Strategies

void Autoplay::enter_marker(const std::string& tag) {
  auto markers = active_objects("tag", tag);
  if (markers.empty())
    throw AutoplayFailure("no active marker tagged \"" + tag + "\" in this level");
  const std::string marker = markers.front();
  const nav::Box area = collider_of(marker).box;
  // The marker switches itself off when the player's body enters it.
  walk_to([&] { return nav::Goal::inside(area, nav::Body{}); },
          [&] { return !active(marker) || active("LevelComplete"); }, "the marker '" + marker + "'",
          kObjectiveTimeout);
}

void Autoplay::use_object(const std::string& address) {
  reach(address);
  tap_axis("Use");
}

void Autoplay::enter(const std::string& address, const std::function<bool()>& done) {
  const nav::Box area = collider_of(address).box;
  walk_to([&] { return nav::Goal::inside(area, nav::Body{}); },
          [&] { return done() || active("LevelComplete") || active("GameOver"); },
          "'" + address + "'", kObjectiveTimeout);
}

bool Autoplay::shows(const std::string& address) {
  wait_for("'" + address + "' to show", kMenuTimeout,
           [&] { return active(address) || active("GameOver"); });
  return !active("GameOver");
}

bool Autoplay::unlock_door(const std::string& name) {
  use_object(name);
  if (!shows(name + " Open")) return false;
  // Open now: the walker must not take it for a closed door and swing it shut again.
  opened_doors_.insert(get(name).value("path", name));
  return true;
}

void Autoplay::rescue_laundry() {
  // The key lies in the morgue drawer; the laundry door opens with it; the clothes lie in the
  // laundry's trash can.
  use_object("MorgueDrawer");
  if (!shows("RedKey")) return;
  use_object("RedKey");
  if (!unlock_door("LaundryDoor")) return;
  use_object("TrashCan");
  if (!shows("Clothes")) return;
  use_object("Clothes");
}

void Autoplay::rescue_washroom() {
  use_object("Crowbar");
  use_object("Code Machine");
  if (!shows("KeypadCanvas")) return;
  frames(1);
  // The code is written on the keypad's own display.
  for (int digit = 1; digit <= 4; ++digit)
    click(get("RandomText" + std::to_string(digit)).value("text", "") + "_Key");
  if (!shows("WashroomGuardDoor Open")) return;
  opened_doors_.insert(get("WashroomGuardDoor").value("path", "WashroomGuardDoor"));
  defeat("MeleeOpponent");
}

void Autoplay::rescue_run() {
  for (const char* checkpoint : {"Checkpoint1", "Checkpoint2", "Checkpoint3"}) {
    const std::string c = checkpoint;
    if (active(c)) enter(c, [&] { return !active(c); });
  }
  enter("Finish", [&] { return active("FinishConfetti"); });
}

void Autoplay::rescue_ambulance() {
  enter("First Right Marker", [&] { return !active("First Right Marker"); });
  enter("Ambulance Bay Entry", [&] { return active("L14 Wire Story"); });
  defeat("MeleeOpponent");
  if (active("GameOver")) return;
  use_object("TrashBox");
  if (!shows("Wire")) return;
  use_object("Wire");
  enter("Ambulance Driver Door", [&] { return active("BikeCutScene"); });
}

void Autoplay::rescue_gate() {
  defeat("MeleeOpponent");
  if (active("GameOver")) return;
  wait_for("the gate to open", kMenuTimeout,
           [&] { return !active("LevelFifteenGate") || active("GameOver"); });
  if (active("GameOver")) return;
  enter("L15 Finish", [&] { return active("EndingCanvas"); });
}

void Autoplay::set_props() {
  // Each chair dummy is picked up and set at the place with its own number, which shows only
  // while that chair is carried.
  for (int n = 1; n <= 4; ++n) {
    const std::string chair = "PickUpObj" + std::to_string(n);
    const std::string place = "Level4WayPoint" + std::to_string(n);
    auto dummies = active_objects("tag", chair);
    if (dummies.empty()) throw AutoplayFailure("no chair tagged \"" + chair + "\" to pick up");
    use_object(dummies.front());
    std::vector<std::string> places;
    wait_for("the place tagged \"" + place + "\" to show", 5.0, [&] {
      places = active_objects("tag", place);
      return !places.empty();
    });
    use_object(places.front());
    // The kit draws the empty hands on the next frame.
    frames(2);
  }
}

void Autoplay::wear_down(const std::string& tag, const std::string& axis) {
  auto targets = active_objects("tag", tag);
  if (targets.empty()) throw AutoplayFailure("nothing tagged \"" + tag + "\" in this level");
  for (const auto& target : targets) {
    if (!active(target)) continue;
    reach(target);
    hold(axis, 1.0f);
    wait_active(target, false, kObjectiveTimeout);
    hold(axis, 0.0f);
  }
}

void Autoplay::order_pc() {
  enter_marker("Level6WayPoint1");
  wait_active("MiniGameStart", true, kMenuTimeout);
  // The mini game's own purchase button ends it.
  press("GamePlay.Purchased_Complete");
}

void Autoplay::defeat(const std::string& opponent_component) {
  auto opponents = active_objects("component", opponent_component);
  if (opponents.empty())
    throw AutoplayFailure("no active " + opponent_component + " in this level");
  // Every opponent is a moving body, not a wall on the map.
  std::vector<std::string> bodies;
  for (const auto& o : find("component", opponent_component)) bodies.push_back(o);
  const double limit = game_seconds() + kObjectiveTimeout * static_cast<double>(opponents.size());
  for (const auto& opponent : opponents) {
    auto gone = [&] { return !active(opponent) || active("GameOver"); };
    while (!gone()) {
      if (game_seconds() > limit) throw AutoplayFailure("timed out fighting '" + opponent + "'");
      const glm::vec3 body = collider_of(opponent).centre();
      const Sight s = sight();
      const float apart = glm::distance(glm::vec2(body.x, body.z), glm::vec2(s.feet.x, s.feet.z));
      if (apart > kStrikeDistance) {
        // Close in; the opponent moves, so the goal follows it on every new path.
        hold("Fire", 0.0f);
        walk_to(
            [&] { return nav::Goal::near(collider_of(opponent).centre(), kStrikeDistance - 0.3f); },
            [&] {
              if (gone()) return true;
              const glm::vec3 b = collider_of(opponent).centre();
              const glm::vec3 f = sight().feet;
              return glm::distance(glm::vec2(b.x, b.z), glm::vec2(f.x, f.z)) <
                     kStrikeDistance - 0.2f;
            },
            "'" + opponent + "'", kObjectiveTimeout, bodies);
        continue;
      }
      // Face it and swing while the attack button is held.
      look_at(body);
      hold("Fire", 1.0f);
      frames(2);
    }
    hold("Fire", 0.0f);
    if (active("GameOver")) return;
  }
}

}  // namespace runner

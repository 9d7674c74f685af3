#pragma once
// The scripted player of `cafe-sim --autoplay`: plays the whole story the way a person would,
// through the automation protocol's player actions only (click and press buttons, hold the
// stick, look and button axes and keys, wait) and its reads (objects, component fields,
// preference keys, events, the scene, the player's own view and the colliders it can see). It
// never calls the game's operations directly, never writes a field, a preference key or a
// static, and never places the player (no `walk`, no `aim`): it walks with the stick along paths
// found on a navigation grid of the level's solid colliders and turns the view to what it uses,
// so a run proves that the shipped scenes can be played from start to end on foot.
//
//   runner::Session session(options);
//   runner::Autoplay player(session, {.out = &std::cout});
//   runner::AutoplaySummary summary = player.run();  // throws AutoplayFailure with the reason
//
// The run: consent (first run only), Play, the vehicle screen's select path, the level selection,
// the next level the saved progress allows, then each level up to the last with Next; after the
// last level back to the menu, Play again, buy a vehicle with the coins earned, and quit from the
// lobby. Started on a data folder with saved progress it goes on from there.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/automation/autoplay/navigation.hpp"
#include "apps/automation/session/runner.hpp"

namespace runner {

// A step of the run could not be done; what() says which and why.
class AutoplayFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LevelRun {
  int index = 0;             // 0-based level index
  std::string task;          // the task text the level showed
  double game_seconds = 0;   // unscaled game time from the level's load to its complete screen
  int coins = 0;             // what the completion credited to "Coins"
  int attempts = 1;          // 2 or more when the level was failed and restarted
  double metres_walked = 0;  // horizontal distance the player covered on foot, all attempts
  // A timed level's clock when its complete screen showed (the time to spare); none untimed.
  std::optional<double> time_left;
};

// Start: the controls are back after the opening; Walking: the player has walked a few metres
// into the level (once per level); Complete: the complete screen shows.
enum class LevelMoment { Start, Walking, Complete };

struct AutoplaySummary {
  // The store as the run found it (after the menu's first frame).
  int start_unlock_level_value = 0;
  int start_save_level_value = 0;
  int start_coins = 0;
  int first_level = 0;
  std::vector<LevelRun> levels;
  std::optional<int> bought_vehicle;  // vehicle-screen index bought at the end, if any
  // The store at the end, read just before quitting.
  int unlock_level_value = 0;
  int coins = 0;
  std::vector<int> unlocked_vehicles;  // vehicle-screen indexes whose "UnlockBike" key is 1
  int analytics_events = 0;            // analytics events the run sent, quit included
  double game_seconds = 0;             // unscaled game time the run covered
  bool quit = false;                   // the game quit through its own exit button
};

class Autoplay {
 public:
  struct Options {
    std::ostream* out = nullptr;  // one progress line per level and the summary; null: silent
    int last_level = 14;          // the last level index: the story's ten, then levels 11 to 15
    // After the last level: back to the menu, buy a vehicle, quit. Off: the run ends on the last
    // complete screen (benchmarks and soaks that need the session afterwards).
    bool finish = true;
    int attempts_per_level = 3;  // a failed level is restarted this often before giving up
    // A new player's pace: game seconds of looking and deciding before each goal it walks to
    // and each press of a button (0: at once, as a practised player).
    double think_seconds = 0.0;
    // Called at each LevelMoment of a level, with the level index; the desktop frontend takes its
    // pictures here. It may wait (play frames) through the session.
    std::function<void(LevelMoment, int index)> on_level;
    // Called each time the lobby shows, before the run presses Play; it may wait like on_level.
    std::function<void()> on_lobby;
    // Sees every request before it is sent (tests check what the autoplay asks for).
    std::function<void(const nlohmann::json&)> on_request;
  };

  explicit Autoplay(Session& session);
  Autoplay(Session& session, Options options);

  // The whole run. Throws AutoplayFailure.
  AutoplaySummary run();

  // ---- steps, for tests and benchmarks that play parts of the story ----
  // From a menu start: the consent screen when it shows, then the lobby.
  void reach_lobby();
  // From the lobby: Play, the vehicle screen's select path, the level selection, the level button
  // and select; returns once "Cafe" has loaded.
  void lobby_to_level(int index);
  // In "Cafe", the level just loaded: waits through its opening (pressing a skip button when one
  // shows) until the task text is written and the controls are back.
  void await_controls();
  // In "Cafe", the level just loaded: completes it by player actions and waits for the complete
  // screen, restarting after a failure.
  LevelRun play_level();
  // On the complete screen: Next; returns once the following level has loaded.
  void next_level();
  // On the complete screen of the last level: its main-menu button; returns in the lobby.
  void last_level_to_menu();
  // On a game-over screen: its restart button; returns once the level has loaded again.
  void restart_after_failure();
  // Unscaled game seconds since the run started.
  double game_seconds();

  // One protocol request, checked to be a player action or a read. Throws AutoplayFailure when
  // the runner refuses it and std::logic_error for a request the autoplay may not make.
  nlohmann::json send(const nlohmann::json& request);

  // The commands the autoplay may send (player actions, waits and reads).
  static bool is_player_request(const nlohmann::json& request);

 private:
  nlohmann::json try_send(const nlohmann::json& request);
  void line(const std::string& text);

  // Reads.
  bool active(const std::string& address);
  bool exists(const std::string& address);
  nlohmann::json get(const std::string& address);
  int pref(const std::string& key);
  nlohmann::json field(const std::string& component, const std::string& name,
                       const std::string& object = "");
  std::vector<std::string> find(const std::string& how, const std::string& what);
  std::vector<std::string> active_objects(const std::string& how, const std::string& what);
  std::uint64_t next_event();
  bool scene_loaded_since(std::uint64_t since, const std::string& scene);
  std::string scene_name();

  // Waits; each fails the run after `timeout` game seconds.
  void frames(int n);
  void wait_active(const std::string& address, bool active, double timeout);
  void wait_scene(const std::string& scene, double timeout);
  // The runner's own wait; false when it timed out.
  bool until_active(const std::string& address, bool active, double timeout);
  void wait_load(std::uint64_t since, const std::string& scene, double timeout);
  void wait_for(const std::string& what, double timeout, const std::function<bool()>& done,
                int poll_frames = 2);

  // Player actions.
  void press(const std::string& op, const nlohmann::json& arg = nullptr);
  void click(const std::string& address);
  void hold(const std::string& axis, float value);
  // Stands still for the options' think_seconds (nothing when 0).
  void think();
  bool level_timed_ = false;  // the level being played shows a clock
  void tap_axis(const std::string& axis);

  // ---- moving and looking with the controls (autoplay_walker.cpp) ----
 public:
  struct Sight {  // what the `player` read says
    glm::vec3 feet{0.0f}, eye{0.0f};
    float yaw = 0, pitch = 0;  // degrees; pitch up is negative
    std::string reach_target;  // path of what the crosshair rests on, empty for nothing
    float use_reach = 2, walk_speed = 4, look_speed = 120;
    bool dead = false;
  };
  struct Seen {  // an object's collider as the `colliders` read gives it
    std::string path, tag;
    bool trigger = false;
    nav::Box box;
    glm::vec3 centre() const { return (box.min + box.max) * 0.5f; }
  };

 private:
  Sight sight();
  std::vector<Seen> colliders(bool triggers);
  // The collider of an active object (or of one of its children); fails when there is none.
  Seen collider_of(const std::string& address);
  // A grid of the solid colliders in `all` (one read of every collider, triggers included);
  // closed doors count as passages (they are opened on the way) and the objects under
  // `passable` (what is chased) are left out.
  const nav::Grid& map(const std::vector<Seen>& all, const std::vector<std::string>& passable = {});
  // Walks with the stick to the goal, opening closed doors on the way, until `done` holds or the
  // goal is reached (then true). `chase`: the goal is recomputed from that object every replan.
  bool walk_to(const std::function<nav::Goal()>& goal, const std::function<bool()>& done,
               const std::string& what, double timeout,
               const std::vector<std::string>& passable = {});
  void stop_walking();
  // Turns the view with the look axes until it points at `point` (within a degree).
  void look_at(glm::vec3 point, double timeout = 3.0);
  // Walks within reach of the object and looks at it until the crosshair rests on it.
  void reach(const std::string& address, float reach_share = 0.75f);
  void open_door(const Seen& door);
  void track_walk(glm::vec3 feet);
  void set_axis(const std::string& axis, float value);

  // ---- the level plays (level_plays.cpp) ----
 public:
  struct LevelPlay {
    const char* goal;         // what the level asks, in short
    void (*play)(Autoplay&);  // does it by player actions; returns when done or lost
  };
  // One row per level index.
  static std::span<const LevelPlay> level_plays();

 private:
  // Complete the level of `index`; returns false when the game-over screen opened instead.
  bool complete_level(int index);
  bool outcome(double timeout);  // true: complete screen, false: game over
  // The strategies the rows use, from what the scene holds.
  void enter_marker(const std::string& tag);
  void use_object(const std::string& address);
  void set_props();
  void wear_down(const std::string& tag, const std::string& axis);
  void order_pc();
  void defeat(const std::string& opponent_component);
  // The rescue levels (indexes 10 to 14), each played the way its hint list says.
  void rescue_laundry();
  void rescue_washroom();
  void rescue_run();
  void rescue_ambulance();
  void rescue_gate();
  // Walks into the trigger of `address` until `done` holds, or the level is decided.
  void enter(const std::string& address, const std::function<bool()>& done);
  // Uses a locked door once its key or code is taken: its own clip swings it open. False when
  // the level was lost meanwhile.
  bool unlock_door(const std::string& name);
  // Waits until `address` shows; false when the level was lost meanwhile.
  bool shows(const std::string& address);

  // The final steps.
  std::optional<int> buy_vehicle();
  void quit_from_lobby();
  void read_final_store(AutoplaySummary& s);

  Session& session_;
  Options options_;
  double start_time_ = 0;
  bool started_ = false;
  // Walking: the distance covered, where the last look was taken, the axes held, doors opened.
  double metres_walked_ = 0;
  int level_index_ = -1;        // the level being played
  double level_metres_ = 0;     // walked in it so far
  bool walking_shown_ = false;  // its Walking moment has been called
  std::optional<glm::vec3> last_feet_;
  std::map<std::string, float> held_axes_;
  std::set<std::string> opened_doors_;
  // The last grid and the boxes it was built from.
  std::optional<nav::Grid> grid_;
  std::vector<nav::Box> grid_solids_;
  float grid_feet_ = 0;
};

// `cafe-sim --autoplay`: runs the autoplay on a new session and prints its lines to `out` and a
// failure to `err`. Returns the exit code: 0 when the run was completed, 1 when a step could not
// be done.
int run_autoplay(Session& session, std::ostream& out, std::ostream& err,
                 Autoplay::Options options = {});

// Removes a flag ("--autoplay", "--audit") from a command line; true when it was there.
bool take_flag(std::vector<std::string>& args, const std::string& flag);

}  // namespace runner

#include "apps/automation/autoplay/autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string_view>

#include "apps/automation/autoplay/autoplay_limits.hpp"

namespace runner {

using nlohmann::json;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// Vehicle-screen indexes; index 0 is owned from the first start.
constexpr int kVehicles = 4;

const std::set<std::string, std::less<>>& player_commands() {
  // Player actions, waits and reads. Everything else (call, load, static, restart_app, the ad
  // network's steering, a field or key write, placing the player with walk or aim) would do what
  // no player can.
  static const std::set<std::string, std::less<>> commands = {
      "click", "press", "axis",   "key",   "frames", "seconds",   "until", "get", "find",
      "field", "pref",  "events", "scene", "player", "colliders", "quit",  "rate"};
  return commands;
}

std::string describe(const json& request) {
  std::string out = request.value("cmd", "?");
  for (const char* key : {"op", "object", "name", "key", "component", "scene", "arg", "value"})
    if (request.contains(key)) out += " " + request[key].dump();
  return out;
}

std::string fixed1(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

Autoplay::Autoplay(Session& session) : Autoplay(session, Options{}) {}

Autoplay::Autoplay(Session& session, Options options) : session_(session), options_(options) {
  start_time_ = send({{"cmd", "scene"}}).value("realtime", 0.0);
}

// ---------------------------------------------------------------------------------------
// The protocol

bool Autoplay::is_player_request(const json& request) {
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) return false;
  const std::string& cmd = request["cmd"].get_ref<const std::string&>();
  if (!player_commands().count(cmd)) return false;
  // Reading a field or a key is a look at the screen; writing one is not something a player does.
  if ((cmd == "field" || cmd == "pref") && request.contains("value")) return false;
  return true;
}

json Autoplay::try_send(const json& request) {
  if (!is_player_request(request))
    throw std::logic_error("the autoplay sends only player actions and reads, not " +
                           request.dump());
  if (session_.finished()) throw AutoplayFailure(describe(request) + ": the game has already quit");
  if (options_.on_request) options_.on_request(request);
  return session_.handle(request);
}

json Autoplay::send(const json& request) {
  json reply = try_send(request);
  if (!reply.value("ok", false))
    throw AutoplayFailure(describe(request) + ": " + reply.value("error", std::string("refused")));
  return reply;
}

void Autoplay::line(const std::string& text) {
  if (options_.out) *options_.out << text << '\n' << std::flush;
}

double Autoplay::game_seconds() {
  return send({{"cmd", "scene"}}).value("realtime", 0.0) - start_time_;
}

// ---------------------------------------------------------------------------------------
// Reads

json Autoplay::get(const std::string& address) {
  return send({{"cmd", "get"}, {"object", address}});
}

bool Autoplay::exists(const std::string& address) {
  return try_send({{"cmd", "get"}, {"object", address}}).value("ok", false);
}

bool Autoplay::active(const std::string& address) {
  // A missing object counts as inactive, as the protocol's own waits count it.
  json r = try_send({{"cmd", "get"}, {"object", address}});
  return r.value("ok", false) && r.value("active", false);
}

int Autoplay::pref(const std::string& key) {
  json r = send({{"cmd", "pref"}, {"key", key}});
  return r["value"].is_number_integer() ? r["value"].get<int>() : 0;
}

json Autoplay::field(const std::string& component, const std::string& name,
                     const std::string& object) {
  json request = {{"cmd", "field"}, {"component", component}, {"name", name}};
  if (!object.empty()) request["object"] = object;
  return send(request)["value"];
}

std::vector<std::string> Autoplay::find(const std::string& how, const std::string& what) {
  std::vector<std::string> out;
  // Kept in a variable: a range loop over part of a temporary reply would read freed memory.
  const json reply = send({{"cmd", "find"}, {how, what}});
  for (auto& p : reply["paths"]) out.push_back(p.get<std::string>());
  return out;
}

std::vector<std::string> Autoplay::active_objects(const std::string& how, const std::string& what) {
  std::vector<std::string> out;
  for (auto& path : find(how, what))
    if (active(path)) out.push_back(path);
  return out;
}

std::uint64_t Autoplay::next_event() {
  // Asking from far ahead returns no events, only the position of the next one.
  return send({{"cmd", "events"}, {"since", session_.next_event_seq()}, {"kind", "scene"}})["next"];
}

bool Autoplay::scene_loaded_since(std::uint64_t since, const std::string& scene) {
  const json reply = send({{"cmd", "events"}, {"since", since}, {"kind", "scene"}});
  for (auto& e : reply["events"])
    if (e.value("name", "") == scene) return true;
  return false;
}

std::string Autoplay::scene_name() {
  return send({{"cmd", "scene"}}).value("name", "");
}

// ---------------------------------------------------------------------------------------
// Waits

void Autoplay::frames(int n) {
  send({{"cmd", "frames"}, {"n", n}});
}

void Autoplay::wait_active(const std::string& address, bool want, double timeout) {
  send({{"cmd", "until"}, {"object", address}, {"active", want}, {"timeout", timeout}});
}

bool Autoplay::until_active(const std::string& address, bool want, double timeout) {
  json r =
      try_send({{"cmd", "until"}, {"object", address}, {"active", want}, {"timeout", timeout}});
  if (r.value("ok", false)) return true;
  if (r.value("code", std::string()) == code_name(RefusalCode::TimedOut)) return false;
  throw AutoplayFailure("until " + address + ": " + r.value("error", std::string("refused")));
}

void Autoplay::wait_scene(const std::string& scene, double timeout) {
  send({{"cmd", "until"}, {"scene", scene}, {"timeout", timeout}});
}

void Autoplay::wait_load(std::uint64_t since, const std::string& scene, double timeout) {
  wait_for(
      "the scene '" + scene + "' to load", timeout,
      [&] { return scene_loaded_since(since, scene); }, 3);
  // The new scene's first frames, so its controllers have started before anything is read.
  frames(1);
}

void Autoplay::wait_for(const std::string& what, double timeout, const std::function<bool()>& done,
                        int poll_frames) {
  const auto limit = static_cast<long>(std::ceil(timeout / kFrameSeconds));
  long waited = 0;
  while (!done()) {
    if (waited >= limit)
      throw AutoplayFailure("timed out after " + fixed1(timeout) + " game seconds waiting for " +
                            what + " (scene '" + scene_name() + "')");
    frames(poll_frames);
    waited += poll_frames;
  }
}

// ---------------------------------------------------------------------------------------
// Player actions

void Autoplay::think() {
  if (options_.think_seconds <= 0.0) return;
  stop_walking();
  send({{"cmd", "seconds"}, {"s", options_.think_seconds}});
}

void Autoplay::press(const std::string& op, const json& arg) {
  think();
  json request = {{"cmd", "press"}, {"op", op}};
  if (!arg.is_null()) request["arg"] = arg;
  send(request);
}

void Autoplay::click(const std::string& address) {
  think();
  send({{"cmd", "click"}, {"object", address}});
}

void Autoplay::hold(const std::string& axis, float value) {
  // The buttons are deliberate presses; the stick and the look steer continuously.
  if (value != 0.0f && (axis == "Use" || axis == "Fire")) think();
  send({{"cmd", "axis"}, {"name", axis}, {"value", value}});
  held_axes_[axis] = value;
}

void Autoplay::tap_axis(const std::string& axis) {
  // One frame of the button held: the use check acts on every held frame, and the story's
  // operations should run once.
  hold(axis, 1.0f);
  frames(1);
  hold(axis, 0.0f);
}

// ---------------------------------------------------------------------------------------
// Levels

void Autoplay::await_controls() {
  // The opening is over when the task text is written (at index 9 a second after the rest) and
  // the touch controls are back; a skip button of the dream cutscene is pressed when it shows.
  const int index = field("GamePlay", "currentLevelIndex").get<int>();
  const json levels = field("LevelTable", "levels");
  if (!levels.is_array() || index < 0 || index >= static_cast<int>(levels.size()))
    throw AutoplayFailure("the level table has no row for level index " + std::to_string(index));
  const json& level = levels[static_cast<std::size_t>(index)];
  if (!level.value("storyStart", true)) {
    // A rescue level's own start point writes its task.
    wait_for(
        "the level's task text", kOpeningTimeout,
        [&] { return !get("Task_Descriptions_Text").value("text", "").empty(); }, 3);
  } else {
    const json tasks = field("Level_N_TaskManager", "Task_Descriptions");
    const std::string task = tasks.is_array() && index < static_cast<int>(tasks.size())
                                 ? tasks[static_cast<std::size_t>(index)].get<std::string>()
                                 : std::string();
    wait_for(
        "the task text \"" + task + "\"", kOpeningTimeout,
        [&] { return get("Task_Descriptions_Text").value("text", "") == task; }, 3);
  }
  for (double waited = 0; !until_active("TouchControlPanel", true, kSlice); waited += kSlice) {
    if (waited >= kOpeningTimeout)
      throw AutoplayFailure("timed out after " + fixed1(kOpeningTimeout) +
                            " game seconds waiting for the controls after the level's opening");
    for (const char* skip : {"SkipCutSceneButton1", "SkipCutSceneButton2"})
      if (active(skip) && get(skip).value("interactable", false)) {
        click(skip);
        break;
      }
  }
}

bool Autoplay::outcome(double timeout) {
  // The runner's own wait checks the complete screen on every frame; the game-over screen, the
  // rarer outcome, between its slices.
  for (double waited = 0; waited < timeout; waited += kSlice) {
    if (until_active("LevelComplete", true, kSlice)) return true;
    if (active("GameOver")) return false;
  }
  throw AutoplayFailure("timed out after " + fixed1(timeout) +
                        " game seconds waiting for the level's result screen (scene '" +
                        scene_name() + "')");
}

LevelRun Autoplay::play_level() {
  LevelRun run;
  if (scene_name() != "Cafe")
    throw AutoplayFailure("a level is played in \"Cafe\", not in '" + scene_name() + "'");
  run.index = field("GamePlay", "currentLevelIndex").get<int>();
  const double start = game_seconds();
  const double walked_before = metres_walked_;
  const int coins_before = pref("Coins");
  for (run.attempts = 1;; ++run.attempts) {
    if (complete_level(run.index)) break;
    if (run.attempts >= options_.attempts_per_level)
      throw AutoplayFailure("level " + std::to_string(run.index + 1) + " failed " +
                            std::to_string(run.attempts) + " times");
    line("level " + std::to_string(run.index + 1) + " (" +
         level_plays()[static_cast<std::size_t>(run.index)].goal + ") failed, restarting");
    restart_after_failure();
  }
  // The rate pop-up comes with some complete screens; a player answers "Later" and goes on.
  // (Refused when no pop-up shows: nothing to answer.)
  try_send({{"cmd", "rate"}, {"answer", "later"}});
  // A timed level's clock stands still from the completion on (the complete screen hides it):
  // what is left is the margin.
  if (level_timed_) run.time_left = field("TimerGame", "currentTimeLeft").get<double>();
  run.game_seconds = game_seconds() - start;
  run.metres_walked = metres_walked_ - walked_before;
  run.coins = pref("Coins") - coins_before;
  run.task = get("Task_Descriptions_Text").value("text", "");
  if (options_.on_level) options_.on_level(LevelMoment::Complete, run.index);
  return run;
}

// ---------------------------------------------------------------------------------------
// Menus and navigation

void Autoplay::reach_lobby() {
  frames(1);
  // A first start shows the consent screen over a loading screen after 2 s; later starts open
  // the lobby, or the level selection when the vehicle screen was left by its select path.
  wait_for(
      "the consent screen, the lobby or the level selection", kMenuTimeout,
      [&] {
        return active("PrivacyPolicyPanel") || active("LobbyPanel") || active("LevelSelection");
      },
      6);
  if (active("PrivacyPolicyPanel")) {
    press("MainMenuGame.OnAccept");
    wait_active("LobbyPanel", true, kMenuTimeout);
  }
}

void Autoplay::lobby_to_level(int index) {
  if (options_.on_lobby && active("LobbyPanel")) options_.on_lobby();
  if (!active("LevelSelection")) {
    std::uint64_t since = next_event();
    press("MainMenuGame.PlayButtonClicked_Func");
    wait_load(since, "Scooter Selection", kMenuTimeout);
    since = next_event();
    press("PurchasingSelection.BallSelectionToMainMenu");
    wait_load(since, "MainMenu", kMenuTimeout);
    wait_active("LevelSelection", true, kMenuTimeout);
  }
  const std::string button = "allButtons[" + std::to_string(index) + "]";
  // The buttons come in pages; turn forward until the level's button shows.
  for (int page = 0; page < 4 && !active(button); ++page) {
    press("MainMenuGame.NextLevelInterface", true);
    frames(1);
  }
  json b = try_send({{"cmd", "get"}, {"object", button}});
  if (!b.value("active", false) || !b.value("interactable", false))
    throw AutoplayFailure("the button of level " + std::to_string(index + 1) +
                          " is locked or not shown");
  press("MainMenuGame.OnLevelClick", index);
  const std::uint64_t since = next_event();
  press("MainMenuGame.SelectButtonForGameplay");
  wait_load(since, "Cafe", kMenuTimeout);
}

void Autoplay::next_level() {
  // The last story level's screen offers level 11 once its own layout has been set.
  wait_for("a next-level button", kMenuTimeout,
           [&] { return active("nextButtonGO") || active("MoreLevelsButton"); });
  const std::uint64_t since = next_event();
  press("GamePlay.NextButtonMain");
  wait_load(since, "Cafe", kMenuTimeout);
}

void Autoplay::restart_after_failure() {
  const std::uint64_t since = next_event();
  press("GamePlay.RestartForPausedAndLevelFailed");
  wait_load(since, "Cafe", kMenuTimeout);
}

void Autoplay::last_level_to_menu() {
  const std::uint64_t since = next_event();
  // The last story level's complete screen has a main-menu button of its own.
  press(active("LastLevelMainMenu") ? "GamePlay.MainMenuLastLevelFunc"
                                    : "GamePlay.GameplayToMainMenu");
  wait_load(since, "MainMenu", kMenuTimeout);
  wait_active("LobbyPanel", true, kMenuTimeout);
}

std::optional<int> Autoplay::buy_vehicle() {
  std::uint64_t since = next_event();
  press("MainMenuGame.PlayButtonClicked_Func");
  wait_load(since, "Scooter Selection", kMenuTimeout);
  // The price display runs in the screen's per-frame step.
  frames(1);
  std::optional<int> bought;
  for (int shown = field("PurchasingSelection", "BikeMaterialNumber").get<int>();
       shown < kVehicles;) {
    const int coins = pref("Coins");
    const int price = field("PurchasingSelection", "PurchaseRate").get<int>();
    if (pref("UnlockBike" + std::to_string(shown)) != 1 && price > 0 && price <= coins) {
      press("PurchasingSelection.UnlockBike");
      frames(1);
      if (pref("UnlockBike" + std::to_string(shown)) != 1 || pref("Coins") != coins - price)
        throw AutoplayFailure("buying vehicle " + std::to_string(shown) + " for " +
                              std::to_string(price) +
                              " coins did not unlock it and take the coins");
      bought = shown;
      break;
    }
    if (!get("ForwardArrow").value("interactable", false)) break;
    press("PurchasingSelection.BikeSelect", true);
    frames(1);
    shown = field("PurchasingSelection", "BikeMaterialNumber").get<int>();
  }
  since = next_event();
  press("PurchasingSelection.BackToLobbyMainMenu");
  wait_load(since, "MainMenu", kMenuTimeout);
  wait_active("LobbyPanel", true, kMenuTimeout);
  return bought;
}

void Autoplay::quit_from_lobby() {
  // The device's back key opens the exit pop-up over the lobby; its yes button quits.
  send({{"cmd", "key"}, {"name", "Escape"}, {"held", true}});
  frames(1);
  send({{"cmd", "key"}, {"name", "Escape"}, {"held", false}});
  wait_active("ExitPopUp", true, kMenuTimeout);
  press("MainMenuGame.Quit");
  if (!session_.finished())
    throw AutoplayFailure("the exit pop-up's yes button did not quit the game");
}

void Autoplay::read_final_store(AutoplaySummary& s) {
  s.unlock_level_value = pref("UnlockLevelValue");
  s.coins = pref("Coins");
  s.unlocked_vehicles.clear();
  for (int v = 0; v < kVehicles; ++v)
    if (pref("UnlockBike" + std::to_string(v)) == 1) s.unlocked_vehicles.push_back(v);
  s.game_seconds = game_seconds();
}

AutoplaySummary Autoplay::run() {
  AutoplaySummary s;
  const std::uint64_t first_event = next_event();
  reach_lobby();
  s.start_unlock_level_value = pref("UnlockLevelValue");
  s.start_save_level_value = pref("SaveLevelValue");
  s.start_coins = pref("Coins");
  // The highest unlocked level is the one the saved progress has reached and not yet passed.
  s.first_level = std::clamp(s.start_unlock_level_value - 1, 0, options_.last_level);
  const bool fresh = s.start_unlock_level_value <= 1 && s.start_coins == 0;
  line("start: UnlockLevelValue=" + std::to_string(s.start_unlock_level_value) +
       " SaveLevelValue=" + std::to_string(s.start_save_level_value) +
       " Coins=" + std::to_string(s.start_coins) + ", playing from level " +
       std::to_string(s.first_level + 1) + (fresh ? " (new progress)" : " (saved progress)"));

  lobby_to_level(s.first_level);
  for (int expected = s.first_level;; ++expected) {
    LevelRun run = play_level();
    if (run.index != expected)
      throw AutoplayFailure("expected level index " + std::to_string(expected) +
                            " but the scene plays " + std::to_string(run.index));
    s.levels.push_back(run);
    line("level " + std::to_string(run.index + 1) + " | " + run.task + " | " +
         fixed1(run.game_seconds) + " game s | " + fixed1(run.metres_walked) + " m walked | +" +
         std::to_string(run.coins) + " coins" +
         (run.time_left ? " | " + fixed1(*run.time_left) + " s left" : "") +
         (run.attempts > 1 ? " | " + std::to_string(run.attempts) + " attempts" : ""));
    if (expected >= options_.last_level) break;
    next_level();
  }
  if (!options_.finish) {
    read_final_store(s);
    return s;
  }

  last_level_to_menu();
  s.bought_vehicle = buy_vehicle();
  read_final_store(s);
  if (s.bought_vehicle) {
    line("bought vehicle " + std::to_string(*s.bought_vehicle) + ", Coins now " +
         std::to_string(s.coins));
  } else if (s.unlocked_vehicles.size() > 1) {
    // A run that goes on after an earlier purchase may not have coins for the next vehicle.
    line("no further vehicle affordable with " + std::to_string(s.coins) +
         " coins; vehicles owned already");
  } else {
    throw AutoplayFailure("no vehicle on the vehicle screen could be bought with " +
                          std::to_string(s.coins) + " coins");
  }
  quit_from_lobby();
  s.quit = true;
  // The quit steps send the last analytics events; the session keeps them after the game ended.
  for (auto& e : session_.events_since(first_event))
    s.analytics_events += e.value("kind", "") == "analytics";

  std::string vehicles;
  for (int v : s.unlocked_vehicles) vehicles += (vehicles.empty() ? "" : ",") + std::to_string(v);
  line("summary: UnlockLevelValue=" + std::to_string(s.unlock_level_value) +
       " Coins=" + std::to_string(s.coins) + " unlocked vehicles=[" + vehicles +
       "] analytics events=" + std::to_string(s.analytics_events) + " levels played=" +
       std::to_string(s.levels.size()) + " game time=" + fixed1(s.game_seconds) + " s");
  return s;
}

int run_autoplay(Session& session, std::ostream& out, std::ostream& err,
                 Autoplay::Options options) {
  options.out = &out;
  try {
    Autoplay autoplay(session, std::move(options));
    autoplay.run();
    return 0;
  } catch (const AutoplayFailure& e) {
    err << "autoplay: " << e.what() << '\n';
    return 1;
  }
}

bool take_flag(std::vector<std::string>& args, const std::string& flag) {
  auto end = std::remove(args.begin(), args.end(), flag);
  const bool found = end != args.end();
  args.erase(end, args.end());
  return found;
}

}  // namespace runner

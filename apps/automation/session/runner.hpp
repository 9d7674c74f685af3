#pragma once
// The headless runner's core, shared by cafe-sim, the desktop frontend, the tests and the
// benchmarks. A Session is one run of the game (or a series of runs, with restart_app) driven
// by JSON requests:
//
//   runner::Session session(options);
//   nlohmann::json reply = session.handle({{"cmd", "frames"}, {"n", 60}});
//
// Frames advance only when a request asks for it, each 1/60 s of real time, so a run is the
// same every time for the same seed and the same requests. docs/automation.md lists the
// commands.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "apps/automation/protocol/request_line.hpp"
#include "apps/automation/session/command_line.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/signal.hpp"

namespace engine {
class Engine;
class ReplayRecorder;
class ReplayAnswers;
class PreferenceStore;
class SceneLibrary;
class SceneObject;
struct TraceEvent;
}  // namespace engine

namespace runner {

// The content folder of the source tree this runner was built from.
std::filesystem::path default_content_folder();

struct Options {
  std::filesystem::path content = default_content_folder();
  std::filesystem::path data;           // the store's folder; empty: engine::default_data_folder()
  std::filesystem::path settings_file;  // keys replace those of content/settings.json; may be empty
  std::uint64_t seed = 1;
  std::filesystem::path trace_file;   // every event as one JSON line; may be empty
  double frame_seconds = 1.0 / 60.0;  // real time per frame
  bool echo_log = true;               // warnings and errors of the game's log also go to stderr
  std::size_t events_kept = 200000;   // the newest events the session and the engine's trace keep
  // Transfers are answered on the frames' clock this long after they start, each frame waiting
  // for the real transfer first, so a script sees the same answers at the same frames on any
  // machine. Empty: answered in real time, as they arrive (the interactive window).
  std::optional<double> net_latency_seconds = 0.05;
  // The run is always recorded in memory (docs/replays.md); with a file, the whole run is saved
  // there when it ends.
  std::filesystem::path record_file;
  std::string recorded_by = "cafe-sim";  // the program named in a replay's header
  // Played from a replay: each run's transfers are answered from it (not owned).
  engine::ReplayAnswers* replay_answers = nullptr;
};

// The longest simulated latency --net-latency takes, in milliseconds.
inline constexpr long kMaxNetLatencyMs = 60000;
// Reads a --net-latency value (whole milliseconds, 0 to kMaxNetLatencyMs) into seconds.
// Throws std::invalid_argument naming the flag.
double parse_net_latency(const std::string& flag, const std::string& text);

// The run could not start: unreadable settings, scenes with problems. One line per problem.
class StartupError : public std::runtime_error {
 public:
  explicit StartupError(std::vector<std::string> problems);
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

class Session {
 public:
  // Starts a run at "MainMenu". Throws StartupError.
  explicit Session(Options options);
  // Ends the run as quit does (quit steps, store flushed) if it has not ended yet.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Answers one request; never throws. Every reply has "ok"; a request's "id" is echoed.
  nlohmann::json handle(const nlohmann::json& request);
  // Parses one line and answers it; a line that is not JSON gets an error reply.
  nlohmann::json handle_line(std::string_view line);

  // The run has ended: by the quit command or because the game quit. Later requests are refused.
  bool finished() const { return finished_; }

  // One frame of `real_dt` seconds (frontends with their own clock).
  void step(double real_dt);
  // Called after every frame, however it was asked for (a frontend's clock, frames, seconds,
  // until): a frontend's sound follows the game step by step.
  void set_after_step(std::function<void(double real_dt)> after_step) {
    after_step_ = std::move(after_step);
  }
  // Each new run's engine (a restart_app) before its first scene loads, so a frontend gives it
  // what the run owns and the frontend knows (the screen size).
  engine::Signal<engine::Engine&> run_starting;
  engine::Engine& engine();
  // The scene files of the current run (the build list, the kept copies of the files).
  engine::SceneLibrary& scenes();
  const Options& options() const { return options_; }
  // {"ok":true,"frame":...,"scene":...,"timescale":...}: where the run is, as waits reply.
  nlohmann::json frame_state();

  // Extra commands of a frontend (a screenshot, the autoplay). Built-in names cannot be replaced;
  // "locate", answered from the headless layout, can (a window answers from what it draws).
  using Command = std::function<nlohmann::json(Session&, const nlohmann::json& request)>;
  void add_command(std::string name, Command command);

  // The events since `seq` as the events command returns them. Numbering runs on across
  // restart_app, so a reader's position stays valid.
  nlohmann::json events_since(std::uint64_t seq) const;
  std::uint64_t next_event_seq() const { return first_seq_ + events_.size(); }

  // ---- replays (docs/replays.md) ----
  // The replay of everything played so far, as a file's bytes: cheap, as the recorder keeps the
  // records ready.
  std::vector<std::uint8_t> replay_bytes();
  // Writes replay_bytes() to `file` (whole or not at all); the error, if any.
  std::optional<std::string> save_replay(const std::filesystem::path& file);
  engine::ReplayRecorder& recorder() { return *recorder_; }
  // The player asked to save the replay (the pause panel's "Save replay"): the session writes it
  // into the data folder's replays/ folder and tells the frontend the file, or why it could not.
  // A run played from a replay saves nothing.
  engine::Signal<const std::filesystem::path& /*file*/, const std::string& /*problem*/>
      replay_saved;
  std::filesystem::path save_replay_in_data_folder();

  // Finds an object by path, bare name, "#N" segments, "tag:TAG" or "component:TYPE".
  // Throws Refusal naming what was not found.
  engine::SceneObject& object_at(std::string_view address);

 private:
  struct Run;
  using Handler = nlohmann::json (Session::*)(const nlohmann::json&);
  static const std::map<std::string, Handler, std::less<>>& builtins();

  std::function<void(double)> after_step_;
  std::unique_ptr<engine::ReplayRecorder> recorder_;
  bool record_file_saved_ = false;
  void start_recorder(const engine::PreferenceStore& store);
  void save_record_file();
  void start_run();
  void end_run();
  void record_event(const engine::TraceEvent& event);
  void install_log_sink();
  void advance(std::uint64_t frames);
  // Runs a call into the game; a callback that throws (the engine logs it) makes it a Refusal.
  void run_game_code(const std::function<void()>& fn);

  nlohmann::json cmd_frames(const nlohmann::json& r);
  nlohmann::json cmd_seconds(const nlohmann::json& r);
  nlohmann::json cmd_until(const nlohmann::json& r);
  nlohmann::json cmd_click(const nlohmann::json& r);
  nlohmann::json cmd_call(const nlohmann::json& r);
  nlohmann::json cmd_press(const nlohmann::json& r);
  nlohmann::json cmd_load(const nlohmann::json& r);
  nlohmann::json cmd_find(const nlohmann::json& r);
  nlohmann::json cmd_get(const nlohmann::json& r);
  nlohmann::json cmd_field(const nlohmann::json& r);
  nlohmann::json cmd_static(const nlohmann::json& r);
  nlohmann::json cmd_pref(const nlohmann::json& r);
  nlohmann::json cmd_axis(const nlohmann::json& r);
  nlohmann::json cmd_key(const nlohmann::json& r);
  nlohmann::json cmd_aim(const nlohmann::json& r);
  nlohmann::json cmd_walk(const nlohmann::json& r);
  nlohmann::json cmd_player(const nlohmann::json& r);
  nlohmann::json cmd_colliders(const nlohmann::json& r);
  nlohmann::json cmd_network(const nlohmann::json& r);
  nlohmann::json cmd_ads(const nlohmann::json& r);
  nlohmann::json cmd_ad(const nlohmann::json& r);
  nlohmann::json cmd_rate(const nlohmann::json& r);
  nlohmann::json cmd_events(const nlohmann::json& r);
  nlohmann::json cmd_scene(const nlohmann::json& r);
  nlohmann::json cmd_restart_app(const nlohmann::json& r);
  nlohmann::json cmd_quit(const nlohmann::json& r);

  Options options_;
  std::unique_ptr<Run> run_;
  bool finished_ = false;
  std::map<std::string, Command, std::less<>> extra_commands_;

  // Every event of every run, numbered on across restarts; bounded like the engine's trace.
  std::deque<nlohmann::json> events_;
  std::uint64_t first_seq_ = 0;
  std::ofstream trace_out_;

  // Log lines from other threads reach the trace through the engine's main-thread queue; the
  // engine they are posted to is guarded so a restart never races a late line.
  std::thread::id main_thread_;
  std::mutex log_mutex_;
  engine::Engine* log_engine_ = nullptr;
  engine::Log::Sink previous_sink_;
};

// Whether a request changes the run in a way no input entry point sees (a call, a load, a write,
// placing the player, a restart), so a replay keeps the request itself. `request` has a "cmd" text.
bool request_changes_run(const nlohmann::json& request);

// ---- command lines ----

// The options every frontend of a run takes (--content, --data, --settings, --seed, --trace,
// --net-latency), read and checked the same way everywhere. When args[i] is one of them, reads
// it and its value into `options`, leaves `i` on the last argument used and returns true; any
// other argument gives false. Throws std::invalid_argument with a message for the user.
// option_value and parse_whole_number (command_line.hpp) read their own options.
bool parse_run_option(const std::vector<std::string>& args, std::size_t& i, Options& options);

// The command line of cafe-sim.

struct CommandLine {
  Options options;
  std::filesystem::path script;                 // requests from this file instead of stdin
  std::filesystem::path replay;                 // --replay FILE: play it and print the digests
  std::vector<std::filesystem::path> validate;  // --validate FILE...: check and exit
  bool demo = false;
  bool help = false;
};
// Throws std::invalid_argument with a message for the user.
CommandLine parse_command_line(const std::vector<std::string>& args);
std::string usage();

// The requests of --demo.
std::vector<nlohmann::json> demo_script();

// Runs requests line by line from `in`, writing one reply line per request to `out`, until the
// input ends or the run finishes. Blank lines and lines starting with '#' are skipped.
// Returns the process exit code.
int serve(Session& session, std::istream& in, std::ostream& out);

// --validate: prints every problem of every file; 1 if there was any, else 0.
int validate_files(const std::vector<std::filesystem::path>& files, std::ostream& out);

}  // namespace runner

/*
 * Carries a run of the game from settings check to shutdown and answers JSON requests against it.
 * The Session constructor checks settings and scenes, then start_run wires store, scene library
 * and engine together and loads the main menu. A request line goes through serve, handle_line and
 * handle, which picks a handler from the built-in or the added commands and turns exceptions into
 * refusal replies. Engine events pass through record_event into one numbered history that, like
 * the recorder, outlives a restart. A replay has to be saved before end_run, because its closing
 * state digest is read from the live engine.
 */
#include "apps/automation/session/runner.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/automation/protocol/locate.hpp"
#include "apps/automation/protocol/protocol_util.hpp"
#include "apps/automation/protocol/waits.hpp"
#include "apps/automation/session/shutdown_signals.hpp"
#include "game/register.hpp"
#include "game/saved_state/keys.hpp"
#include "platform/engine/components/replay_saver.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/replay_recorder.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/engine/net/network.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/services/local_analytics.hpp"

#ifndef CAFE_CONTENT_DIR
// A relative fallback, resolved against the working directory, for builds that do not define the
// folder themselves.
#define CAFE_CONTENT_DIR "content"
#endif

namespace runner {

using detail::number;
using nlohmann::json;

namespace {

// Long runs keep a bounded history, like the engine's own trace.

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  // The separator depends on `out` being empty, so the text neither starts nor ends with a line
  // break: {"a", "b"} gives "a\nb".
  for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

// A settings file: a regular file within the content bounds. An empty one is refused too, as a
// settings file that sets nothing is a mistake, not a choice.
std::string read_text(const std::filesystem::path& file, std::vector<std::string>& problems) {
  // Failure is reported through `problems`, not through the returned text: both failing paths add
  // one entry and return an empty string. Callers check the list before they parse.
  std::string problem;
  std::optional<std::string> text = engine::read_content_file(file, problem);
  if (!text) {
    problems.push_back(file.string() + ": " + problem);
    return {};
  }
  if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
    problems.push_back(file.string() + ": is empty; it must hold one JSON object of settings");
    return {};
  }
  return *text;
}

}  // namespace

std::filesystem::path default_content_folder() {
  return CAFE_CONTENT_DIR;
}

// The base class is initialised first, so join_lines reads the list before it is moved into
// problems_. what() gives the joined text and problems() the separate lines.
StartupError::StartupError(std::vector<std::string> problems)
    : std::runtime_error(join_lines(problems)), problems_(std::move(problems)) {}

// One run: the store on disk, the scene files and the engine that plays them. Destroyed in
// reverse order, so the engine's destroy steps can still write to the store.
struct Session::Run {
  // The engine holds plain pointers to the store and, through its scene builder, to the library.
  // Both must therefore stay declared above it.
  std::unique_ptr<engine::PreferenceStore> store;
  std::unique_ptr<engine::SceneLibrary> library;
  std::unique_ptr<engine::Engine> engine;
  engine::Connection traced;      // the trace's events into the session's record
  engine::Connection save_asked;  // the scene's "Save replay"
};

Session::Session(Options options)
    : options_(std::move(options)), main_thread_(std::this_thread::get_id()) {
  game::register_all();

  // Problems are gathered so that one failed start can name several. An unreadable file has
  // already added its entry, so the parse is skipped and does not report the same file twice. An
  // unreadable override file is still reported when the defaults failed as well.
  std::vector<std::string> problems;
  const auto settings_path = options_.content / "settings.json";
  std::string defaults = read_text(settings_path, problems);
  if (problems.empty() && !engine::Settings::load_json(defaults))
    problems.push_back(settings_path.string() + ": must hold one JSON object of settings");
  if (!options_.settings_file.empty()) {
    std::string overrides = read_text(options_.settings_file, problems);
    if (problems.empty() && !engine::Settings::merge_json(overrides))
      problems.push_back(options_.settings_file.string() +
                         ": must hold one JSON object of settings");
  }
  if (!problems.empty()) throw StartupError(problems);

  // Every scene of the build is checked before anything plays, so a broken scene fails the start
  // instead of a load half-way through a run.
  try {
    // A temporary library, used for checking alone; start_run makes the one that a run plays from,
    // and makes it anew at each restart.
    engine::SceneLibrary library(options_.content);
    for (const auto& scene : library.build_list())
      for (auto& p : engine::SceneLibrary::validate_file(library.file_of(scene)))
        problems.push_back(p);
  } catch (const engine::SceneError& e) {
    problems = e.problems();
  }
  if (!problems.empty()) throw StartupError(problems);

  // The default folder is written back into options_, so later restarts open the same store. The
  // trace file is opened once here and stays open across restarts, which is why start_run does not
  // touch it.
  if (options_.data.empty()) options_.data = engine::default_data_folder();
  if (!options_.trace_file.empty()) {
    trace_out_.open(options_.trace_file, std::ios::out | std::ios::trunc);
    if (!trace_out_) throw StartupError({options_.trace_file.string() + ": cannot be written"});
  }

  // Where the interface draws an element, as the run lays it out; a window answers from what it
  // draws instead.
  add_command("locate", [](Session& session, const nlohmann::json& request) {
    if (request.value("ad_close", false))
      throw Refusal(RefusalCode::NotDrawn,
                    "a run without a window draws no full-screen ad; the ad command answers it");
    return locate_reply(headless_ui(session.engine()), request);
  });

  // The sink goes in before the run starts, so warnings raised during the start can still be
  // echoed. They do not enter a trace until start_run has set log_engine_.
  install_log_sink();
  engine::NamedValues::reset_statics();
  try {
    start_run();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the sink, which captures `this`, has
    // to be taken out here or the log would keep calling into a dead Session.
    engine::Log::set_sink(std::move(previous_sink_));
    throw;
  }
}

Session::~Session() {
  try {
    // run_ is already null after the quit command, which saved and ended the run itself. When the
    // game quit on its own, only finished_ was set, so the saving and the ending happen here.
    if (run_) save_record_file();
    if (run_) end_run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cafe-sim: ending the run failed: %s\n", e.what());
  }
  engine::Log::set_sink(std::move(previous_sink_));
}

void Session::install_log_sink() {
  previous_sink_ = engine::Log::set_sink([this](engine::LogLevel level, std::string_view text) {
    // The level filter applies to the echo alone; Info lines still go on to the trace below.
    if (options_.echo_log && level != engine::LogLevel::Info)
      std::fprintf(stderr, "[%s] %.*s\n", engine::to_string(level), static_cast<int>(text.size()),
                   text.data());
    json data = {{"level", engine::to_string(level)}, {"text", std::string(text)}};
    // Held while log_engine_ is used, and end_run takes the same mutex to clear the pointer. A
    // line from another thread thus either finishes with the old engine before that or finds null
    // and is dropped from the trace.
    std::lock_guard lock(log_mutex_);
    if (!log_engine_) return;
    if (std::this_thread::get_id() == main_thread_) {
      log_engine_->trace().emit("log", std::move(data));
    } else {
      // The posted step looks the engine up when it runs instead of capturing the pointer, since
      // the engine that was current at posting time may be gone by then.
      log_engine_->queue().post([data = std::move(data)] {
        if (auto* e = engine::Engine::current_or_null()) e->trace().emit("log", data);
      });
    }
  });
}

void Session::start_run() {
  // Everything is built in a local Run and moved into run_ near the end, so a start that throws
  // before then leaves run_ null and engine() keeps refusing.
  auto run = std::make_unique<Run>();
  run->store = std::make_unique<engine::PreferenceStore>(options_.data);
  // A second copy would play on values the first keeps changing and could not save its own.
  if (run->store->folder_in_use()) {
    throw StartupError({"the data folder " + options_.data.string() +
                        " is in use by another copy of the game; close it first or pass "
                        "another --data folder"});
  }
  services::LocalAnalytics::open(options_.data);
  run->library = std::make_unique<engine::SceneLibrary>(options_.content);
  engine::EngineConfig config;
  config.build_scenes = run->library->build_list();
  // The builder captures the library's own heap address, which stays the same when `run` is moved
  // into run_.
  engine::SceneLibrary* library = run->library.get();
  config.builder = [library](engine::Engine& e, const std::string& scene) {
    library->build(e, scene);
  };
  config.prefs = run->store.get();
  config.random_seed = options_.seed;
  run->engine = std::make_unique<engine::Engine>(std::move(config));
  run->engine->set_reachability(engine::Reachability::LocalArea);
  run->engine->network().set_game_clock(options_.net_latency_seconds);
  run->engine->trace().set_capacity(options_.events_kept);
  // On the first run recorder_ is still null here, so events emitted before start_recorder go to
  // the history alone. After a restart the recorder already exists and receives them from the
  // beginning.
  run->traced = run->engine->trace().emitted().connect([this](const engine::TraceEvent& e) {
    record_event(e);
    if (recorder_) recorder_->traced(e);
  });
  // Made once per Session: a restart continues the same recording, and the header keeps the stored
  // values found at the first start.
  if (!recorder_) start_recorder(*run->store);
  // A run fed from a replay leaves this unconnected, so asking to save inside it writes no new
  // file.
  if (!options_.replay_answers)
    run->save_asked =
        engine::ReplaySaver::asked().connect([this] { save_replay_in_data_folder(); });
  run->engine->set_replay_recorder(recorder_.get());
  run->engine->set_replay_answers(options_.replay_answers);
  {
    std::lock_guard lock(log_mutex_);
    log_engine_ = run->engine.get();
  }
  run_ = std::move(run);
  // run_ is set before the signal so that listeners can already use session.engine(), and the
  // first scene loads after it so that it sees what they have set up.
  run_starting.emit(*run_->engine);
  run_->engine->load_now(saved_state::scene::kMainMenu);
}

void Session::end_run() {
  if (!run_) return;
  // The order matters. quit() runs while events are still recorded and log lines still traced.
  // Then the log pointer and the connections are dropped, and the engine is destroyed. The store
  // is flushed after that, because the engine's destroy steps may still write to it; flushing
  // earlier would lose those values.
  run_->engine->quit();
  {
    std::lock_guard lock(log_mutex_);
    log_engine_ = nullptr;
  }
  run_->traced.disconnect();
  run_->save_asked.disconnect();
  run_->engine.reset();
  services::LocalAnalytics::close();
  // A failed flush is reported but does not stop the shutdown, so the store is still released and
  // a restart can open the folder again.
  if (!run_->store->flush())
    std::fprintf(stderr, "cafe-sim: the preference store could not be saved\n");
  run_->store.reset();
  run_.reset();
  if (trace_out_.is_open()) trace_out_.flush();
}

engine::Engine& Session::engine() {
  // Inside handle this refusal becomes an ordinary error reply, so handlers can call engine()
  // without checking run_ first.
  if (!run_) throw Refusal(RefusalCode::RunEnded, "the run has ended");
  return *run_->engine;
}

engine::SceneLibrary& Session::scenes() {
  engine();  // refuses when the run has ended
  return *run_->library;
}

void Session::record_event(const engine::TraceEvent& e) {
  // seq, frame and kind are set first and win: a data field with one of those names is left out of
  // the event. Other fields of an object are lifted to the top level, while a non-object value
  // goes under "data".
  json j = {{"seq", next_event_seq()}, {"frame", e.frame}, {"kind", e.kind}};
  if (e.data.is_object()) {
    for (auto& [k, v] : e.data.items())
      if (!j.contains(k)) j[k] = v;
  } else if (!e.data.is_null()) {
    j["data"] = e.data;
  }
  // Written before the trimming below, so the trace file also holds events that the bounded
  // history has since dropped.
  if (trace_out_.is_open()) trace_out_ << reply_line(j) << '\n';
  events_.push_back(std::move(j));
  // Each dropped event moves first_seq_ up by one, which keeps first_seq_ + size, the next number,
  // unchanged. With room for 3, adding event 3 to 0, 1, 2 drops 0: first_seq_ is 1, the size is 3
  // and the next number is still 4.
  while (events_.size() > options_.events_kept) {
    events_.pop_front();
    ++first_seq_;
  }
}

json Session::events_since(std::uint64_t seq) const {
  json out = json::array();
  // Turns an event number into an index. With first_seq_ at 100, asking from 105 starts at index
  // 5. Asking from 40 starts at index 0, so the reply begins with event 100 and the gap shows in
  // its seq. A number past the newest gives an empty list.
  std::size_t start = seq > first_seq_ ? static_cast<std::size_t>(seq - first_seq_) : 0;
  for (std::size_t i = start; i < events_.size(); ++i) out.push_back(events_[i]);
  return out;
}

void Session::step(double real_dt) {
  engine().step_frame(real_dt);
  // The frame in which the game quits sets finished_ first, so the after-step callback is not
  // called for that frame.
  if (run_->engine->quit_requested()) finished_ = true;
  if (after_step_ && !finished_) after_step_(real_dt);
}

void Session::advance(std::uint64_t frames) {
  // A quit part-way ends the loop early, so fewer frames than asked for may be played.
  for (std::uint64_t i = 0; i < frames && !finished_; ++i) step(options_.frame_seconds);
}

void Session::add_command(std::string name, Command command) {
  // handle looks in the built-in table first, so an added command with such a name could not be
  // reached; it is refused at registration. Adding an extra name again replaces the earlier
  // command.
  if (builtins().count(name)) throw std::invalid_argument("'" + name + "' is a built-in command");
  extra_commands_[std::move(name)] = std::move(command);
}

const std::map<std::string, Session::Handler, std::less<>>& Session::builtins() {
  static const std::map<std::string, Handler, std::less<>> table = {
      {"frames", &Session::cmd_frames},   {"seconds", &Session::cmd_seconds},
      {"until", &Session::cmd_until},     {"click", &Session::cmd_click},
      {"call", &Session::cmd_call},       {"press", &Session::cmd_press},
      {"load", &Session::cmd_load},       {"find", &Session::cmd_find},
      {"get", &Session::cmd_get},         {"field", &Session::cmd_field},
      {"static", &Session::cmd_static},   {"pref", &Session::cmd_pref},
      {"axis", &Session::cmd_axis},       {"key", &Session::cmd_key},
      {"aim", &Session::cmd_aim},         {"walk", &Session::cmd_walk},
      {"player", &Session::cmd_player},   {"colliders", &Session::cmd_colliders},
      {"network", &Session::cmd_network}, {"ads", &Session::cmd_ads},
      {"ad", &Session::cmd_ad},           {"events", &Session::cmd_events},
      {"scene", &Session::cmd_scene},     {"restart_app", &Session::cmd_restart_app},
      {"quit", &Session::cmd_quit},       {"rate", &Session::cmd_rate},
  };
  return table;
}

json Session::handle(const json& request) {
  json reply;
  try {
    if (!request.is_object())
      throw Refusal(RefusalCode::Malformed, "a request is a JSON object with \"cmd\"");
    if (!request.contains("cmd") || !request["cmd"].is_string())
      throw Refusal(RefusalCode::Malformed, "the request has no \"cmd\" text");
    if (finished_) throw Refusal(RefusalCode::RunEnded, "the run has ended");
    const std::string cmd = request["cmd"].get<std::string>();
    // A tool's request that changes the run is kept whole in the replay; what it does inside
    // (a button it clicks, an axis it sets) is not kept twice.
    std::optional<engine::ReplayNote> note;
    if (run_ && request_changes_run(request)) {
      // `note` is declared outside this block so that it stays alive while the handler runs below.
      // The next test asks the note itself, not the optional, which has just been filled.
      note.emplace();
      if (*note) (*note)->request(request.dump());
    }
    if (auto it = builtins().find(cmd); it != builtins().end()) {
      reply = (this->*(it->second))(request);
    } else if (auto extra = extra_commands_.find(cmd); extra != extra_commands_.end()) {
      reply = extra->second(*this, request);
    } else {
      throw Refusal(RefusalCode::UnknownCommand, "unknown command '" + cmd + "'");
    }
    // A command that returns something other than an object gets an empty one in its place. "ok"
    // is filled in only when absent, so a command can report its own failure.
    if (!reply.is_object()) reply = json::object();
    if (!reply.contains("ok")) reply["ok"] = true;
    // The game may quit inside any request (a button's handler, a frame step).
    if (run_ && run_->engine->quit_requested()) finished_ = true;
  } catch (const Refusal& e) {
    reply = refusal_reply(e.code(), e.what());
  } catch (const std::exception& e) {
    reply = refusal_reply(RefusalCode::Failed, e.what());
  } catch (...) {
    reply = refusal_reply(RefusalCode::Failed, "unexpected failure");
  }
  // Added after the catch blocks, so refusals carry the id too and a client can match them to its
  // requests. The id is copied as it is, whatever its JSON type.
  if (request.is_object() && request.contains("id")) reply["id"] = request["id"];
  // Flushed after each request, so someone following the trace file sees a request's events by the
  // time its reply arrives.
  if (trace_out_.is_open()) trace_out_.flush();
  return reply;
}

json Session::handle_line(std::string_view line) {
  json request;
  try {
    request = parse_request(line);
  } catch (const Refusal& e) {
    // A line that could not be parsed has no id to echo, so this reply comes without one.
    return refusal_reply(e.code(), e.what());
  }
  return handle(request);
}

// ---------------------------------------------------------------------------------------
// Time and runs

json Session::frame_state() {
  engine::Engine& e = engine();
  return {{"ok", true},
          {"frame", e.frame()},
          {"scene", e.active_scene_name()},
          {"timescale", e.time_scale()}};
}

json Session::cmd_frames(const json& r) {
  // The same call serves the seconds command; what differs is the request, which from_request
  // reads. It is also given the frame length of this session.
  return play_until_over(*this, *Wait::from_request(r, {options_.frame_seconds}));
}

json Session::cmd_seconds(const json& r) {
  return play_until_over(*this, *Wait::from_request(r, {options_.frame_seconds}));
}

json Session::cmd_scene(const json&) {
  engine::Engine& e = engine();
  return {{"ok", true},
          {"name", e.active_scene_name()},
          {"index", e.active_scene_index()},
          {"timescale", e.time_scale()},
          // Whole microseconds: sixty frames read as 1.0 s, not as the sum's 0.9999999999999989.
          {"time", std::round(e.time() * 1e6) / 1e6},
          {"realtime", std::round(e.real_time() * 1e6) / 1e6},
          {"frame", e.frame()}};
}

json Session::cmd_events(const json& r) {
  std::uint64_t since = 0;
  if (r.contains("since")) {
    // The JSON library stores a parsed non-negative number as unsigned, but one built in C++ from
    // an int, as in demo_script, as signed. Both forms are accepted as long as the value is not
    // negative.
    if (!r["since"].is_number_unsigned() &&
        (!r["since"].is_number_integer() || r["since"].get<std::int64_t>() < 0))
      throw Refusal("\"since\" must be a whole number, 0 or more");
    since = r["since"].get<std::uint64_t>();
  }
  // "next" counts events of all kinds, even when the list is filtered below, so a reader who
  // passes it back as "since" does not go through the skipped ones again.
  json out = {{"ok", true}, {"events", events_since(since)}, {"next", next_event_seq()}};
  if (r.contains("kind")) {
    if (!r["kind"].is_string()) throw Refusal("\"kind\" must be a text");
    json kept = json::array();
    for (auto& e : out["events"])
      if (e["kind"] == r["kind"]) kept.push_back(e);
    out["events"] = std::move(kept);
  }
  return out;
}

json Session::cmd_restart_app(const json&) {
  engine();  // refuses when the run has ended
  end_run();
  // A new run starts from the initial value of every static, from a new engine's own state (the
  // ad network's behaviour, the held input and the run's random sequence among them) and from
  // what the store saved.
  engine::NamedValues::reset_statics();
  start_run();
  return frame_state();
}

json Session::cmd_quit(const json&) {
  engine();
  // Comes before end_run so that the replay closes with a digest of the live engine.
  // save_record_file also marks itself done, so the file is not written twice.
  save_record_file();
  end_run();
  finished_ = true;
  return {{"ok", true}};
}

// ---------------------------------------------------------------------------------------
// The command line

std::string usage() {
  return "usage: cafe-sim [--content DIR] [--data DIR] [--settings FILE] [--seed N] [--script "
         "FILE]\n"
         "                [--trace FILE] [--net-latency MS] [--record FILE] [--replay FILE]\n"
         "                [--validate FILE...] [--demo]\n"
         "Runs the game headless from \"MainMenu\" and answers JSON requests, one per line, on "
         "stdin\n"
         "(or from --script FILE), one reply line each on stdout. docs/automation.md lists the "
         "commands.\n"
         "--net-latency MS answers every transfer MS milliseconds of game time after it starts "
         "(default 50),\n"
         "waiting for the real transfer first, so runs are the same on any machine.\n"
         "--record FILE saves the whole run as a replay when it ends; --replay FILE plays one\n"
         "headless and prints its event trace digest (docs/replays.md).\n";
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine c;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The shared options are tried first. A match leaves `i` on the option's value, and the loop's
    // own step then moves past it.
    if (parse_run_option(args, i, c.options)) {
      continue;
    } else if (a == "--script") {
      c.script = option_value(args, i);
    } else if (a == "--replay") {
      c.replay = option_value(args, i);
    } else if (a == "--validate") {
      while (i + 1 < args.size() && !args[i + 1].starts_with("--")) c.validate.push_back(args[++i]);
      // File names are taken up to the next argument that starts with "--": in "--validate a b
      // --demo" the files are a and b. A single dash does not stop the list, so "-h" there counts
      // as a file.
      if (c.validate.empty())
        throw std::invalid_argument("--validate needs at least one scene file");
    } else if (a == "--demo") {
      c.demo = true;
    } else if (a == "--help" || a == "-h") {
      c.help = true;
    } else {
      throw std::invalid_argument("unknown option '" + a + "'");
    }
  }
  return c;
}

// The pref requests carry no "value", so request_changes_run does not count them as changes.
std::vector<json> demo_script() {
  return {
      {{"cmd", "scene"}},
      {{"cmd", "pref"}, {"key", "Coins"}},
      {{"cmd", "pref"}, {"key", "PrivacyPolicy"}},
      {{"cmd", "frames"}, {"n", 60}},
      {{"cmd", "find"}, {"component", "Camera"}},
      {{"cmd", "get"}, {"object", "component:Camera"}},
      {{"cmd", "seconds"}, {"s", 3}},
      {{"cmd", "scene"}},
      {{"cmd", "events"}, {"since", 0}},
      {{"cmd", "quit"}},
  };
}

namespace {

// Reads up to the next newline, keeping at most `limit` + 1 bytes: a longer line is still read to
// its end (so the next request starts where it should) but never held whole in memory.
bool read_bounded_line(std::istream& in, std::string& line, std::size_t limit) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  // Tells a last line without a newline from the end of the input: "abc" at the end returns true
  // once, and the next call returns false. A blank line also returns true, with `line` empty.
  bool any = false;
  for (int c = buf->sbumpc(); c != std::char_traits<char>::eof(); c = buf->sbumpc()) {
    any = true;
    if (c == '\n') return true;
    // The one byte beyond the limit marks the line as too long for whoever checks its size. With a
    // limit of 4, "abcdefg" is kept as "abcde" and the rest is read and dropped.
    if (line.size() <= limit) line.push_back(static_cast<char>(c));
  }
  // Reading straight from the buffer bypasses the stream's own state, so the end of input has to
  // be recorded by hand.
  in.setstate(std::ios::eofbit);
  return any;
}

}  // namespace

int serve(Session& session, std::istream& in, std::ostream& out) {
  std::string line;
  while (!session.finished() && !shutdown_signal() &&
         read_bounded_line(in, line, kMaxRequestBytes)) {
    // Indentation is allowed before '#'. Skipped lines get no reply at all, so a client that
    // counts replies must not count them.
    std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    // Flushed for each reply, because a client on a pipe may wait for it before sending its next
    // request. Refused requests do not affect the exit code.
    out << reply_line(session.handle_line(line)) << '\n' << std::flush;
    // Nobody reads the replies any more (a closed pipe): the run ends as quit ends it.
    if (!out) return 1;
  }
  return 0;
}

int validate_files(const std::vector<std::filesystem::path>& files, std::ostream& out) {
  // Validation runs without a Session, whose constructor would otherwise do this registration.
  game::register_all();
  int bad = 0;
  for (const auto& f : files) {
    auto problems = engine::SceneLibrary::validate_file(f);
    for (auto& p : problems) out << p << '\n';
    if (problems.empty())
      out << f.string() << ": ok\n";
    else
      ++bad;
  }
  // `bad` counts files, not problems, and is reduced to 0 or 1 for the exit code. An empty list of
  // files gives 0.
  return bad ? 1 : 0;
}

}  // namespace runner

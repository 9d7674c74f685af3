/*
 * Turns a recorded file into a live run and checks that the run goes the same way. Bytes are
 * parsed and the header checked first, then prepare_replay turns the header into options and a
 * scratch data folder, and ReplayPlayer feeds the records to the session in file order. Inputs go
 * through apply, frames through play_frame and checkpoints through check. Net answers take another
 * path: the constructor gathers them beforehand, and they are handed over through transfer_started
 * and before_callback. A mismatch met on the way ends in stop. begin must come before step, and
 * the session must still be alive when the digest or summary is asked for.
 */
#include "apps/automation/replay/replay_player.hpp"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/automation/replay/content_build.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/input/touch_input.hpp"
#include "platform/services/device.hpp"
#include "platform/services/simulated_ads.hpp"

namespace runner {

using engine::replay::Control;
using engine::replay::File;
using engine::replay::NetAnswer;
using engine::replay::Record;
using engine::replay::Service;
using engine::replay::Tag;
using nlohmann::json;

namespace {

// Pads with zeros to 16 digits, so 255 gives 00000000000000ff; with the closing zero byte that
// fills 17 of the 20 bytes.
std::string hex(std::uint64_t v) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// The address {2, 0, 5} reads "#2/#0/#5"; an empty address gives empty text.
std::string address_text(const std::vector<std::uint32_t>& address) {
  std::string out;
  for (std::uint32_t i : address) out += (out.empty() ? "#" : "/#") + std::to_string(i);
  return out;
}

// The header's fields, checked as outside input: a wrong type or range refuses the file.
struct Header {
  std::string content;
  std::string recorded_by;
  std::uint64_t seed = 1;
  double frame_seconds = 1.0 / 60.0;
  std::optional<double> net_latency;
  json settings;
  std::vector<std::pair<std::string, int>> prefs;
  std::optional<int> day;  // the device's day when the recording started
};

// Runs again wherever a header value is needed, so the parsed result is not stored. The first
// broken rule throws, so the order of the checks decides which reason the user sees.
Header read_header(const json& h) {
  auto refuse = [](const std::string& why) { throw ReplayRefused("its header " + why); };
  Header out;
  if (!h.contains("content") || !h["content"].is_string() ||
      h["content"].get_ref<const std::string&>().size() > 64)
    refuse("names no content build");
  out.content = h["content"];
  // Optional, and cut to 64 bytes instead of refused, because it serves only as a label in the
  // summary.
  if (h.contains("recorded_by") && h["recorded_by"].is_string())
    out.recorded_by = h["recorded_by"].get<std::string>().substr(0, 64);
  if (!h.contains("seed") || !h["seed"].is_number_unsigned()) refuse("has no seed");
  out.seed = h["seed"];
  if (!h.contains("frame_seconds") || !h["frame_seconds"].is_number()) refuse("has no frame time");
  out.frame_seconds = h["frame_seconds"];
  // Written as a negated range so that a NaN would fail it as well.
  if (!(out.frame_seconds > 0.0 && out.frame_seconds <= 1.0))
    refuse("has a frame time outside 0 to 1 s");
  // Missing and null mean the same here: the option stays empty, which differs from a latency of
  // 0.
  if (h.contains("net_latency") && !h["net_latency"].is_null()) {
    if (!h["net_latency"].is_number()) refuse("has a latency that is not a number");
    const double latency = h["net_latency"];
    // The file holds seconds while the limit is in milliseconds, hence the division.
    if (!(latency >= 0.0 && latency <= kMaxNetLatencyMs / 1000.0))
      refuse("has a latency out of range");
    out.net_latency = latency;
  }
  if (h.contains("settings") && !h["settings"].is_null()) {
    if (!h["settings"].is_object()) refuse("has settings that are not an object");
    out.settings = h["settings"];
  }
  if (h.contains("day")) {
    auto day = engine::json_int32(h["day"]);
    if (!day || *day < 0) refuse("has a day that is not a whole number of days");
    out.day = day;
  }
  // The store is required even when it holds nothing; an empty object passes and leaves the list
  // empty.
  if (!h.contains("prefs") || !h["prefs"].is_object()) refuse("has no preference store");
  for (const auto& [key, value] : h["prefs"].items()) {
    auto v = engine::json_int32(value);
    if (!v || key.size() > 4096) refuse("has a preference that is not a 32-bit whole number");
    out.prefs.emplace_back(key, *v);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Reading and preparing

File replay_from_bytes(std::string_view bytes, const std::string& name) {
  std::string problem;
  auto file = engine::replay::parse(bytes, problem);
  if (!file) throw ReplayRefused(name + " is refused: " + problem);
  try {
    // Called only for its throw. A bad header is refused while loading, before a caller prepares
    // anything from the file.
    read_header(file->header);
  } catch (const ReplayRefused& e) {
    // Adds the file's name to the inner reason, as in "a.replay is refused: its header has no
    // seed".
    throw ReplayRefused(name + " is refused: " + e.what());
  }
  return std::move(*file);
}

File read_replay(const std::filesystem::path& path) {
  std::error_code ec;
  // With the error code a missing or unreachable path gives false instead of a filesystem
  // exception, so callers have just ReplayRefused to catch.
  if (!std::filesystem::is_regular_file(path, ec))
    throw ReplayRefused(path.string() + " is refused: it is not a file");
  const auto size = std::filesystem::file_size(path, ec);
  // Tested before the buffer is made, so the file's size cannot ask for more memory than the
  // largest replay needs.
  if (ec || size > engine::replay::kMaxFileBytes)
    throw ReplayRefused(path.string() + " is refused: it is larger than a replay can be");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A read that delivers fewer bytes than the size taken above sets the fail state, so a file that
  // shrank in between is refused here.
  if (!in) throw ReplayRefused(path.string() + " is refused: it cannot be read");
  return replay_from_bytes(bytes, path.string());
}

// The exchange leaves the other object's folder path empty, so only one of the two destructors
// removes the folder.
ReplayStart::ReplayStart(ReplayStart&& other) noexcept
    : options(std::move(other.options)), folder_(std::exchange(other.folder_, {})) {}
// The swap hands this object's former folder to the other one, whose destructor then removes it.
ReplayStart& ReplayStart::operator=(ReplayStart&& other) noexcept {
  std::swap(options, other.options);
  std::swap(folder_, other.folder_);
  return *this;
}
// An empty path means that no folder is owned. Removal errors are dropped, since a destructor has
// no good way to report them.
ReplayStart::~ReplayStart() {
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

ReplayStart prepare_replay(const File& file, const Options& base, ReplayPlayer& player) {
  const Header header = read_header(file.header);
  const std::string here = content_build(base.content);
  // Compared before the scratch folder is made, so this refusal leaves nothing on disk.
  if (header.content != here)
    throw ReplayRefused("the replay was recorded with content build " + header.content +
                        ", but this game has content build " + here + " (" + base.content.string() +
                        "): a replay plays only on the content it was "
                        "recorded with");
  ReplayStart start;
  start.options = base;
  // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string;
  // afterwards it holds the real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "cafe-replay-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw ReplayRefused("no scratch folder can be made for the replay");
  // Ownership starts here: if a later step throws, the destructor of start removes the folder.
  start.folder_ = pattern;
  start.options.data = start.folder_ / "data";
  start.options.seed = header.seed;
  start.options.frame_seconds = header.frame_seconds;
  start.options.net_latency_seconds = header.net_latency;
  // The base's recording and settings files must not carry over. The settings file is set again
  // below only when the header holds settings.
  start.options.record_file.clear();
  // A plain pointer to the caller's player, so the player has to outlive a session made from these
  // options.
  start.options.replay_answers = &player;
  start.options.settings_file.clear();
  if (!header.settings.is_null()) {
    start.options.settings_file = start.folder_ / "settings.json";
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before a session can read it.
    std::ofstream(start.options.settings_file) << header.settings.dump();
  }
  {
    // The store the recorded run started from, written before the run opens it.
    engine::PreferenceStore store(start.options.data);
    for (const auto& [key, value] : header.prefs) store.set_int(key, value);
    // The flush and the end of this block finish with the store before the options are returned
    // for a session to use the same folder.
    store.flush();
  }
  return start;
}

// ---------------------------------------------------------------------------------------
// Playing

ReplayPlayer::ReplayPlayer(const File& file) : file_(file), reader_(file) {
  // Answers are read ahead: a frame's answers follow it in the file, but are needed inside it.
  engine::replay::RecordReader ahead(file);
  Record r;
  // Counts the restarts passed so far, just as run_ does during play, so both sides build the same
  // keys.
  std::uint64_t run = 0;
  while (ahead.next(r)) {
    if (r.tag == Tag::Request) {
      // Parsing without exceptions gives a discarded value for bad text, which is not an object
      // and so does not count as a restart.
      auto j = json::parse(r.text, nullptr, false);
      if (j.is_object() && j.value("cmd", "") == "restart_app") ++run;
    } else if (r.tag == Tag::NetAnswer) {
      // A clocked answer is looked up by its transfer, so its frame does not matter. The answer to
      // transfer 3 after one restart is stored under {1, 3}. The others keep their file order
      // within the frame they arrived in.
      if (r.answer.clocked)
        clocked_[{run, r.answer.transfer}] = r.answer;
      else
        arrived_[r.frame].push_back(r.answer);
    }
  }
}

ReplayPlayer::~ReplayPlayer() = default;

void ReplayPlayer::begin(Session& session) {
  session_ = &session;
  keep_recorded_day();
}

// The device's calendar as it was when the recording started, so the rate pop-up asks on the
// same days; a run that restarts starts from no days ahead, so each run is told again.
void ReplayPlayer::keep_recorded_day() {
  const std::optional<int> day = read_header(file_.header).day;
  auto* value = engine::NamedValues::find("RatePopup.daysAhead");
  // Without a recorded day, or in a build that has no such named value, the calendar is left
  // alone.
  if (!day || !value) return;
  engine::Engine& e = session_->engine();
  // Zeroed first so that today() below is read with no days ahead set. With recorded day 20000 and
  // today 20010, the second write is -10.
  value->write(e, "0");
  value->write(e, std::to_string(*day - services::RatePopup::today()));
}

// Keeps the first reason, since later differences may only follow from it, and ends the play in
// either case.
void ReplayPlayer::stop(std::string why) {
  if (divergence_.empty()) divergence_ = std::move(why);
  done_ = true;
}

// The trace digest alone is not enough: the play must also have reached its end, with no
// difference found and with the recorded number of frames.
bool ReplayPlayer::matched() const {
  return done_ && !diverged() && frame_ == file_.frames && trace_digest() == file_.trace_digest;
}

std::uint64_t ReplayPlayer::trace_digest() const {
  return session_ ? session_->recorder().trace_digest() : 0;
}

void ReplayPlayer::transfer_started(std::uint64_t transfer, bool clocked,
                                    std::function<void(const NetAnswer&)> deliver) {
  // The callback is parked under its transfer number until before_callback reaches the recorded
  // frame and slot.
  if (!clocked) {
    waiting_[transfer] = std::move(deliver);
    return;
  }
  // run_ has already been raised when a restart is handled, so a transfer begun by the new run
  // finds that run's answer and not one with the same number from the run before.
  auto it = clocked_.find({run_, transfer});
  if (it != clocked_.end()) return deliver(it->second);
  // The recording ended before this transfer was answered.
  NetAnswer none;
  // The transfer is told of a network failure at once, so it is not left waiting for an answer
  // that will not come.
  none.network_error = true;
  none.error = "the replay holds no answer for this transfer";
  deliver(none);
}

// Delivers this frame's answers whose slot is at or before the given index. With slots 0, 2 and 2,
// index 0 delivers the first, index 1 none and index 2 the other two. next_arrival_ keeps its
// place between calls within a frame.
void ReplayPlayer::before_callback(std::size_t index) {
  auto it = arrived_.find(frame_);
  if (it == arrived_.end()) return;
  const auto& answers = it->second;
  while (next_arrival_ < answers.size() && answers[next_arrival_].slot <= index) {
    const NetAnswer& a = answers[next_arrival_++];
    auto waiting = waiting_.find(a.transfer);
    if (waiting == waiting_.end()) {
      stop("frame " + std::to_string(frame_) + ": the recording has an answer to transfer " +
           std::to_string(a.transfer) + ", which this run never started");
      return;
    }
    // Moved out and erased before the call, because the callback may start another transfer and so
    // change waiting_ while it runs.
    auto deliver = std::move(waiting->second);
    waiting_.erase(waiting);
    deliver(a);
  }
}

void ReplayPlayer::play_frame(double dt) {
  // Raised before the step, because before_callback uses frame_ during it to find the arrivals.
  // The first frame played is therefore number 1.
  ++frame_;
  next_arrival_ = 0;
  if (session_->finished()) {
    stop("frame " + std::to_string(frame_) + ": the game quit before the recording ended");
    return;
  }
  session_->step(dt);
}

void ReplayPlayer::check(std::uint64_t frame, const engine::replay::StateDigest& recorded) {
  if (session_->finished()) return;  // a run that quit keeps no state to compare
  const engine::replay::StateDigest now = engine::digest_state(session_->engine());
  std::string parts;
  // Gathers all the differing parts instead of ending at the first, so one message shows how far
  // the states have drifted apart.
  for (std::size_t i = 0; i < now.size(); ++i)
    if (now[i] != recorded[i])
      parts += std::string(parts.empty() ? "" : "; ") + engine::replay::kDigestPartNames[i];
  if (parts.empty()) return;
  stop("frame " + std::to_string(frame) + " (scene \"" + session_->engine().active_scene_name() +
       "\"): the state differs from the recording in " + parts);
}

void ReplayPlayer::apply(const Record& r) {
  engine::Engine& e = session_->engine();
  // Inputs act on the frame still to come: after 41 played frames the message says "before frame
  // 42".
  const std::string at = "before frame " + std::to_string(frame_ + 1) + ": ";
  switch (r.tag) {
    case Tag::Axis:
      return input::TouchInput::set_axis(r.name, r.value);
    case Tag::Key:
      return input::TouchInput::set_key(r.name, r.held);
    case Tag::Control: {
      // May be null. The branches below treat a missing object and an object without the needed
      // component alike, through missing, which adds the path if there is an object.
      engine::SceneObject* o = engine::object_at_address(e, r.address);
      auto missing = [&](const char* what) {
        stop(at + "the recording touches the " + std::string(what) + " at " +
             address_text(r.address) + (o ? " ('" + o->path() + "')" : "") +
             ", which this run does not have there");
      };
      switch (r.control) {
        case Control::Click:
          if (auto* b = o ? o->get_component<engine::Button>() : nullptr) return b->Click();
          return missing("button");
        case Control::SliderValue:
          if (auto* s = o ? o->get_component<engine::Slider>() : nullptr)
            return s->set_value(r.values[0]);
          return missing("slider");
        case Control::ButtonPress:
        case Control::ButtonRelease:
          if (auto* b = o ? o->get_component<input::TouchAxisButton>() : nullptr)
            return r.control == Control::ButtonPress ? b->press() : b->release();
          return missing("touch button");
        case Control::StickHold:
        case Control::StickRelease:
          if (auto* s = o ? o->get_component<input::TouchStick>() : nullptr) {
            if (r.control == Control::StickRelease) return s->release();
            return s->hold({r.values[0], r.values[1]}, {r.values[2], r.values[3]});
          }
          return missing("stick");
      }
      return;
    }
    case Tag::Service:
      switch (r.service) {
        case Service::Reachability:
          for (auto reach : {engine::Reachability::NotReachable, engine::Reachability::CarrierData,
                             engine::Reachability::LocalArea})
            if (r.text == engine::to_string(reach)) return e.set_reachability(reach);
          return stop(at + "an unknown reachability '" + r.text + "'");
        case Service::AdBehaviour:
          // An unregistered name and a text that the value rejects both fall through to the stop
          // below.
          if (auto* value = engine::NamedValues::find("SimulatedAdNetwork.behaviour");
              value && value->write(e, r.text))
            return;
          return stop(at + "an ad network behaviour this build does not take: " + r.text);
        case Service::AdOutcome:
          services::SimulatedAdNetwork::instance().resolve(r.text);
          return;
        case Service::RateRated:
          return services::RatePopup::rated();
        case Service::RateLater:
          return services::RatePopup::dismiss();
        case Service::RateDeclined:
          return services::RatePopup::declined();
        case Service::Preference: {
          std::string problem;
          const auto write = engine::parse_bounded_json(r.text, problem);
          std::optional<int> value;
          // Checked step by step, since the text comes from the file: an object, a string key, and
          // a value that fits 32 bits. Anything else leaves value empty and stops the replay.
          if (write && write->is_object() && write->contains("key") &&
              (*write)["key"].is_string() && write->contains("value"))
            value = engine::json_int32((*write)["value"]);
          if (!value) return stop(at + "a preference write that is not one: " + r.text);
          e.prefs().set_int((*write)["key"].get<std::string>(), *value);
          return;
        }
        case Service::ScreenSize: {
          int w = 0, h = 0;
          char rest = 0;
          // The extra %c catches trailing text: "800x600" converts two fields and passes,
          // "800x600a" converts three and "800x" one, and both stop the replay.
          if (std::sscanf(r.text.c_str(), "%dx%d%c", &w, &h, &rest) == 2 && w > 0 && h > 0 &&
              w <= 100000 && h <= 100000)
            return engine::Screen::set_size(w, h);
          return stop(at + "a screen size that is not WxH: " + r.text);
        }
      }
      return;
    case Tag::Request: {
      std::string problem;
      auto request = engine::parse_bounded_json(r.text, problem);
      if (!request || !request->is_object() || !request->contains("cmd") ||
          !(*request)["cmd"].is_string())
        return stop(at + "a recorded request is not one: " + problem);
      if ((*request)["cmd"] == "restart_app") {
        // Done before the request is handled, so that transfers started by the new run are looked
        // up under its number. Callbacks still parked belong to the old run and are dropped.
        ++run_;
        waiting_.clear();
      }
      session_->handle(*request);
      // The restarted run has no days ahead set, so the recorded day is applied again, unless the
      // session ended while handling the request.
      if ((*request)["cmd"] == "restart_app" && !session_->finished()) keep_recorded_day();
      return;
    }
    default:
      return;
  }
}

// Reads on through inputs and checkpoints until one frame has been played. The call after the last
// frame applies the inputs left over, compares the end state and returns false, so a plain loop on
// step covers the whole file.
bool ReplayPlayer::step() {
  if (done_ || !session_) return false;
  Record r;
  while (!done_) {
    // Repeats still owed come before the next record, one for each call.
    if (repeat_ > 0) {
      --repeat_;
      play_frame(repeat_dt_);
      return !done_;
    }
    if (!reader_.next(r)) {
      // The state as the recording was saved, after its last frame and its last input.
      if (file_.end_state) check(frame_, *file_.end_state);
      done_ = true;
      break;
    }
    switch (r.tag) {
      case Tag::FrameRaw:
      case Tag::FrameMicros:
        // Kept for a FrameRepeat that may follow. A frame of 0.02 s and then a repeat of 3 make
        // four frames of 0.02 s over four calls.
        repeat_dt_ = r.dt;
        play_frame(r.dt);
        return !done_;
      case Tag::FrameRepeat:
        // Leaves only the switch. The loop goes round and plays the first repeat in this same
        // call, while a count of 0 just moves on to the next record.
        repeat_ = r.repeat;
        break;
      case Tag::Checkpoint:
        check(r.frame, r.digest);
        break;
      // Nothing to do at this point; net answers were already gathered by the constructor.
      case Tag::Name:
      case Tag::NetAnswer:
      case Tag::End:
        break;
      default:
        if (session_->finished())
          stop("before frame " + std::to_string(frame_ + 1) +
               ": the game quit, but the recording goes on");
        else
          apply(r);
        break;
    }
  }
  return false;
}

std::string ReplayPlayer::summary() const {
  std::ostringstream out;
  const Header header = read_header(file_.header);
  out << "replay: recorded by " << (header.recorded_by.empty() ? "?" : header.recorded_by) << ", "
      << header.content << ", seed " << header.seed << "\n";
  out << "replay: played " << frame_ << " of " << file_.frames << " frames\n";
  out << "replay: trace digest " << hex(trace_digest()) << " (recorded " << hex(file_.trace_digest)
      << ")\n";
  // One verdict at most is printed. A replay asked about before its end may get none, when no
  // difference is known and the digests happen to agree.
  if (diverged())
    out << "replay: stopped at the first difference: " << divergence_ << "\n";
  else if (matched())
    out << "replay: the run matched the recording\n";
  else if (trace_digest() != file_.trace_digest)
    out << "replay: the event trace differs from the recording's\n";
  return out.str();
}

// The order of the locals matters: they are destroyed in reverse, so the session goes first, then
// the scratch folder it uses, then the player it points to.
ReplayResult play_replay(const File& file, const Options& base) {
  ReplayPlayer player(file);
  ReplayStart start = prepare_replay(file, base, player);
  Session session(start.options);
  player.begin(session);
  while (player.step()) {
  }
  // All results are taken while the session is alive, because matched and summary read its trace.
  return {player.matched(), player.frames_played(), player.divergence(), player.summary()};
}

int play_replay_file(const std::filesystem::path& path, const Options& base, std::ostream& out,
                     std::ostream& err) {
  // Only these two kinds of exception become exit code 2; others pass on to the caller.
  try {
    const ReplayResult played = play_replay(read_replay(path), base);
    out << played.summary << std::flush;
    return played.matched ? 0 : 1;
  } catch (const ReplayRefused& e) {
    err << "cafe-sim: " << e.what() << "\n";
    return 2;
  } catch (const StartupError& e) {
    for (const auto& p : e.problems()) err << "cafe-sim: " << p << "\n";
    return 2;
  }
}

}  // namespace runner

// The session's side of replays: the recorder every run has, the header that names what the run
// started from, the requests that change a run, and saving the file.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#include "apps/automation/replay/content_build.hpp"
#include "apps/automation/session/runner.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/replay_recorder.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/services/device.hpp"

namespace runner {

using nlohmann::json;

// Made at the first run's start, once the store is open: the header names the content build, the
// random sequence's start value, the release settings' overrides, both clocks and every stored
// key as the run found them.
void Session::start_recorder(const engine::PreferenceStore& store) {
  json header = {{"format", "cafe replay"},
                 {"recorded_by", options_.recorded_by},
                 {"content", content_build(options_.content)},
                 {"seed", options_.seed},
                 {"frame_seconds", options_.frame_seconds},
                 {"net_latency", nullptr},
                 {"settings", nullptr},
                 {"prefs", json::object()},
                 // The rate pop-up counts days on the device's calendar.
                 {"day", services::RatePopup::today()}};
  if (options_.net_latency_seconds) header["net_latency"] = *options_.net_latency_seconds;
  if (!options_.settings_file.empty()) {
    std::string problem;
    if (auto text = engine::read_content_file(options_.settings_file, problem))
      if (auto parsed = engine::parse_bounded_json(*text, problem)) header["settings"] = *parsed;
  }
  json& prefs = header["prefs"];
  store.for_each([&prefs](std::string_view key, int value) { prefs[std::string(key)] = value; });
  recorder_ =
      std::make_unique<engine::ReplayRecorder>(std::move(header), engine::ReplayRecorder::Limits{});
}

std::vector<std::uint8_t> Session::replay_bytes() {
  if (!recorder_) return {};
  if (!run_) return recorder_->file();
  const engine::replay::StateDigest now = engine::digest_state(engine());
  return recorder_->file(&now);
}

std::optional<std::string> Session::save_replay(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = replay_bytes();
  if (bytes.empty()) return "nothing has been recorded";
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Written beside and then moved over, so a reader never meets half a file.
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(part, ec);
      return "cannot write " + file.string();
    }
  }
  std::filesystem::rename(part, file, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    return "cannot write " + file.string() + ": " + ec.message();
  }
  return std::nullopt;
}

std::filesystem::path Session::save_replay_in_data_folder() {
  // Named by the wall clock, which the game never sees, and never over an earlier one.
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
  const std::filesystem::path folder = options_.data / "replays";
  std::filesystem::path file = folder / (std::string("replay-") + stamp + ".replay");
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(file, ec) && n < 1000; ++n)
    file = folder / (std::string("replay-") + stamp + "-" + std::to_string(n) + ".replay");
  const std::optional<std::string> problem = save_replay(file);
  if (problem)
    std::fprintf(stderr, "%s: the replay could not be saved: %s\n", options_.recorded_by.c_str(),
                 problem->c_str());
  else
    std::fprintf(stderr, "%s: saved the replay to %s\n", options_.recorded_by.c_str(),
                 file.string().c_str());
  replay_saved.emit(file, problem.value_or(""));
  return problem ? std::filesystem::path() : file;
}

void Session::save_record_file() {
  if (options_.record_file.empty() || record_file_saved_ || !recorder_) return;
  record_file_saved_ = true;
  if (auto problem = save_replay(options_.record_file)) {
    std::fprintf(stderr, "%s: %s\n", options_.recorded_by.c_str(), problem->c_str());
    return;
  }
  std::fprintf(stderr, "%s: recorded %llu frames (%zu bytes) to %s; trace digest %016llx\n",
               options_.recorded_by.c_str(), static_cast<unsigned long long>(recorder_->frames()),
               replay_bytes().size(), options_.record_file.string().c_str(),
               static_cast<unsigned long long>(recorder_->trace_digest()));
}

bool request_changes_run(const json& request) {
  static const char* const always[] = {"call", "load", "walk", "aim", "restart_app"};
  static const char* const when_written[] = {"field", "static", "pref"};
  const std::string& cmd = request["cmd"].get_ref<const std::string&>();
  if (std::find(std::begin(always), std::end(always), cmd) != std::end(always)) return true;
  return std::find(std::begin(when_written), std::end(when_written), cmd) !=
             std::end(when_written) &&
         request.contains("value");
}

}  // namespace runner

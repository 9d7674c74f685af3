#pragma once
// Plays a replay file (docs/replays.md) into a session: every input, service call, answer and
// request at the frame it came, every frame with its recorded time step. It checks each recorded
// state digest as it passes and stops at the first that differs, saying what differs; at the end
// it compares the event trace's digest with the recorded one.
//
//   engine::replay::File file = runner::read_replay(path);  // throws ReplayRefused
//   runner::ReplayPlayer player(file);
//   runner::ReplayStart start = runner::prepare_replay(file, base, player);  // refuses others
//   runner::Session session(start.options);
//   player.begin(session);
//   while (player.step()) {}
//   std::cout << player.summary();
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/automation/session/runner.hpp"
#include "platform/engine/core/replay_format.hpp"
#include "platform/engine/core/replay_recorder.hpp"

namespace runner {

// A file that is not played: not a replay, damaged, cut short, of another version or of other
// content. Nothing was started or changed.
class ReplayRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and checks the whole file (at most replay::kMaxFileBytes). Throws ReplayRefused.
engine::replay::File read_replay(const std::filesystem::path& file);
engine::replay::File replay_from_bytes(std::string_view bytes, const std::string& name);

// The run a replay starts from: `base` (its content folder above all) with the recorded seed,
// settings and clocks, on a fresh data folder that holds the recorded store. The folder is
// removed when the ReplayStart goes. Throws ReplayRefused when `base.content` is another build.
struct ReplayStart {
  Options options;
  ReplayStart() = default;
  ReplayStart(ReplayStart&&) noexcept;
  ReplayStart& operator=(ReplayStart&&) noexcept;
  ~ReplayStart();

 private:
  friend ReplayStart prepare_replay(const engine::replay::File&, const Options&,
                                    class ReplayPlayer&);
  std::filesystem::path folder_;
};
ReplayStart prepare_replay(const engine::replay::File& file, const Options& base,
                           class ReplayPlayer& player);

class ReplayPlayer final : public engine::ReplayAnswers {
 public:
  // `file` is kept by reference and must outlive the player.
  explicit ReplayPlayer(const engine::replay::File& file);
  // The session made from prepare_replay's options; play starts with the next step().
  void begin(Session& session);
  ~ReplayPlayer() override;
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  // Plays up to and with the next frame. False once the replay is over: played to its end, or
  // stopped where the run left the recording (diverged() then says where and what).
  bool step();
  bool done() const { return done_; }
  bool diverged() const { return !divergence_.empty(); }
  const std::string& divergence() const { return divergence_; }
  std::uint64_t frames_played() const { return frame_; }
  std::uint64_t frames_recorded() const { return file_.frames; }
  // Played to the end with the recorded trace digest. This, trace_digest() and summary() read the
  // session's trace: ask them while the session lives.
  bool matched() const;
  std::uint64_t trace_digest() const;
  std::uint64_t recorded_trace_digest() const { return file_.trace_digest; }
  // Lines for people: what was played, the digests, and what differs if anything does.
  std::string summary() const;

 private:
  void transfer_started(std::uint64_t transfer, bool clocked,
                        std::function<void(const engine::replay::NetAnswer&)> deliver) override;
  void before_callback(std::size_t index) override;
  void apply(const engine::replay::Record& r);
  void stop(std::string why);
  void check(std::uint64_t frame, const engine::replay::StateDigest& recorded);
  void play_frame(double dt);
  void keep_recorded_day();

  Session* session_ = nullptr;
  const engine::replay::File& file_;
  engine::replay::RecordReader reader_;
  std::uint64_t frame_ = 0;   // frames played, numbered as the file numbers them
  std::uint64_t run_ = 0;     // runs started (restart_app starts another)
  std::uint64_t repeat_ = 0;  // frames of a run still to play
  double repeat_dt_ = 0.0;
  bool done_ = false;
  std::string divergence_;

  // Answers, read ahead from the whole file: those applied by their transfer's own callback, by
  // (run, transfer); the others by the frame they arrived in, in order.
  std::map<std::pair<std::uint64_t, std::uint64_t>, engine::replay::NetAnswer> clocked_;
  std::map<std::uint64_t, std::vector<engine::replay::NetAnswer>> arrived_;
  std::map<std::uint64_t, std::function<void(const engine::replay::NetAnswer&)>> waiting_;
  std::size_t next_arrival_ = 0;  // of this frame's arrived answers
};

// What a replay played headless came to.
struct ReplayResult {
  bool matched = false;
  std::uint64_t frames = 0;
  std::string divergence;  // empty unless it stopped at a difference
  std::string summary;     // ReplayPlayer::summary()
};
// Plays `file` headless to its end on a run made from `base` (its content folder above all), as
// cafe-sim --replay does. Throws ReplayRefused (other content) and StartupError.
ReplayResult play_replay(const engine::replay::File& file, const Options& base);

// cafe-sim --replay FILE: plays the file headless and prints the summary. 0 when the run matched
// the recording, 1 when it diverged or its digest differs, 2 when the file is refused.
int play_replay_file(const std::filesystem::path& file, const Options& base, std::ostream& out,
                     std::ostream& err);

}  // namespace runner

#pragma once
// The replay recorder: writes what the frame loop consumes into a replay file's records as it
// happens (replay_format.hpp), so saving a replay is a copy of bytes already made.
//
// What comes from outside a frame is told where it enters the engine, below every device and
// tool: the input axes and keys, the scene's controls (buttons, sliders, touch buttons and
// sticks), the platform's services (reachability, the ad network, the rate pop-up, the screen),
// the transfers' answers and the automation requests that change the run. Each entry point opens
// a ReplayNote; only the outermost one outside a frame step records, so what an input does in
// turn (a click that sets an axis) is played again by the input itself, not recorded twice.
//
//   void Button::Click() {
//     ReplayNote note;
//     if (note) note->control(replay::Control::Click, object());
//     ...
//   }
//
// The recorder is attached to an engine (Engine::set_replay_recorder) by whoever owns the run;
// it survives a restart and is attached to each new engine.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/core/replay_format.hpp"

namespace engine {

class Engine;
class SceneObject;
struct TraceEvent;

class ReplayRecorder {
 public:
  struct Limits {
    // Past this many bytes of records the recorder stops (with one log line) and a saved replay
    // ends there: at the usual few kilobytes a minute this is hours of play.
    std::size_t max_bytes = std::size_t{48} << 20;
    std::uint32_t checkpoint_every = 1200;  // frames between state digests (20 s at 60 a second)
  };
  ReplayRecorder(nlohmann::json header, Limits limits);

  // ---- what came in from outside a frame ----
  void axis(std::string_view name, float value);
  void key(std::string_view name, bool held);
  void control(replay::Control action, const SceneObject& object, const float* values = nullptr);
  void service(replay::Service what, std::string_view value);
  void request(std::string_view json_text);

  // ---- told by the engine ----
  void frame_started(double real_dt);
  void frame_ended(Engine& engine);
  // Before each queued callback of a frame's first phase (index: its place in the drain).
  void before_callback(std::size_t index);
  void net_answer(replay::NetAnswer answer);  // on the main thread, as it is applied
  void traced(const TraceEvent& event);

  // The file of everything recorded so far: the records made, then the end record (with the
  // state's digest now, when given, which a replay checks after its last frame) and the check.
  std::vector<std::uint8_t> file(const replay::StateDigest* state_now = nullptr) const;
  std::uint64_t frames() const { return frames_; }
  std::uint64_t trace_digest() const { return trace_digest_; }
  std::uint64_t trace_events() const { return trace_events_; }
  bool full() const { return full_; }
  std::size_t record_bytes() const { return out_.bytes().size(); }
  std::size_t held_bytes() const { return out_.bytes().capacity(); }  // memory the records take

  // ---- ReplayNote's bookkeeping ----
  int& depth() { return depth_; }

 private:
  bool room();
  void flush_repeat();
  std::uint64_t name_index(std::string_view name);

  nlohmann::json header_;
  Limits limits_;
  replay::Writer out_;
  bool full_ = false;
  std::unordered_map<std::string, std::uint64_t> names_;
  std::uint64_t frames_ = 0;
  std::uint64_t dt_bits_ = ~std::uint64_t{0};  // the previous frame's time step
  std::uint64_t repeat_ = 0;                   // frames of that step not yet written
  std::uint64_t since_checkpoint_ = 0;
  std::size_t callbacks_ = 0;  // queued callbacks run so far in this frame's drain
  std::size_t answers_ = 0;    // of which answers that arrived on their own
  std::uint64_t trace_digest_ = 0xcbf29ce484222325ull;
  std::uint64_t trace_events_ = 0;
  int depth_ = 0;
};

// Opened by each entry point of outside input: true (and the recorder reachable) only for the
// outermost entry outside a frame step of an engine that records.
class ReplayNote {
 public:
  ReplayNote();
  ~ReplayNote();
  ReplayNote(const ReplayNote&) = delete;
  ReplayNote& operator=(const ReplayNote&) = delete;
  explicit operator bool() const { return records_; }
  ReplayRecorder* operator->() const { return recorder_; }

 private:
  ReplayRecorder* recorder_ = nullptr;
  bool records_ = false;
};

// What a run played from a replay answers its transfers with (the automation layer's player):
// a transfer that a transport would have carried is handed here instead, with `deliver`, which
// applies a recorded answer as the transport's would have been.
class ReplayAnswers {
 public:
  virtual ~ReplayAnswers() = default;
  // Clocked transfers are answered at once (their own callback applies it when due); the others
  // when before_callback reaches the place the recorded answer had.
  virtual void transfer_started(std::uint64_t transfer, bool clocked,
                                std::function<void(const replay::NetAnswer&)> deliver) = 0;
  // Before each queued callback of a frame's first phase, and once more after the last one.
  virtual void before_callback(std::size_t index) = 0;
};

// The state's digest, part by part (replay::kDigestPartNames).
replay::StateDigest digest_state(Engine& engine);

// A child-index path from the engine's roots to `object`, and back.
std::vector<std::uint32_t> object_address(const Engine& engine, const SceneObject& object);
SceneObject* object_at_address(const Engine& engine, const std::vector<std::uint32_t>& address);

}  // namespace engine

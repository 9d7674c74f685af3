#pragma once
// The event trace: what the game produced, in order (log lines, analytics events, ad calls,
// sounds, vibrations, opened addresses, transfers, scene loads, time-scale changes). The runner
// reads it with `events`; tests assert on it. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/engine/core/signal.hpp"

namespace engine {

struct TraceEvent {
  std::uint64_t seq = 0;
  std::uint64_t frame = 0;
  std::string kind;
  nlohmann::json data;  // an object with the kind's own fields
};

class Trace {
 public:
  // Keeps at most `capacity` events; older ones are dropped (long runs stay bounded).
  explicit Trace(std::size_t capacity = 200000) : capacity_(capacity) {}

  void emit(std::string_view kind, nlohmann::json data = nlohmann::json::object());

  // Events with seq >= since, oldest first.
  std::vector<TraceEvent> since(std::uint64_t since) const;
  std::uint64_t next_seq() const { return next_seq_; }
  void set_frame(std::uint64_t frame) { frame_ = frame; }
  void set_capacity(std::size_t capacity);
  void clear();

  // Every event as it is emitted (the runner streams them to --trace FILE).
  Signal<const TraceEvent&>& emitted() { return emitted_; }

 private:
  std::size_t capacity_;
  std::deque<TraceEvent> events_;
  std::uint64_t next_seq_ = 0;
  std::uint64_t frame_ = 0;
  Signal<const TraceEvent&> emitted_;
};

}  // namespace engine

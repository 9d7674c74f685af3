/*
 * Numbers events, passes each to the listeners and keeps the newest in a bounded queue.
 */
#include "platform/engine/core/trace.hpp"

namespace engine {

void Trace::emit(std::string_view kind, nlohmann::json data) {
  TraceEvent event{next_seq_++, frame_, std::string(kind), std::move(data)};
  emitted_.emit(event);
  events_.push_back(std::move(event));
  while (events_.size() > capacity_) events_.pop_front();
}

std::vector<TraceEvent> Trace::since(std::uint64_t since) const {
  std::vector<TraceEvent> out;
  if (events_.empty() || since >= next_seq_) return out;
  std::uint64_t first = events_.front().seq;
  // Stored numbers are taken as consecutive, so the difference is the index: with first 5, since 8
  // starts at index 3.
  std::size_t start = since > first ? static_cast<std::size_t>(since - first) : 0;
  for (std::size_t i = start; i < events_.size(); ++i) out.push_back(events_[i]);
  return out;
}

void Trace::clear() {
  // next_seq_ is kept, so numbering goes on after a clear.
  events_.clear();
}

void Trace::set_capacity(std::size_t capacity) {
  capacity_ = capacity;
  while (events_.size() > capacity_) events_.pop_front();
}

}  // namespace engine

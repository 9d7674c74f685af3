/*
 * Runs coroutines that belong to components and wait for time, a frame or a condition. A co_await
 * stores the kind of wait in the promise and suspends; resume_due later checks the stored waits
 * and resumes those that are over. Stopping a sequence only marks it, and compact destroys marked
 * and finished frames once nothing is running. Each owner's counter of live sequences is lowered
 * once, by whichever comes first, the end or the stop.
 */
#include "platform/engine/core/sequence.hpp"

#include <algorithm>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"

namespace engine {
namespace {

bool wait_over(const TimedSequence::promise_type& p, const Engine& e) {
  if (e.frame() <= p.since_frame) return false;  // every wait lasts into a later frame
  switch (p.wait) {
    case TimedSequence::WaitKind::None:
      return true;
    case TimedSequence::WaitKind::Frame:
      return true;
    case TimedSequence::WaitKind::Scaled:
      // The small tolerance keeps rounding in the summed clock from costing an extra frame.
      return e.time() + Engine::kTimeEpsilon >= p.until;
    case TimedSequence::WaitKind::Real:
      return e.real_time() + Engine::kTimeEpsilon >= p.until;
    case TimedSequence::WaitKind::Condition:
      // An empty condition counts as met, so it can't hold a sequence forever.
      return !p.condition || p.condition();
  }
  return true;
}
}  // namespace

void TimedSequence::promise_type::unhandled_exception() {
  std::string where = owner ? owner->type_name() + " on " + owner->object().path() : "?";
  std::string text;
  try {
    // Rethrows the exception being handled to reach its message, which works only because the
    // coroutine calls this from inside its catch handler.
    throw;
  } catch (const std::exception& e) {
    text = "exception in a sequence of " + where + ": " + e.what();
  } catch (...) {
    text = "unknown exception in a sequence of " + where;
  }
  if (Engine* e = Engine::current_or_null())
    e->report_code_failure(std::move(text));
  else
    Log::error(text);
  // Lets run release the owner's count and compact destroy the frame.
  finished = true;
}

std::suspend_always TimedSequence::promise_type::await_transform(Seconds s) {
  Engine& e = Engine::current();
  wait = WaitKind::Scaled;
  // Fixed when the wait begins: 0.5 seconds awaited at time 2.0 ends in the first later frame
  // whose time reaches 2.5.
  until = e.time() + s.seconds;
  since_frame = e.frame();
  return {};
}

std::suspend_always TimedSequence::promise_type::await_transform(RealSeconds s) {
  Engine& e = Engine::current();
  wait = WaitKind::Real;
  until = e.real_time() + s.seconds;
  since_frame = e.frame();
  return {};
}

std::suspend_always TimedSequence::promise_type::await_transform(NextFrame) {
  wait = WaitKind::Frame;
  since_frame = Engine::current().frame();
  return {};
}

std::suspend_always TimedSequence::promise_type::await_transform(WaitUntil w) {
  wait = WaitKind::Condition;
  condition = std::move(w.ready);
  since_frame = Engine::current().frame();
  return {};
}

SequenceScheduler::~SequenceScheduler() {
  stop_all();
}

void SequenceScheduler::start(Component& owner, TimedSequence sequence) {
  // From here the scheduler owns the frame, so the refusal below has to destroy it.
  TimedSequence::Handle h = sequence.release();
  if (!h) return;
  if (!owner.object().active_in_hierarchy() || owner.object().pending_destroy()) {
    Log::warning("Sequence couldn't be started because the object '" + owner.object().path() +
                 "' is inactive");
    h.destroy();
    return;
  }
  h.promise().owner = &owner;
  ++owner.sequences_;
  sequences_.push_back(h);
  run(h);  // up to its first wait, inside the caller's step
  compact();
}

void SequenceScheduler::run(TimedSequence::Handle h) {
  auto& p = h.promise();
  if (p.cancelled || p.finished) return;
  p.wait = TimedSequence::WaitKind::None;
  // Counts nested runs, as a running sequence may start another.
  ++depth_;
  h.resume();
  --depth_;
  // The owner is still in memory here: destroyed objects are only swept after this phase.
  if (p.finished && !p.cancelled && p.owner) {
    --p.owner->sequences_;
    p.owner = nullptr;
  }
}

void SequenceScheduler::resume_due() {
  Engine& e = Engine::current();
  // Sequences started during this phase have already run to their first wait; their waits
  // end in a later frame, so the growing list is safe to walk by index.
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    // Copied out, because run may start sequences and make the vector reallocate.
    TimedSequence::Handle h = sequences_[i];
    auto& p = h.promise();
    if (p.cancelled || p.finished) continue;
    if (wait_over(p, e)) run(h);
  }
  compact();
}

void SequenceScheduler::compact() {
  // A sequence that stops its own owner is still on the stack: frames are destroyed only
  // once no sequence runs.
  if (depth_ > 0) return;
  auto dead = [](TimedSequence::Handle h) {
    auto& p = h.promise();
    if (!p.cancelled && !p.finished) return false;
    // Destroying inside the predicate works because erase_if tests each element exactly once.
    h.destroy();
    return true;
  };
  std::erase_if(sequences_, dead);
}

void SequenceScheduler::stop_owned_by(const Component& owner) {
  if (owner.sequences_ == 0) return;
  for (auto h : sequences_) {
    auto& p = h.promise();
    if (p.owner == &owner && !p.cancelled && !p.finished) {
      p.cancelled = true;
      --p.owner->sequences_;
    }
  }
  compact();
}

void SequenceScheduler::stop_all() {
  for (auto h : sequences_) {
    auto& p = h.promise();
    if (!p.cancelled && !p.finished && p.owner) --p.owner->sequences_;
    p.cancelled = true;
    // Cleared so that no stopped sequence keeps a pointer to its component.
    p.owner = nullptr;
  }
  compact();
}

// Skips marked entries, which can stay in the list until compact removes them.
std::size_t SequenceScheduler::running() const {
  return static_cast<std::size_t>(std::count_if(sequences_.begin(), sequences_.end(), [](auto h) {
    return !h.promise().cancelled && !h.promise().finished;
  }));
}

}  // namespace engine

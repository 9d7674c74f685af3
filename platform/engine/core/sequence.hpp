#pragma once
// Staged routines: C++20 coroutines owned by a component.
//
//   TimedSequence GamePlay::TimeDelay() {
//     ControlsActive(false);
//     co_await engine::Seconds(2);   // scaled game time: halts while the time scale is 0
//     ...
//   }
//   start_sequence(TimeDelay());     // runs at once up to the first wait
//
// Waits: Seconds (scaled), RealSeconds (unscaled), NextFrame (goes on at time scale 0) and
// WaitUntil (a condition, e.g. a pending transfer). A wait always lasts at least until the
// next frame's resume phase.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/core/handle.hpp"

namespace engine {

class Component;

struct Seconds {
  double seconds;
  explicit Seconds(double s) : seconds(s) {}
};
struct RealSeconds {
  double seconds;
  explicit RealSeconds(double s) : seconds(s) {}
};
struct NextFrame {};
struct WaitUntil {
  std::function<bool()> ready;
};

class TimedSequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class WaitKind : std::uint8_t { None, Scaled, Real, Frame, Condition };

  struct promise_type {
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    std::uint64_t since_frame = 0;
    std::function<bool()> condition;
    bool cancelled = false;
    bool finished = false;

    TimedSequence get_return_object() { return TimedSequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      finished = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(Seconds s);
    std::suspend_always await_transform(RealSeconds s);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitUntil w);
  };

  TimedSequence() = default;
  TimedSequence(TimedSequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  TimedSequence& operator=(TimedSequence&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~TimedSequence() {
    if (handle_) handle_.destroy();
  }
  Handle release() { return std::exchange(handle_, {}); }

 private:
  explicit TimedSequence(Handle h) : handle_(h) {}
  Handle handle_;
};

// Holds every running sequence; the engine resumes them once per frame in start order.
class SequenceScheduler {
 public:
  ~SequenceScheduler();
  void start(Component& owner, TimedSequence sequence);
  void resume_due();
  void stop_owned_by(const Component& owner);
  void stop_all();
  std::size_t running() const;

 private:
  void run(TimedSequence::Handle h);
  void compact();
  std::vector<TimedSequence::Handle> sequences_;
  int depth_ = 0;  // sequences running right now (nested starts)
};

}  // namespace engine

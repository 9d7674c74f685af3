#pragma once
// Work handed to the main thread. Services that run elsewhere (transfers, the store's writer,
// the simulated ad network's timing) post here; the frame step delivers everything that is due
// as its first phase, one item after another, so game code never sees another thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  // Thread-safe. Delivered at the next drain.
  void post(Task task);
  // Thread-safe. Delivered at the first drain whose real time is at least now + delay.
  void post_after(double real_seconds, Task task);

  // Main thread: runs every task that is due at `real_now`, in due order and, for equal due
  // times, in posting order. Tasks posted while draining wait for the next drain.
  // `before_each`, when given, is called with each task's place in this drain before it runs, and
  // once more with the count after the last.
  void drain(double real_now, const std::function<void(std::size_t)>& before_each = {});

  // Drops everything pending (a new run starts with an empty queue).
  void clear();
  std::size_t pending() const;

 private:
  struct Item {
    double due;
    std::uint64_t order;
    Task task;
  };
  mutable std::mutex mutex_;
  std::vector<Item> items_;
  std::uint64_t next_order_ = 0;
  double now_ = 0.0;
};

}  // namespace engine

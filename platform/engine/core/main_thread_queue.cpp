/*
 * Keeps posted tasks under a mutex until drain takes out the due ones and runs them on its
 * caller's thread. Deadlines count from now_, the time given to the latest drain, not from the
 * moment of posting. Tasks run outside the lock, so they may post more work.
 */
#include "platform/engine/core/main_thread_queue.hpp"

#include <algorithm>

namespace engine {

void MainThreadQueue::post(Task task) {
  post_after(0.0, std::move(task));
}

void MainThreadQueue::post_after(double real_seconds, Task task) {
  std::lock_guard lock(mutex_);
  // With now_ at 5.0, a delay of 0.5 falls due at 5.5; a negative delay counts as zero.
  items_.push_back({now_ + std::max(0.0, real_seconds), next_order_++, std::move(task)});
}

void MainThreadQueue::drain(double real_now, const std::function<void(std::size_t)>& before_each) {
  std::vector<Item> due;
  {
    std::lock_guard lock(mutex_);
    now_ = real_now;
    auto not_due = std::stable_partition(items_.begin(), items_.end(), [&](const Item& item) {
      // The tolerance lets a deadline missed only by rounding count as reached.
      return item.due <= real_now + 1e-9;
    });
    due.assign(std::make_move_iterator(items_.begin()), std::make_move_iterator(not_due));
    items_.erase(items_.begin(), not_due);
  }
  std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  if (!before_each) {
    for (auto& item : due) item.task();
    return;
  }
  for (std::size_t i = 0; i < due.size(); ++i) {
    before_each(i);
    due[i].task();
  }
  before_each(due.size());
}

void MainThreadQueue::clear() {
  std::lock_guard lock(mutex_);
  items_.clear();
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace engine

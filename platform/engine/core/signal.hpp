#pragma once
// One signal type for every "tell whoever listens" in the engine, the services, the kit and the
// game: an ad that loaded, a keypad button that was pressed, a vibration, a trace event, the
// player's frame, death and weapon hits.
//
//   engine::ScopedConnection c = ad->on_loaded.connect([] { ... });   // gone when c is
//   button.pressed.connect(*this, [this](const std::string& v) { ... });  // gone with *this
//
// Delivery rules, the same for every signal:
// - slots are called in the order they were connected, on the caller's thread;
// - a slot connected or disconnected while the signal is being emitted takes effect from the next
//   emit (the emit works on the slots present when it began);
// - a slot bound to a component is dropped when that component's object is destroyed, and is never
//   called once the destroy was asked for, not even later in an emit that was already under way;
// - an exception from a slot leaves the emit (the engine's guards around every step report it).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/core/handle.hpp"

namespace engine {

namespace signal_detail {

// What one connection knows about its slot: still connected, and the component it is bound to.
struct SlotLife {
  bool connected = true;
  const Component* owner = nullptr;  // null: bound to no component
  ObjectId owner_object;

  bool owner_alive() const;  // the owner's object is live and no destroy was asked for
  bool live() const { return connected && (!owner || owner_alive()); }
};

}  // namespace signal_detail

// A handle to one connected slot. Copies name the same slot; disconnecting twice, or after the
// signal is gone, does nothing.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<signal_detail::SlotLife> life) : life_(std::move(life)) {}

  void disconnect() {
    if (auto life = life_.lock()) life->connected = false;
    life_.reset();
  }
  bool connected() const {
    auto life = life_.lock();
    return life && life->live();
  }

 private:
  std::weak_ptr<signal_detail::SlotLife> life_;
};

// Owns one connection and disconnects it when destroyed or assigned over.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection connection) : connection_(std::move(connection)) {}
  ScopedConnection(ScopedConnection&& other) noexcept
      : connection_(std::exchange(other.connection_, Connection())) {}
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      connection_.disconnect();
      connection_ = std::exchange(other.connection_, Connection());
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { connection_.disconnect(); }

  void disconnect() { connection_.disconnect(); }
  bool connected() const { return connection_.connected(); }
  // Gives the connection up without disconnecting it.
  Connection release() { return std::exchange(connection_, Connection()); }

 private:
  Connection connection_;
};

template <class... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  Signal() = default;
  // A copy starts with the same slots (bound to the same owners) under connections of its own:
  // a copied component keeps what listens to it, and the original's connections stay the
  // original's. Assigning over a signal drops the slots it had.
  Signal(const Signal& other) { copy_slots(other); }
  Signal& operator=(const Signal& other) {
    if (this != &other) {
      drop_all();
      copy_slots(other);
    }
    return *this;
  }
  Signal(Signal&&) noexcept = default;
  Signal& operator=(Signal&& other) noexcept {
    if (this != &other) {
      drop_all();
      slots_ = std::move(other.slots_);
    }
    return *this;
  }
  ~Signal() { drop_all(); }

  Connection connect(Slot slot) { return add(std::move(slot), nullptr); }
  // Bound to `owner`: dropped when the owner's object is destroyed, so the slot may use the
  // owner freely.
  Connection connect(const Component& owner, Slot slot) { return add(std::move(slot), &owner); }

  void emit(Args... args) const {
    if (slots_.empty()) return;
    std::vector<Entry> present;
    present.reserve(slots_.size());
    for (const Entry& e : slots_)
      if (e.life->connected) present.push_back(e);
    for (const Entry& e : present)
      if (!e.life->owner || e.life->owner_alive()) e.slot(args...);
  }

  // Slots that an emit now would consider (connected, owner alive).
  std::size_t size() const {
    std::size_t n = 0;
    for (const Entry& e : slots_) n += e.life->live() ? 1 : 0;
    return n;
  }
  bool empty() const { return size() == 0; }
  void disconnect_all() { drop_all(); }

 private:
  struct Entry {
    std::shared_ptr<signal_detail::SlotLife> life;
    Slot slot;
  };

  Connection add(Slot slot, const Component* owner);
  void copy_slots(const Signal& other) {
    for (const Entry& e : other.slots_) {
      if (!e.life->live()) continue;
      auto life = std::make_shared<signal_detail::SlotLife>(*e.life);
      slots_.push_back({std::move(life), e.slot});
    }
  }
  void drop_all() {
    for (Entry& e : slots_) e.life->connected = false;
    slots_.clear();
  }

  std::vector<Entry> slots_;
};

template <class... Args>
Connection Signal<Args...>::add(Slot slot, const Component* owner) {
  // Forget what can never be called again, so a long-lived signal stays small.
  std::erase_if(slots_, [](const Entry& e) { return !e.life->live(); });
  auto life = std::make_shared<signal_detail::SlotLife>();
  if (owner) {
    life->owner = owner;
    life->owner_object = id_of(*owner);
  }
  Connection connection{std::weak_ptr<signal_detail::SlotLife>(life)};
  slots_.push_back({std::move(life), std::move(slot)});
  return connection;
}

// The automation protocol reads a static signal as its slot count; it cannot be written.
template <class... Args>
std::string static_json_text(const Signal<Args...>& signal) {
  return std::to_string(signal.size());
}
template <class... Args>
bool static_parse(std::string_view, Signal<Args...>&) {
  return false;
}

}  // namespace engine

#pragma once
// Inside the network layer: one transfer on its way from the main thread to a transport and
// back. network.cpp owns what every transport shares (refusals, the game's clock, delivery on
// the main thread); a transport (libcurl on the desktop, the browser's fetch on the web) moves
// the bytes and calls finish_transfer once per job.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/engine/core/main_thread_queue.hpp"
#include "platform/engine/net/network.hpp"

namespace engine {

class Trace;

// A finished transfer's outcome.
struct Outcome {
  bool network_error = false;
  bool http_error = false;
  bool picture_error = false;
  int response_code = 0;
  std::string body;
  std::shared_ptr<Texture> texture;
  std::string error;
};

// A finished transfer's outcome, handed from the transport to the frame that is due to apply it.
struct ClockedOutcome {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<Outcome> outcome;  // guarded by mutex

  void put(Outcome o) {
    {
      std::lock_guard lock(mutex);
      outcome = std::move(o);
    }
    ready.notify_all();
  }
  // Main thread: blocks until the transport has put the outcome. Every transfer ends (its
  // timeouts bound it), so the wait does too.
  Outcome take() {
    std::unique_lock lock(mutex);
    ready.wait(lock, [this] { return outcome.has_value(); });
    return std::move(*outcome);
  }
};

struct NetworkService::Job {
  enum class Kind { Text, Picture, Send };
  Kind kind = Kind::Text;
  std::uint64_t transfer = 0;  // numbered from 1 among the run's transfers handed to a transport
  std::string url;
  TransferLimits limits;
  std::shared_ptr<WebResult> text;
  std::shared_ptr<PictureResult> picture;
  std::shared_ptr<PictureBudget> budget;  // pictures only
  // On the game's clock: where the transport leaves the outcome for the frame that is due to
  // apply it. Null when outcomes go straight to the main-thread queue.
  std::shared_ptr<ClockedOutcome> clocked;

  // Transport side.
  std::string body;
  std::size_t received = 0;
  bool over_cap = false;
  char error_buffer[256] = {};
};

// "N bytes", for the message of an answer over its cap.
std::string describe_limit(std::size_t bytes);
// Transfer errors carry how long the attempt took ("... after 3 ms: ..."); without it the same
// failure reads the same every run, so traces of scripted runs stay comparable.
std::string without_timings(std::string why);

// Hands a finished job's outcome to the main thread (at the next frame, or to the frame due on
// the game's clock), then counts the transfer as no longer in flight.
void finish_transfer(MainThreadQueue& queue, Trace& trace, std::atomic<int>& in_flight,
                     std::unique_ptr<NetworkService::Job> job, Outcome outcome);
// The outcome of a transfer that was dropped (the service stopped): a frame due to apply it on
// the game's clock must not wait for it forever.
void stop_clocked(NetworkService::Job& job);

}  // namespace engine

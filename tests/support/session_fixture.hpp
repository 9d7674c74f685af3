#pragma once
// A protocol session of the shipped game on a fresh data folder of its own, removed afterwards:
// for tests that play the real scenes in-process the way cafe-sim does. Only for the test
// programs that link cafe_automation.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "apps/automation/session/runner.hpp"

namespace game_test {

class FreshSession {
 public:
  // `seed` is the run's random seed, as cafe-sim --seed gives it.
  // `frame_seconds` the time of one frame (a slow window's frames are longer).
  explicit FreshSession(const std::string& label, std::uint64_t seed = 1,
                        double frame_seconds = 1.0 / 60.0) {
    static std::atomic<int> counter{0};
    data_ = std::filesystem::temp_directory_path() /
            ("cafe-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(data_);
    runner::Options options;
    options.data = data_;
    options.echo_log = false;
    options.seed = seed;
    options.frame_seconds = frame_seconds;
    session_ = std::make_unique<runner::Session>(options);
  }
  ~FreshSession() {
    session_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(data_, ignored);
  }
  FreshSession(const FreshSession&) = delete;
  FreshSession& operator=(const FreshSession&) = delete;

  runner::Session& session() { return *session_; }
  // One request that must succeed.
  nlohmann::json send(const nlohmann::json& request) {
    nlohmann::json reply = session_->handle(request);
    if (!reply.value("ok", false)) throw std::runtime_error(request.dump() + " -> " + reply.dump());
    return reply;
  }

 private:
  std::filesystem::path data_;
  std::unique_ptr<runner::Session> session_;
};

}  // namespace game_test

#pragma once
// The requests that are answered once enough play has passed: "frames" (n frames), "seconds"
// (s real seconds) and "until" (a scene is active, or an object is active or not, within a
// timeout). One implementation serves cafe-sim, which plays the frames a wait needs at once, and
// the window's automation port, which keeps waits pending while the window plays in real time.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace runner {

class Session;

class Wait {
 public:
  // How long the frames of a wait last: cafe-sim's each last `fixed_frame_seconds`, so a
  // duration is a whole number of frames; the window's last whatever the real frame took.
  struct Clock {
    std::optional<double> fixed_frame_seconds;
  };

  // The wait `request` asks for, or nullopt when it is no wait. Throws Refusal when an argument
  // is wrong (docs/automation.md gives the bounds).
  static std::optional<Wait> from_request(const nlohmann::json& request, const Clock& clock);

  // The reply once the wait is over (ok, or refused as timed_out or run_ended), checked now,
  // before another frame runs; nullopt while it goes on.
  std::optional<nlohmann::json> over(Session& session) const;
  // One frame of `real_dt` seconds has run.
  void count_frame(double real_dt);

 private:
  enum class Kind { Frames, Seconds, UntilActive, UntilScene };
  bool holds(Session& session) const;
  std::string what() const;  // what an until waits for, as its refusals say it
  nlohmann::json reply(Session& session) const;

  Kind kind_ = Kind::Frames;
  nlohmann::json id_;
  std::uint64_t frames_left_ = 0;  // Frames, and Seconds on a fixed clock
  double seconds_left_ = 0.0;      // Seconds on the real clock
  std::string object_, scene_;
  bool active_ = true;
  double timeout_ = 10.0;
  std::optional<std::uint64_t> timeout_frames_;  // on a fixed clock
  double elapsed_ = 0.0;
  std::uint64_t waited_ = 0;  // frames
};

// cafe-sim's waits: plays the session's frames until `wait` is over and returns its reply.
nlohmann::json play_until_over(Session& session, Wait wait);

}  // namespace runner

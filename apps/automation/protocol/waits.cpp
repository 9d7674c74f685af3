/*
 * Turns a request into a Wait and decides, between frames, whether it has ended. from_request
 * fixes the kind and the limits once; after that a caller alternates over() with count_frame(),
 * one count for each frame run, because a Wait does not advance the game itself. On a fixed clock
 * durations become frame counts, while otherwise they are measured against the summed frame times.
 * play_until_over is that loop for a session whose frames are played on demand.
 */
#include "apps/automation/protocol/waits.hpp"

#include <cmath>

#include "apps/automation/protocol/protocol_util.hpp"
#include "apps/automation/session/runner.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/object.hpp"

namespace runner {
namespace {

using detail::flag;
using detail::number;
using detail::text;
using nlohmann::json;

std::uint64_t frame_count(const json& r, const char* key, std::uint64_t fallback) {
  if (!r.contains(key)) return fallback;
  const json& v = r[key];
  // Unsigned first: 2^64-1 read as a signed number would look like -1.
  if (!v.is_number_unsigned() && (!v.is_number_integer() || v.get<std::int64_t>() < 0))
    throw Refusal(std::string("\"") + key + "\" must be a whole number of frames, 0 or more");
  const auto n = v.get<std::uint64_t>();
  if (n > kMaxFrames)
    throw Refusal(std::string("\"") + key + "\" is more than " + std::to_string(kMaxFrames) +
                  " frames");
  return n;
}

// A duration (at most kMaxWaitSeconds) as whole frames of `frame_seconds`. A small tolerance
// keeps 0.5 s at 30 frames despite the binary fraction of 1/60.
std::uint64_t frames_for(double real_seconds, double frame_seconds) {
  // Part frames round up: at 1/60 s a frame, 0.51 s is 30.6 frames and becomes 31. Zero seconds
  // gives ceil(-0.000001), which is zero frames.
  const double frames = std::ceil(real_seconds / frame_seconds - 1e-6);
  // Has to come before the cast, since converting a double too large for the integer type is
  // undefined behaviour.
  if (frames > static_cast<double>(kMaxFrames))
    throw Refusal("a duration of " + std::to_string(real_seconds) + " s is more than " +
                  std::to_string(kMaxFrames) + " frames");
  return static_cast<std::uint64_t>(frames);
}

}  // namespace

std::optional<Wait> Wait::from_request(const json& r, const Clock& clock) {
  // nullopt means "not a wait", leaving the request to other handlers; a Refusal means it is a
  // wait with a wrong argument.
  if (!r.is_object() || !r.contains("cmd") || !r["cmd"].is_string()) return std::nullopt;
  const std::string& cmd = r["cmd"].get_ref<const std::string&>();
  Wait w;
  if (cmd == "frames") {
    w.kind_ = Kind::Frames;
    w.frames_left_ = frame_count(r, "n", 1);
  } else if (cmd == "seconds") {
    const double s = wait_seconds(r, "s", std::nullopt);
    if (clock.fixed_frame_seconds) {
      w.kind_ = Kind::Frames;
      w.frames_left_ = frames_for(s, *clock.fixed_frame_seconds);
    } else {
      w.kind_ = Kind::Seconds;
      w.seconds_left_ = s;
    }
  } else if (cmd == "until") {
    w.timeout_ = wait_seconds(r, "timeout", 10.0);
    if (clock.fixed_frame_seconds)
      w.timeout_frames_ = frames_for(w.timeout_, *clock.fixed_frame_seconds);
    // "scene" takes precedence: when it is present, "object" and "active" are not read.
    if (r.contains("scene")) {
      w.kind_ = Kind::UntilScene;
      w.scene_ = text(r, "scene");
    } else if (r.contains("object")) {
      w.kind_ = Kind::UntilActive;
      w.object_ = text(r, "object");
      w.active_ = flag(r, "active");
    } else {
      throw Refusal("until needs \"scene\", or \"object\" with \"active\"");
    }
  } else {
    return std::nullopt;
  }
  // The id is kept as whatever JSON value was sent and echoed in the reply, refusals included. A
  // null id is treated like a missing one.
  if (r.contains("id")) w.id_ = r["id"];
  return w;
}

void Wait::count_frame(double real_dt) {
  ++waited_;
  elapsed_ += real_dt;
  // The counter is unsigned, so taking one from zero would wrap round to a huge number of frames.
  if (kind_ == Kind::Frames && frames_left_ > 0) --frames_left_;
  if (kind_ == Kind::Seconds) seconds_left_ -= real_dt;
}

bool Wait::holds(Session& session) const {
  if (kind_ == Kind::UntilScene) return session.engine().active_scene_name() == scene_;
  // A missing object counts as inactive: it may be created, or destroyed, while waiting.
  engine::SceneObject* o = nullptr;
  try {
    o = &session.object_at(object_);
  } catch (const Refusal&) {
  }
  // Waiting for "active": false is therefore met at once by an object that does not exist.
  return (o && o->active_in_hierarchy()) == active_;
}

std::string Wait::what() const {
  return kind_ == Kind::UntilScene ? "scene '" + scene_ + "'"
                                   : "'" + object_ + "' " + (active_ ? "active" : "inactive");
}

json Wait::reply(Session& session) const {
  json r = session.frame_state();
  r["waited"] = waited_;
  if (!id_.is_null()) r["id"] = id_;
  return r;
}

std::optional<json> Wait::over(Session& session) const {
  switch (kind_) {
    case Kind::Frames:
      // A game that quits ends the wait early.
      if (frames_left_ == 0 || session.finished()) return reply(session);
      return std::nullopt;
    case Kind::Seconds:
      // Repeated subtraction of frame times can leave a tiny positive remainder where zero is
      // meant; the tolerance stops that from costing one more frame.
      if (seconds_left_ <= 1e-9 || session.finished()) return reply(session);
      return std::nullopt;
    case Kind::UntilActive:
    case Kind::UntilScene:
      break;
  }
  // Tested before the quit and timeout checks, so a condition that comes true on the very last
  // frame still succeeds, and a timeout of 0 still gets one look.
  if (holds(session)) return reply(session);
  auto refused = [&](RefusalCode code, const std::string& why) {
    json r = refusal_reply(code, why);
    if (!id_.is_null()) r["id"] = id_;
    return r;
  };
  if (session.finished())
    return refused(RefusalCode::RunEnded, "the game quit while waiting for " + what());
  // A fixed clock compares whole frames, which avoids rounding drift in elapsed_: the default 10 s
  // at 1/60 s a frame ends once waited_ reaches 600.
  const bool timed_out =
      timeout_frames_ ? waited_ >= *timeout_frames_ : elapsed_ >= timeout_ - 1e-9;
  if (!timed_out) return std::nullopt;
  const json state = session.frame_state();
  return refused(RefusalCode::TimedOut, "timed out after " + std::to_string(timeout_) +
                                            " s waiting for " + what() + " (frame " +
                                            state["frame"].dump() + ", scene '" +
                                            state["scene"].get<std::string>() + "')");
}

json play_until_over(Session& session, Wait wait) {
  const double dt = session.options().frame_seconds;
  for (;;) {
    // Checking before stepping lets a wait that is already met return without moving the game.
    // Each step must be paired with one count_frame of the same dt, or the limits would never be
    // reached.
    if (auto reply = wait.over(session)) return *reply;
    session.step(dt);
    wait.count_frame(dt);
  }
}

}  // namespace runner

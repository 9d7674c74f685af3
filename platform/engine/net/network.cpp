#include "platform/engine/net/network.hpp"

#include <algorithm>
#include <regex>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/replay_recorder.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/net/network_transfer.hpp"

namespace engine {

namespace {

const char* op_name(int kind) {
  switch (kind) {
    case 0:
      return "get";
    case 1:
      return "picture";
    default:
      return "send";
  }
}

}  // namespace

namespace {

// A transport's answer as a replay keeps it: everything but a picture's pixels.
replay::NetAnswer to_answer(std::uint64_t transfer, bool clocked, const Outcome& o) {
  replay::NetAnswer a;
  a.transfer = transfer;
  a.clocked = clocked;
  a.network_error = o.network_error;
  a.http_error = o.http_error;
  a.picture_error = o.picture_error;
  a.has_picture = o.texture != nullptr;
  a.response_code = static_cast<std::uint32_t>(std::clamp(o.response_code, 0, 999));
  a.body = o.body;
  a.error = o.error;
  if (o.texture) {
    a.width = static_cast<std::uint32_t>(o.texture->width);
    a.height = static_cast<std::uint32_t>(o.texture->height);
  }
  return a;
}

// A recorded answer played again: a picture comes back as a blank one of its size, which is all
// the game's rules see of it.
Outcome from_answer(const replay::NetAnswer& a) {
  Outcome o;
  o.network_error = a.network_error;
  o.http_error = a.http_error;
  o.picture_error = a.picture_error;
  o.response_code = static_cast<int>(a.response_code);
  o.body = a.body;
  o.error = a.error;
  if (a.has_picture) {
    auto t = std::make_shared<Texture>();
    t->width = static_cast<int>(a.width);
    t->height = static_cast<int>(a.height);
    t->pixels.assign(static_cast<std::size_t>(a.width) * a.height * 4, 0);
    o.texture = std::move(t);
  }
  return o;
}

// The recorder of the running engine, if it records; answers are applied inside a frame, so
// they are told to the recorder directly rather than through a ReplayNote.
void record_answer(std::uint64_t transfer, bool clocked, const Outcome& o) {
  if (transfer == 0) return;  // refused before any transport saw it: played again as it was
  Engine* e = Engine::current_or_null();
  if (ReplayRecorder* r = e ? e->replay_recorder() : nullptr)
    r->net_answer(to_answer(transfer, clocked, o));
}

}  // namespace

// Writes one outcome into the shared result on the main thread, then traces it.
static void apply(Trace* trace, int kind, const std::string& url, WebResult* text,
                  PictureResult* picture, Outcome o, std::uint64_t transfer = 0,
                  bool clocked = false) {
  record_answer(transfer, clocked, o);
  nlohmann::json data = {{"op", op_name(kind)}, {"url", url}, {"code", o.response_code}};
  if (!o.error.empty()) data["error"] = o.error;
  if (text) {
    text->network_error = o.network_error;
    text->http_error = o.http_error;
    text->response_code = o.response_code;
    text->body = std::move(o.body);
    text->error = o.error;
    text->done = true;
  } else if (picture) {
    picture->network_error = o.network_error;
    picture->http_error = o.http_error;
    picture->picture_error = o.picture_error;
    picture->response_code = o.response_code;
    picture->texture = std::move(o.texture);
    picture->error = o.error;
    picture->done = true;
    if (picture->texture) {
      data["width"] = picture->texture->width;
      data["height"] = picture->texture->height;
    }
  }
  trace->emit("http_done", std::move(data));
}

// Delivers one outcome on the main thread at the next frame.
static void deliver(MainThreadQueue& queue, Trace* trace, int kind, std::string url,
                    std::shared_ptr<WebResult> text, std::shared_ptr<PictureResult> picture,
                    Outcome outcome, std::uint64_t transfer = 0) {
  queue.post([trace, kind, url = std::move(url), text = std::move(text),
              picture = std::move(picture), o = std::move(outcome), transfer]() mutable {
    apply(trace, kind, url, text.get(), picture.get(), std::move(o), transfer);
  });
}

std::string describe_limit(std::size_t bytes) {
  return std::to_string(bytes) + " bytes";
}

std::string without_timings(std::string why) {
  static const std::regex timing(R"( after \d+ ms)");
  return std::regex_replace(why, timing, "");
}

void finish_transfer(MainThreadQueue& queue, Trace& trace, std::atomic<int>& in_flight,
                     std::unique_ptr<NetworkService::Job> job, Outcome o) {
  if (job->clocked)
    job->clocked->put(std::move(o));
  else
    deliver(queue, &trace, static_cast<int>(job->kind), std::move(job->url), std::move(job->text),
            std::move(job->picture), std::move(o), job->transfer);
  // Only after the result is handed over: in_flight 0 means every result waits for its frame.
  in_flight.fetch_sub(1);
}

void stop_clocked(NetworkService::Job& job) {
  if (!job.clocked) return;
  Outcome o;
  o.network_error = true;
  o.error = "the transfer was stopped";
  job.clocked->put(std::move(o));
}

// ---------------------------------------------------------------------------------------

void NetworkService::start(std::unique_ptr<Job> job) {
  const int kind = static_cast<int>(job->kind);
  const bool allowed = Network::fetchable(job->url);
  // A refused address is traced in its escaped form; a fetched one is printable as it is.
  const std::string shown = allowed ? job->url : printable(job->url, 512);
  engine_.trace().emit("http", {{"op", op_name(kind)}, {"url", shown}});
  std::string refusal;
  if (!allowed)
    refusal = "only http and https addresses are fetched";
  else if (engine_.reachability() == Reachability::NotReachable)
    refusal = "the device is offline";
  if (!refusal.empty()) {
    // Reported like any other failure: later, on the main thread, never inside this call.
    Outcome o;
    o.network_error = true;
    o.error = refusal;
    deliver(engine_.queue(), &engine_.trace(), kind, shown, std::move(job->text),
            std::move(job->picture), std::move(o));
    return;
  }
  job->transfer = ++transfers_;
  if (game_clock_) {
    // The frame that is due applies the outcome, waiting for the worker if it is still busy.
    job->clocked = std::make_shared<ClockedOutcome>();
    engine_.queue().post_after(
        *game_clock_, [trace = &engine_.trace(), kind, url = job->url, text = job->text,
                       picture = job->picture, clocked = job->clocked, transfer = job->transfer] {
          apply(trace, kind, url, text.get(), picture.get(), clocked->take(), transfer, true);
        });
  }
  if (ReplayAnswers* answers = engine_.replay_answers()) {
    // A run played from a replay asks no server: the recorded answer comes back, at the frame
    // and in the place among the frame's callbacks where the recorded run met it.
    answers->transfer_started(
        job->transfer, job->clocked != nullptr,
        [trace = &engine_.trace(), kind, url = job->url, text = job->text, picture = job->picture,
         clocked = job->clocked, transfer = job->transfer](const replay::NetAnswer& a) {
          if (clocked)
            clocked->put(from_answer(a));
          else
            apply(trace, kind, url, text.get(), picture.get(), from_answer(a), transfer);
        });
    return;
  }
  in_flight_.fetch_add(1);
  submit(std::move(job));
}

WebRequest NetworkService::get(std::string_view url, const TransferLimits& limits) {
  auto job = std::make_unique<Job>();
  job->kind = Job::Kind::Text;
  job->url = std::string(url);
  job->limits = limits;
  job->text = std::make_shared<WebResult>();
  WebRequest request(job->text);
  start(std::move(job));
  return request;
}

PictureRequest NetworkService::get_picture(std::string_view url, const TransferLimits& limits) {
  auto job = std::make_unique<Job>();
  job->kind = Job::Kind::Picture;
  job->url = std::string(url);
  job->limits = limits;
  job->picture = std::make_shared<PictureResult>();
  job->budget = picture_budget_;
  PictureRequest request(job->picture);
  start(std::move(job));
  return request;
}

void NetworkService::send(std::string_view url, const TransferLimits& limits) {
  auto job = std::make_unique<Job>();
  job->kind = Job::Kind::Send;
  job->url = std::string(url);
  job->limits = limits;
  start(std::move(job));
}

WebRequest Network::get(std::string_view url) {
  return Engine::current().network().get(url);
}
PictureRequest Network::get_picture(std::string_view url) {
  return Engine::current().network().get_picture(url);
}
void Network::send(std::string_view url) {
  Engine::current().network().send(url);
}

}  // namespace engine

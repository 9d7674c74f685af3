// The web page's transport: the browser's fetch, through emscripten's fetch API. Transfers start
// and finish on the page's main thread, between frames; their outcomes reach the game through
// the same queue as on the desktop. The page plays in real time: on the game's clock a frame
// would wait on this same thread for an answer that could never arrive, so the page never sets
// it. The browser's own rules apply on top of ours (cross-origin
// answers need the server's permission; redirects are followed by the browser).
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/net/network_transfer.hpp"

namespace engine {

struct NetworkService::Worker {
  MainThreadQueue& queue;
  Trace& trace;
  std::atomic<int>& in_flight;
  // False once the service is gone: a transfer that finishes later delivers nothing.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  ~Worker() { *alive = false; }

  // A transfer the browser is working on; it owns its job until it finishes.
  struct Transfer {
    Worker* worker;
    std::shared_ptr<bool> alive;
    std::unique_ptr<Job> job;
  };

  static void done(emscripten_fetch_t* fetch) {
    std::unique_ptr<Transfer> transfer(static_cast<Transfer*>(fetch->userData));
    if (!*transfer->alive) {
      emscripten_fetch_close(fetch);
      return;
    }
    Job& job = *transfer->job;
    Outcome o;
    const auto status = static_cast<int>(fetch->status);
    if (status == 0) {
      o.network_error = true;
      o.error = "no answer (offline, refused, or not allowed for this page)";
    } else if (fetch->numBytes > job.limits.max_body_bytes) {
      o.network_error = true;
      o.error = "the answer is larger than " + describe_limit(job.limits.max_body_bytes);
    } else {
      o.response_code = status;
      o.http_error = status < 200 || status > 299;
      if (o.http_error) o.error = "HTTP " + std::to_string(status);
      const std::string body(fetch->data, static_cast<std::size_t>(fetch->numBytes));
      if (job.kind == Job::Kind::Picture && !o.http_error) {
        std::string why;
        o.texture = decode_kept_picture(body, job.limits, job.budget.get(), &why);
        if (!o.texture) {
          o.picture_error = true;
          o.error = why;
        }
      } else if (job.kind == Job::Kind::Text) {
        o.body = body;
      }
    }
    emscripten_fetch_close(fetch);
    Worker& w = *transfer->worker;
    finish_transfer(w.queue, w.trace, w.in_flight, std::move(transfer->job), std::move(o));
  }

  void submit(std::unique_ptr<Job> job) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(job->limits.total_seconds * 1000);
    attr.onsuccess = &Worker::done;
    attr.onerror = &Worker::done;
    const std::string url = job->url;
    auto* transfer = new Transfer{this, alive, std::move(job)};
    attr.userData = transfer;
    emscripten_fetch(&attr, url.c_str());
  }
};

NetworkService::NetworkService(Engine& engine) : engine_(engine) {}

NetworkService::~NetworkService() = default;

void NetworkService::submit(std::unique_ptr<Job> job) {
  if (!worker_) worker_.reset(new Worker{engine_.queue(), engine_.trace(), in_flight_});
  worker_->submit(std::move(job));
}

}  // namespace engine

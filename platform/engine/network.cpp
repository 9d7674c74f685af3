#include "platform/engine/network.hpp"

#include <curl/curl.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/trace.hpp"

namespace engine {
namespace {

constexpr int kPollMilliseconds = 250;

std::once_flag g_curl_init;

std::string describe_limit(std::size_t bytes) {
  return std::to_string(bytes) + " bytes";
}

// Transfer errors carry how long the attempt took ("... after 3 ms: ..."); without it the same
// failure reads the same every run, so traces of scripted runs stay comparable.
std::string without_timings(std::string why) {
  static const std::regex timing(R"( after \d+ ms)");
  return std::regex_replace(why, timing, "");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// One transfer, from the main thread to the worker and back.

struct ClockedOutcome;

struct NetworkService::Job {
  enum class Kind { Text, Picture, Send };
  Kind kind = Kind::Text;
  std::string url;
  TransferLimits limits;
  std::shared_ptr<WebResult> text;
  std::shared_ptr<PictureResult> picture;
  // On the game's clock: where the worker leaves the outcome for the frame that is due to apply
  // it. Null when outcomes go straight to the main-thread queue.
  std::shared_ptr<ClockedOutcome> clocked;

  // Worker side.
  std::string body;
  std::size_t received = 0;
  bool over_cap = false;
  char error_buffer[CURL_ERROR_SIZE] = {};
};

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

// What a finished transfer hands to the main thread.
struct Outcome {
  bool network_error = false;
  bool http_error = false;
  bool picture_error = false;
  int response_code = 0;
  std::string body;
  std::shared_ptr<Texture> texture;
  std::string error;
};

}  // namespace

// A finished transfer's outcome, handed from the worker to the frame that is due to apply it.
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
  // Main thread: blocks until the worker has put the outcome. Every transfer ends (its timeouts
  // bound it), so the wait does too.
  Outcome take() {
    std::unique_lock lock(mutex);
    ready.wait(lock, [this] { return outcome.has_value(); });
    return std::move(*outcome);
  }
};

// Writes one outcome into the shared result on the main thread, then traces it.
static void apply(Trace* trace, int kind, const std::string& url, WebResult* text,
                  PictureResult* picture, Outcome o) {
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
                    Outcome outcome) {
  queue.post([trace, kind, url = std::move(url), text = std::move(text),
              picture = std::move(picture), o = std::move(outcome)]() mutable {
    apply(trace, kind, url, text.get(), picture.get(), std::move(o));
  });
}

// The worker: one thread driving every transfer at once through a curl multi handle.
struct NetworkService::Worker {
  Worker(MainThreadQueue& q, Trace& t, std::atomic<int>& count)
      : queue(q), trace(&t), in_flight(count) {
    std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    thread = std::thread([this] { run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    thread.join();
    for (auto& [easy, job] : active) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      stop_clocked(*job);
    }
    for (auto& job : incoming) stop_clocked(*job);
    curl_multi_cleanup(multi);
  }

  // A frame due to apply a dropped transfer must not wait for it forever.
  static void stop_clocked(Job& job) {
    if (!job.clocked) return;
    Outcome o;
    o.network_error = true;
    o.error = "the transfer was stopped";
    job.clocked->put(std::move(o));
  }

  void submit(std::unique_ptr<Job> job) {
    {
      std::lock_guard lock(mutex);
      incoming.push_back(std::move(job));
    }
    curl_multi_wakeup(multi);
  }

  static std::size_t on_body(char* data, std::size_t, std::size_t n, void* user) {
    auto* job = static_cast<Job*>(user);
    if (job->received + n > job->limits.max_body_bytes) {
      job->over_cap = true;
      return 0;  // aborts the transfer
    }
    job->received += n;
    if (job->kind != Job::Kind::Send) job->body.append(data, n);
    return n;
  }

  void add(std::unique_ptr<Job> job) {
    CURL* easy = curl_easy_init();
    if (!easy) {
      Outcome o;
      o.network_error = true;
      o.error = "the transfer couldn't be set up";
      finish(std::move(job), std::move(o));
      return;
    }
    const TransferLimits& l = job->limits;
    curl_easy_setopt(easy, CURLOPT_URL, job->url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Redirects may not leave http and https either.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(l.max_redirects));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(l.connect_seconds * 1000));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(l.total_seconds * 1000));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.max_body_bytes));
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "InternetCafe/1.0");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, job.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job->error_buffer);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      curl_easy_cleanup(easy);
      Outcome o;
      o.network_error = true;
      o.error = "the transfer couldn't be started";
      finish(std::move(job), std::move(o));
      return;
    }
    active.emplace(easy, std::move(job));
  }

  void complete(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    std::unique_ptr<Job> job = std::move(it->second);
    active.erase(it);
    long response = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);

    Outcome o;
    if (code != CURLE_OK) {
      o.network_error = true;
      if (job->over_cap || code == CURLE_FILESIZE_EXCEEDED) {
        o.error = "the answer is larger than " + describe_limit(job->limits.max_body_bytes);
      } else {
        std::string why = job->error_buffer[0] ? job->error_buffer : curl_easy_strerror(code);
        o.error = printable(without_timings(why));
      }
    } else {
      o.response_code = static_cast<int>(response);
      o.http_error = response < 200 || response > 299;
      if (o.http_error) o.error = "HTTP " + std::to_string(response);
      if (job->kind == Job::Kind::Picture && !o.http_error) {
        std::string why;
        o.texture = decode_picture(job->body, job->limits.max_width, job->limits.max_height, &why);
        if (!o.texture) {
          o.picture_error = true;
          o.error = why;
        }
      } else if (job->kind == Job::Kind::Text) {
        o.body = std::move(job->body);
      }
    }
    finish(std::move(job), std::move(o));
  }

  void finish(std::unique_ptr<Job> job, Outcome o) {
    if (job->clocked)
      job->clocked->put(std::move(o));
    else
      deliver(queue, trace, static_cast<int>(job->kind), std::move(job->url),
              std::move(job->text), std::move(job->picture), std::move(o));
    // Only after the result is queued: in_flight 0 means every result waits in the queue.
    in_flight.fetch_sub(1);
  }

  void run() {
    for (;;) {
      std::vector<std::unique_ptr<Job>> batch;
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        batch.swap(incoming);
      }
      for (auto& job : batch) add(std::move(job));
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE) complete(msg->easy_handle, msg->data.result);
      curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
  }

  MainThreadQueue& queue;
  Trace* trace;
  std::atomic<int>& in_flight;
  std::mutex mutex;
  std::vector<std::unique_ptr<Job>> incoming;  // guarded by mutex
  bool stopping = false;                       // guarded by mutex
  CURLM* multi = nullptr;
  std::map<CURL*, std::unique_ptr<Job>> active;  // worker thread only
  std::thread thread;
};

// ---------------------------------------------------------------------------------------

NetworkService::NetworkService(Engine& engine) : engine_(engine) {}

NetworkService::~NetworkService() {
  worker_.reset();
}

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
  if (game_clock_) {
    // The frame that is due applies the outcome, waiting for the worker if it is still busy.
    job->clocked = std::make_shared<ClockedOutcome>();
    engine_.queue().post_after(*game_clock_, [trace = &engine_.trace(), kind, url = job->url,
                                              text = job->text, picture = job->picture,
                                              clocked = job->clocked] {
      apply(trace, kind, url, text.get(), picture.get(), clocked->take());
    });
  }
  in_flight_.fetch_add(1);
  if (!worker_) worker_ = std::make_unique<Worker>(engine_.queue(), engine_.trace(), in_flight_);
  worker_->submit(std::move(job));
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

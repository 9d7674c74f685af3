// The desktop's transport: one worker thread driving every transfer at once through a libcurl
// multi handle.
#include <curl/curl.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/net/network_transfer.hpp"

namespace engine {
namespace {

// Upper bound on one sleep in run(). Socket activity, libcurl's own timers and curl_multi_wakeup
// all end the sleep sooner.
constexpr int kPollMilliseconds = 250;

std::once_flag g_curl_init;

}  // namespace

// Job declares its buffer with a literal size, so the shared header needs no curl header; libcurl
// may write up to CURL_ERROR_SIZE bytes into it.
static_assert(sizeof(NetworkService::Job::error_buffer) >= CURL_ERROR_SIZE);

// The worker: one thread driving every transfer at once through a curl multi handle.
struct NetworkService::Worker {
  Worker(MainThreadQueue& q, Trace& t, std::atomic<int>& count)
      : queue(q), trace(&t), in_flight(count) {
    std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    // Started last, because run() uses multi straight away.
    thread = std::thread([this] { run(); });
  }

  // Stops the thread before touching its transfers: the wakeup cuts a sleeping poll short, and
  // after the join nothing else uses active. Dropped jobs get a stopped outcome, so a frame
  // waiting on the game's clock is released. The easy handles must leave multi before it is
  // cleaned up.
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

  void submit(std::unique_ptr<Job> job) {
    {
      std::lock_guard lock(mutex);
      incoming.push_back(std::move(job));
    }
    // A wakeup sent while the worker isn't polling makes its next poll return at once, so a job
    // queued just before the poll isn't left waiting.
    curl_multi_wakeup(multi);
  }

  // libcurl passes 1 as the unnamed size, so n is the byte count. With a cap of 1000 and 900
  // received, a chunk of 100 fits exactly, while one of 200 makes 1100 and is refused whole.
  static std::size_t on_body(char* data, std::size_t, std::size_t n, void* user) {
    auto* job = static_cast<Job*>(user);
    if (job->received + n > job->limits.max_body_bytes) {
      job->over_cap = true;
      return 0;  // aborts the transfer
    }
    job->received += n;
    // A Send's answer counts towards the cap, but its bytes are dropped.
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
    // libcurl reads 0 as no time limit, while ClockedOutcome::take() relies on every transfer
    // ending.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(l.total_seconds * 1000));
    // Refuses an answer whose announced size is too large; on_body counts the bytes that actually
    // arrive.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.max_body_bytes));
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "InternetCafe/1.0");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::on_body);
    // The raw pointer stays valid when the unique_ptr moves into active, since the Job itself
    // doesn't move.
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
    // Must come before the cleanup, which frees the handle holding the response code.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);

    Outcome o;
    if (code != CURLE_OK) {
      o.network_error = true;
      // An abort from on_body reaches here as a general write error; over_cap is what tells the
      // real reason.
      if (job->over_cap || code == CURLE_FILESIZE_EXCEEDED) {
        o.error = "the answer is larger than " + describe_limit(job->limits.max_body_bytes);
      } else {
        std::string why = job->error_buffer[0] ? job->error_buffer : curl_easy_strerror(code);
        o.error = printable(without_timings(why));
      }
    } else {
      o.response_code = static_cast<int>(response);
      // Only 200 to 299 succeeds: a 404 gives "HTTP 404" with network_error false, and a Text job
      // still hands over its body.
      o.http_error = response < 200 || response > 299;
      if (o.http_error) o.error = "HTTP " + std::to_string(response);
      if (job->kind == Job::Kind::Picture && !o.http_error) {
        std::string why;
        o.texture = decode_kept_picture(job->body, job->limits, job->budget.get(), &why);
        // The downloaded bytes are let go at once: only the kept picture travels on.
        std::string().swap(job->body);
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
    finish_transfer(queue, *trace, in_flight, std::move(job), std::move(o));
  }

  void run() {
    for (;;) {
      std::vector<std::unique_ptr<Job>> batch;
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        // Taking the whole list at once keeps the lock short, so submit() never waits for curl
        // work.
        batch.swap(incoming);
      }
      for (auto& job : batch) add(std::move(job));
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      // One perform can finish several transfers, so the queue is drained before sleeping.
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

NetworkService::NetworkService(Engine& engine) : engine_(engine) {}

NetworkService::~NetworkService() {
  // Joins the worker while in_flight_, which it holds by reference, still exists.
  worker_.reset();
}

void NetworkService::submit(std::unique_ptr<Job> job) {
  // The thread starts with the first transfer. No lock guards worker_, so calls must not overlap.
  if (!worker_) worker_ = std::make_unique<Worker>(engine_.queue(), engine_.trace(), in_flight_);
  worker_->submit(std::move(job));
}

}  // namespace engine

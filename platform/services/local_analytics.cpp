#include "platform/services/local_analytics.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>

#include "platform/engine/engine.hpp"
#include "platform/engine/trace.hpp"

namespace services {
namespace {

std::string new_session_id() {
  // Not the game's seeded generator: a session id must not shift the game's random choices.
  static std::mt19937_64 gen{
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())};
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(gen()),
                static_cast<unsigned long long>(gen()));
  return text;
}

std::string utc_timestamp() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(ms % 1000));
  return std::string(date) + millis;
}

}  // namespace

LocalAnalytics& LocalAnalytics::instance() {
  static LocalAnalytics local;
  return local;
}

LocalAnalytics::~LocalAnalytics() {
  stop_writer();
}

void LocalAnalytics::open(const std::filesystem::path& data_folder) {
  LocalAnalytics& self = instance();
  self.stop_writer();
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);
  {
    std::lock_guard lock(self.mutex_);
    self.stopping_ = false;
    self.failed_ = false;
  }
  self.session_.clear();
  self.writer_ =
      std::thread([&self, file = data_folder / "analytics.jsonl"] { self.writer_loop(file); });
}

bool LocalAnalytics::close() {
  return instance().stop_writer();
}

bool LocalAnalytics::flush() {
  return instance().wait_written();
}

bool LocalAnalytics::is_open() {
  return instance().writer_.joinable();
}

std::string LocalAnalytics::session_id() {
  LocalAnalytics& self = instance();
  if (self.session_.empty()) self.session_ = new_session_id();
  return self.session_;
}

bool LocalAnalytics::stop_writer() {
  if (!writer_.joinable()) return !failed_;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
  std::lock_guard lock(mutex_);
  return !failed_;
}

bool LocalAnalytics::wait_written() {
  std::unique_lock lock(mutex_);
  if (!writer_.joinable()) return !failed_;
  std::uint64_t target = queued_;
  written_.wait(lock, [&] { return done_ >= target; });
  return !failed_;
}

void LocalAnalytics::writer_loop(std::filesystem::path file) {
  std::ofstream out;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    std::deque<nlohmann::json> batch;
    batch.swap(queue_);
    bool stop = stopping_;
    lock.unlock();
    bool ok = true;
    if (!batch.empty()) {
      if (!out.is_open()) out.open(file, std::ios::app);
      // Texts come from the game as they are; invalid UTF-8 is replaced rather than thrown on.
      for (auto& event : batch)
        out << event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
      out.flush();
      ok = out.good();
      if (!ok) {
        // A failed stream stays failed: reopen for the next batch rather than losing the rest.
        out.close();
        out.clear();
      }
    }
    lock.lock();
    if (!ok) failed_ = true;
    done_ += batch.size();
    written_.notify_all();
    if (stop && queue_.empty()) break;
  }
}

void LocalAnalytics::record(nlohmann::json event) {
  if (auto* e = engine::Engine::current_or_null()) e->trace().emit("analytics", event);
  if (!writer_.joinable()) return;
  nlohmann::json line = {{"session", session_id()}, {"ts", utc_timestamp()}};
  line.update(event);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(line));
    ++queued_;
  }
  wake_.notify_one();
}

void LocalAnalytics::initialize() {
  record({{"type", "init"}});
}

void LocalAnalytics::design_event(std::string_view event_id) {
  record({{"type", "design"}, {"id", std::string(event_id)}});
}

void LocalAnalytics::progression_event(ProgressionStatus status, std::string_view progression1,
                                       std::string_view progression2, int score) {
  record({{"type", "progression"},
          {"status", to_string(status)},
          {"p1", std::string(progression1)},
          {"p2", std::string(progression2)},
          {"score", score}});
}

void LocalAnalytics::ad_event(AnalyticsAdAction action, AnalyticsAdType type,
                              std::string_view sdk_name, std::string_view placement) {
  record({{"type", "ad"},
          {"action", to_string(action)},
          {"ad_type", to_string(type)},
          {"sdk", std::string(sdk_name)},
          {"placement", std::string(placement)}});
}

void LocalAnalytics::end_session() {
  record({{"type", "end_session"}});
  // The next event belongs to a new session.
  session_.clear();
}

}  // namespace services

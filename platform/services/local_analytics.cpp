#include "platform/services/local_analytics.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/regular_files.hpp"
#include "platform/engine/core/trace.hpp"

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

// The analytics file, opened without waiting on anything: a FIFO with no reader, a device or a
// folder in its place is refused instead of blocking the writer (and with it quit).
class AnalyticsFile {
 public:
  explicit AnalyticsFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~AnalyticsFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  AnalyticsFile(const AnalyticsFile&) = delete;
  AnalyticsFile& operator=(const AnalyticsFile&) = delete;

  // Appends the lines (each ending in a newline) whole: a write the disk refuses half-way is
  // cut back, so no torn line is left for the next event to be glued onto. Returns why not.
  std::optional<std::string> append(const std::string& lines) {
    if (fd_ < 0) {
      if (auto problem = open()) return problem;
    }
    const off_t before = ::lseek(fd_, 0, SEEK_END);
    std::size_t done = 0;
    while (done < lines.size()) {
      const ssize_t n = ::write(fd_, lines.data() + done, lines.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      const std::string why = n < 0 ? std::strerror(errno) : "nothing was written";
      if (before >= 0 && ::ftruncate(fd_, before) != 0) {
        // Could not cut it back: the next open finds the torn line and drops it.
      }
      // Opened afresh for the next batch (the disk may have room again by then).
      ::close(fd_);
      fd_ = -1;
      return why;
    }
    return std::nullopt;
  }

 private:
  std::optional<std::string> open() {
    // Read access lets a torn last line be found; a file that only allows writing is appended to
    // as it is. A link in the file's place is not followed: the game never writes outside its
    // folder.
    std::string problem;
    fd_ = engine::open_regular_file(path_, O_RDWR | O_APPEND | O_CREAT, 0644, problem);
    if (fd_ < 0 && errno == EACCES)
      fd_ = engine::open_regular_file(path_, O_WRONLY | O_APPEND | O_CREAT, 0644, problem);
    if (fd_ < 0) return "it " + problem;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      ::close(fd_);
      fd_ = -1;
      return std::string(std::strerror(errno));
    }
    drop_torn_line(st.st_size);
    return std::nullopt;
  }

  // A line cut short by an earlier run (a full disk, a kill mid-write) is removed, so the file
  // holds whole lines only.
  void drop_torn_line(off_t size) {
    if (size <= 0) return;
    char last = '\n';
    if (::pread(fd_, &last, 1, size - 1) != 1 || last == '\n') return;
    off_t end = size;
    char chunk[4096];
    while (end > 0) {
      const off_t start = std::max<off_t>(0, end - static_cast<off_t>(sizeof chunk));
      const ssize_t n = ::pread(fd_, chunk, static_cast<std::size_t>(end - start), start);
      if (n <= 0) return;
      for (ssize_t i = n - 1; i >= 0; --i) {
        if (chunk[i] == '\n') {
          if (::ftruncate(fd_, start + i + 1) != 0) return;
          return;
        }
      }
      end = start;
    }
    if (::ftruncate(fd_, 0) != 0) return;
  }

  std::filesystem::path path_;
  int fd_ = -1;
};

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

void LocalAnalytics::writer_loop(std::filesystem::path path) {
  AnalyticsFile file(path);
  bool reported = false;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    std::deque<nlohmann::json> batch;
    batch.swap(queue_);
    bool stop = stopping_;
    lock.unlock();
    std::optional<std::string> problem;
    if (!batch.empty()) {
      std::string lines;
      // Texts come from the game as they are; invalid UTF-8 is replaced rather than thrown on.
      for (auto& event : batch) {
        lines += event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        lines += '\n';
      }
      problem = file.append(lines);
      // Said once a run: the game goes on without its analytics file, not ten times a second.
      if (problem && !reported) {
        reported = true;
        engine::Log::error("Analytics file " + path.string() + " cannot be written (" + *problem +
                           "); events of this run may be lost");
      }
    }
    lock.lock();
    if (problem) failed_ = true;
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

#include "platform/engine/persistence/prefs.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/regular_files.hpp"
#include "platform/engine/core/replay_recorder.hpp"

namespace engine {
namespace {

using namespace std::chrono_literals;

constexpr auto kCommitInterval = 100ms;
// Long enough to ride out a checkpoint or another copy of the game writing; short enough that
// a store held locked elsewhere does not stall quitting for long.
constexpr int kBusyTimeoutMs = 500;

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepared() const { return rc_ == SQLITE_OK; }
  int rc() const { return rc_; }
  // SQLITE_ROW while there are rows, SQLITE_DONE at the end, an error code otherwise.
  int step() { return rc_ = sqlite3_step(stmt_); }
  std::string_view text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? std::string_view(data, sqlite3_column_bytes(stmt_, column)) : std::string_view();
  }
  sqlite3_int64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  int type(int column) const { return sqlite3_column_type(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Why a database could not be used, and whether the file itself is to blame.
struct Problem {
  // Only a file SQLite calls malformed or not a database, or one holding things that are not
  // ours, is to blame. Everything else (permissions, I/O, locks, a full disk) passes or is the
  // machine's fault: moving a healthy file aside for those would hide the player's progress.
  bool file_is_bad = false;
  std::string reason;
};

bool blames_the_file(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Conditions a later commit may get past, so a store that loaded fine keeps its writer.
bool passes(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
      return true;
    default:
      return false;
  }
}

Problem sqlite_problem(sqlite3* db, int rc, std::string_view doing) {
  Problem problem;
  problem.file_is_bad = blames_the_file(rc);
  problem.reason = std::string(doing) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return problem;
}

std::optional<Problem> run(sqlite3* db, const char* sql, std::string_view doing) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return std::nullopt;
  Problem problem = sqlite_problem(db, rc, doing);
  if (message) {
    problem.reason = std::string(doing) + ": " + message;
    sqlite3_free(message);
  }
  return problem;
}

Problem bad_file(std::string reason) {
  return Problem{true, std::move(reason)};
}

// A store holds the prefs table and nothing else. Anything more (a trigger would run on every
// save, a view or table is someone else's data) makes it a foreign file.
std::optional<Problem> check_schema(sqlite3* db, bool may_create = true) {
  {
    Statement extra(db,
                    "SELECT type, name FROM sqlite_master WHERE NOT (type = 'table' AND name = "
                    "'prefs') ORDER BY type, name LIMIT 1");
    if (!extra.prepared()) return sqlite_problem(db, extra.rc(), "reading the schema");
    const int rc = extra.step();
    if (rc == SQLITE_ROW) {
      return bad_file("it holds a " + std::string(extra.text(0)) + " \"" +
                      std::string(extra.text(1)) + "\" that is not part of a preference store");
    }
    if (rc != SQLITE_DONE) return sqlite_problem(db, rc, "reading the schema");
  }
  Statement find(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
  if (!find.prepared() || find.step() != SQLITE_ROW) {
    return sqlite_problem(db, find.rc(), "reading the schema");
  }
  if (find.integer(0) == 0) {
    // An empty database (a new file): nothing else is in it, as checked above.
    if (!may_create) return std::nullopt;
    return run(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID",
               "creating the prefs table");
  }
  // table_xinfo also lists hidden and generated columns, which table_info leaves out.
  Statement columns(db, "PRAGMA table_xinfo(prefs)");
  if (!columns.prepared()) return sqlite_problem(db, columns.rc(), "reading the schema");
  int seen = 0;
  bool key_ok = false;
  bool value_ok = false;
  int rc;
  // Columns: cid, name, type, notnull, dflt_value, pk, hidden.
  while ((rc = columns.step()) == SQLITE_ROW) {
    ++seen;
    const auto name = columns.text(1);
    const auto type = columns.text(2);
    const bool plain = columns.integer(6) == 0;
    if (name == "key" && type == "TEXT" && columns.integer(5) == 1 && plain) key_ok = true;
    if (name == "value" && type == "INTEGER" && columns.integer(3) == 1 && plain) value_ok = true;
  }
  if (rc != SQLITE_DONE) return sqlite_problem(db, rc, "reading the schema");
  if (seen != 2 || !key_ok || !value_ok) return bad_file("its prefs table has the wrong columns");
  return std::nullopt;
}

template <typename Values>
std::optional<Problem> load(sqlite3* db, const std::filesystem::path& file, Values& values) {
  Statement rows(db, "SELECT key, value FROM prefs");
  if (!rows.prepared()) return sqlite_problem(db, rows.rc(), "reading the values");
  int rc;
  while ((rc = rows.step()) == SQLITE_ROW) {
    const auto key = rows.text(0);
    const auto value = rows.integer(1);
    if (rows.type(1) != SQLITE_INTEGER || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
      // One odd row (written by hand, say) is no reason to give up the player's other values;
      // the key reads as missing until the game writes it again.
      Log::warning("Preference store " + file.string() + ": ignoring key \"" + std::string(key) +
                   "\", its value is not a 32-bit integer");
      continue;
    }
    values.insert_or_assign(std::string(key), static_cast<int>(value));
  }
  if (rc != SQLITE_DONE) return sqlite_problem(db, rc, "reading the values");
  return std::nullopt;
}

std::filesystem::path with_suffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path result = file;
  result += suffix;
  return result;
}

// Settings that keep a hostile file from running anything of its own while it is read. Triggers
// and views are refused by check_schema; switching them off here as well made SQLite grow its
// heap with every commit.
void harden(sqlite3* db) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

std::optional<Problem> integrity_check(sqlite3* db) {
  Statement check(db, "PRAGMA quick_check");
  if (!check.prepared()) return sqlite_problem(db, check.rc(), "checking");
  if (check.step() != SQLITE_ROW) return sqlite_problem(db, check.rc(), "checking");
  if (check.text(0) != "ok") {
    return bad_file("it failed its integrity check (" + std::string(check.text(0)) + ")");
  }
  return std::nullopt;
}

// What opening for saving found: a problem, and whether the values were read before it.
struct OpenResult {
  std::optional<Problem> problem;
  bool loaded = false;
};

// Opens and checks the database for saving; on success the connection and its values are
// handed out. A connection whose values loaded but whose first write lock failed for a passing
// reason (another tool holding it, a full disk) is handed out too: its writer retries.
template <typename Values>
OpenResult open_checked(const std::filesystem::path& file, sqlite3*& db_out, Values& values_out) {
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](Problem problem) {
    sqlite3_close_v2(db);
    return OpenResult{std::move(problem), false};
  };
  if (rc != SQLITE_OK) return fail(sqlite_problem(db, rc, "opening"));
  harden(db);
  // SQLite quietly falls back to reading when the file may not be written.
  if (sqlite3_db_readonly(db, "main") == 1) return fail(Problem{false, "the file is read-only"});

  {
    Statement mode(db, "PRAGMA journal_mode=WAL");
    if (!mode.prepared()) return fail(sqlite_problem(db, mode.rc(), "opening"));
    if (mode.step() != SQLITE_ROW) return fail(sqlite_problem(db, mode.rc(), "opening"));
    if (mode.text(0) != "wal") {
      return fail(Problem{false, "the file system does not allow write-ahead logging"});
    }
  }
  // Every commit reaches the disk before the writer reports it saved.
  if (auto problem = run(db, "PRAGMA synchronous=FULL", "opening")) return fail(*problem);
  if (auto problem = integrity_check(db)) return fail(*problem);
  if (auto problem = check_schema(db)) return fail(*problem);
  Values values;
  if (auto problem = load(db, file, values)) return fail(*problem);
  // Taking the write lock once shows that the folder lets us write the log beside the file.
  char* message = nullptr;
  const int write_rc = sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, &message);
  sqlite3_free(message);
  if (write_rc != SQLITE_OK && !passes(write_rc)) {
    OpenResult result{sqlite_problem(db, write_rc, "taking the write lock"), true};
    result.problem->file_is_bad = false;
    sqlite3_close_v2(db);
    values_out = std::move(values);
    return result;
  }
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  db_out = db;
  values_out = std::move(values);
  return OpenResult{std::nullopt, true};
}

// Reads the values of a store that cannot be opened for saving, without writing anything
// beside it. A store in write-ahead mode needs its index file, which a read-only folder
// cannot hold; then the file and its log are read from a private copy.
template <typename Values>
std::optional<Problem> read_snapshot(const std::filesystem::path& file, Values& values_out) {
  auto read_from = [&](const std::filesystem::path& from, int flags) -> std::optional<Problem> {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(from.c_str(), &db, flags, nullptr);
    std::optional<Problem> problem;
    if (rc != SQLITE_OK) {
      problem = sqlite_problem(db, rc, "opening");
    } else {
      harden(db);
      Values values;
      problem = check_schema(db, /*may_create=*/false);
      if (!problem) problem = load(db, file, values);
      if (!problem) values_out = std::move(values);
    }
    sqlite3_close_v2(db);
    return problem;
  };
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return Problem{false, "there is no saved store"};
  if (auto why = unusable_file_problem(file)) return Problem{false, "it " + *why};
  auto problem = read_from(file, SQLITE_OPEN_READONLY);
  if (!problem || problem->file_is_bad) return problem;

  std::string pattern = (std::filesystem::temp_directory_path(ec) / "prefs-read-XXXXXX").string();
  if (ec || !mkdtemp(pattern.data())) return problem;
  const std::filesystem::path copy_folder = pattern;
  const auto copy = copy_folder / "prefs.db";
  std::filesystem::copy_file(file, copy, ec);
  const auto log = with_suffix(file, "-wal");
  if (!ec && std::filesystem::exists(log, ec)) {
    std::filesystem::copy_file(log, with_suffix(copy, "-wal"), ec);
  }
  if (!ec) {
    problem = read_from(copy, SQLITE_OPEN_READWRITE);
  } else {
    problem = Problem{false, "reading the file: " + ec.message()};
  }
  std::filesystem::remove_all(copy_folder, ec);
  return problem;
}

// Renames the database and its -wal/-shm companions out of the way, keeping them together so
// the copy can still be opened for a look. Returns the new name, or nothing when it failed.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  const std::string base = file.string() + ".corrupt-" + std::to_string(seconds);
  std::filesystem::path target = base;
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(target, ec) ||
                  std::filesystem::exists(with_suffix(target, "-wal"), ec);
       ++n) {
    target = base + "-" + std::to_string(n);
  }
  if (std::filesystem::exists(file, ec)) {
    std::filesystem::rename(file, target, ec);
    if (ec) return std::nullopt;
  }
  for (const char* companion : {"-wal", "-shm"}) {
    const auto from = with_suffix(file, companion);
    if (std::filesystem::exists(from, ec)) {
      std::filesystem::rename(from, with_suffix(target, companion), ec);
      // A stale log left beside a fresh database would be replayed into it.
      if (ec) std::filesystem::remove(from, ec);
    }
  }
  return target;
}

}  // namespace

std::filesystem::path default_data_folder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are to be ignored, as the desktop conventions say.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / "internet-cafe";
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // Started without a login environment (a service, a bare container): ask the user database.
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  const std::filesystem::path base = home && *home ? home : ".";
  return base / ".local" / "share" / "internet-cafe";
}

PreferenceStore::PreferenceStore(std::filesystem::path folder)
    : path_(std::move(folder) / "prefs.db") {
  if (open_database()) writer_ = std::thread(&PreferenceStore::writer_loop, this);
}

PreferenceStore::~PreferenceStore() {
  if (writer_.joinable()) {
    flush();
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    writer_wake_.notify_one();
    writer_.join();
  }
  sqlite3_finalize(upsert_);
  sqlite3_close_v2(db_);
  // Released only once the last write is on disk, so a copy started next finds it all.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool PreferenceStore::take_folder_lock() {
  const auto lock_file = path_.parent_path() / "prefs.lock";
  lock_fd_ =
      ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (lock_fd_ < 0) {
    const std::string why = std::strerror(errno);
    load_without_saving("its lock file " + lock_file.string() + " cannot be opened (" + why + ")");
    return false;
  }
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(lock_fd_);
    lock_fd_ = -1;
    if (error == EWOULDBLOCK) {
      folder_in_use_ = true;
      load_without_saving("the folder is in use by another copy of the game");
    } else {
      load_without_saving("its lock file " + lock_file.string() + " cannot be locked (" +
                          std::strerror(error) + ")");
    }
    return false;
  }
  return true;
}

void PreferenceStore::load_without_saving(const std::string& why) {
  const std::string name = path_.string();
  Values values;
  const auto problem = read_snapshot(path_, values);
  std::string loaded;
  if (!problem) {
    loaded = "loaded " + std::to_string(values.size()) + " saved values";
  } else {
    loaded = "could not read it either (" + problem->reason + ")";
  }
  values_ = std::move(values);
  Log::error("Preference store " + name + " cannot be saved: " + why + "; " + loaded +
             "; the file is left as it is and settings and progress of this run will not be "
             "saved");
}

bool PreferenceStore::open_database() {
  const std::string name = path_.string();
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  if (ec) {
    Log::error("Preference store " + name + ": cannot create its folder (" + ec.message() +
               "); settings and progress of this run will not be saved");
    return false;
  }
  if (!take_folder_lock()) return false;
  // SQLite's own open would wait for ever on a FIFO and would write through a link: anything in
  // the store's place that is not a regular file is left as it is, and the run goes on with its
  // values in memory.
  if (auto why = unusable_file_problem(path_)) {
    Log::error("Preference store " + name + " " + *why +
               "; the file is left as it is and settings and progress of this run are kept in "
               "memory only");
    return false;
  }
  auto opened = open_checked(path_, db_, values_);
  if (opened.problem && opened.problem->file_is_bad) {
    const auto moved = move_aside(path_);
    if (!moved) {
      Log::error("Preference store " + name + " is unusable (" + opened.problem->reason +
                 ") and could not be moved aside; settings and progress of this run will not "
                 "be saved");
      return false;
    }
    Log::error("Preference store " + name + " is unusable (" + opened.problem->reason +
               "); moved it to " + moved->string() + " and started a fresh store");
    opened = open_checked(path_, db_, values_);
  }
  if (opened.problem) {
    if (opened.loaded) {
      Log::error("Preference store " + name + " cannot be saved: " + opened.problem->reason +
                 "; loaded " + std::to_string(values_.size()) +
                 " saved values; the file is left as it is and settings and progress of this "
                 "run will not be saved");
    } else {
      load_without_saving(opened.problem->reason);
    }
    return false;
  }
  const int rc = sqlite3_prepare_v3(db_,
                                    "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                    -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  if (rc != SQLITE_OK) {
    Log::error("Preference store " + name + " could not be opened (" + sqlite3_errmsg(db_) +
               "); settings and progress of this run will not be saved");
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

int PreferenceStore::get_int(std::string_view key, int fallback) const {
  const auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool PreferenceStore::has_key(std::string_view key) const {
  return values_.contains(key);
}

void PreferenceStore::set_int(std::string_view key, int value) {
  // A frontend's own write (a control hint it taught, a setting of the window) is outside input
  // to the run; the game's writes happen in its steps and play back by themselves.
  if (Engine* e = Engine::current_or_null(); e && &e->prefs() == this) {
    ReplayNote note;
    if (note)
      note->service(replay::Service::Preference,
                    nlohmann::json{{"key", key}, {"value", value}}.dump());
  }
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), value).first;
  } else if (it->second == value) {
    // Already saved or already pending with this value.
    return;
  } else {
    it->second = value;
  }
  if (!writer_.joinable()) {
    ++write_count_;
    return;
  }
  bool wake;
  {
    std::lock_guard lock(mutex_);
    // Only the first write of a batch wakes the writer; it then collects for a while.
    wake = pending_.empty();
    pending_.insert_or_assign(&it->first, value);
    ++write_count_;
  }
  if (wake) writer_wake_.notify_one();
}

std::uint64_t PreferenceStore::committed_writes() const {
  std::lock_guard lock(mutex_);
  return committed_count_;
}

bool PreferenceStore::flush() {
  if (!writer_.joinable()) return committed_count_ >= write_count_;
  std::unique_lock lock(mutex_);
  const auto target = write_count_;
  if (committed_count_ >= target) return true;
  const auto request = ++flush_requests_;
  writer_wake_.notify_one();
  flushed_.wait(lock, [&] {
    return committed_count_ >= target || failed_request_ >= request || writer_done_;
  });
  return committed_count_ >= target;
}

bool PreferenceStore::commit(const Pending& batch, std::string& error) {
  auto fail = [&] {
    error = sqlite3_errmsg(db_);
    sqlite3_reset(upsert_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
  for (const auto& [key, value] : batch) {
    // The key text lives in the store's own map, which outlives the statement's use of it.
    sqlite3_bind_text(upsert_, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, value);
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    if (rc != SQLITE_DONE) return fail();
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
  return true;
}

void PreferenceStore::writer_loop() {
  const std::string name = path_.string();
  int failures = 0;
  std::string last_error;
  // When the oldest pending write was made, or a moment before: it is committed one interval
  // later at the latest (plus the time a commit takes).
  std::optional<std::chrono::steady_clock::time_point> oldest_write;
  std::unique_lock lock(mutex_);
  for (;;) {
    writer_wake_.wait(
        lock, [&] { return stopping_ || !pending_.empty() || flush_requests_ > flush_answered_; });
    if (pending_.empty()) {
      // A flush that found its writes already in flight: the commit under way answers it.
      flush_answered_ = flush_requests_;
      if (stopping_) break;
      continue;
    }
    // The first write after a quiet spell woke us, so it was made just now.
    if (!oldest_write) oldest_write = std::chrono::steady_clock::now();
    // Collect the writes of a burst into one transaction, unless someone is waiting.
    writer_wake_.wait_until(lock, *oldest_write + kCommitInterval,
                            [&] { return stopping_ || flush_requests_ > flush_answered_; });
    Pending batch;
    batch.swap(pending_);
    // Writes from here on wait no longer than one interval from now, even those that arrive
    // while this commit runs and wake nobody.
    oldest_write = std::chrono::steady_clock::now();
    const auto batch_count = write_count_;
    const auto answering = flush_requests_;
    flush_answered_ = answering;
    lock.unlock();

    std::string error;
    const bool ok = commit(batch, error);
    std::string message;
    if (ok && failures > 0) {
      message = "Preference store " + name + ": saved again after " + std::to_string(failures) +
                " failed attempts";
    } else if (!ok) {
      ++failures;
      // A lasting fault (a full disk) is retried every interval; say so when it starts, when
      // it changes and now and then, not ten times a second.
      if (failures == 1 || error != last_error || failures % 100 == 0) {
        message = "Preference store " + name + ": could not save " + std::to_string(batch.size()) +
                  " values (" + error + "); attempt " + std::to_string(failures) + ", retrying";
      }
      last_error = error;
    }
    if (!message.empty()) {
      if (ok) {
        Log::info(message);
      } else {
        Log::error(message);
      }
    }
    if (ok) failures = 0;

    lock.lock();
    if (ok) {
      committed_count_ = batch_count;
    } else {
      // Writes made since the batch was taken are newer and win.
      for (const auto& [key, value] : batch) pending_.try_emplace(key, value);
      failed_request_ = answering;
    }
    if (pending_.empty()) oldest_write.reset();
    flushed_.notify_all();
    if (stopping_ && !ok) {
      const auto lost = pending_.size();
      lock.unlock();
      Log::error("Preference store " + name + ": " + std::to_string(lost) +
                 " values could not be saved before closing");
      lock.lock();
      break;
    }
  }
  writer_done_ = true;
  flushed_.notify_all();
}

}  // namespace engine

#pragma once
// The player's saved settings and progress: text keys to 32-bit signed integers.
//
// Reads and writes are answered from memory on the main thread. A background writer saves
// the writes into an SQLite database (WAL mode) in one transaction at least every 100 ms while
// writes are pending, so a killed game loses at most the last moments and never the file.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Where the game keeps its saved data: $XDG_DATA_HOME/internet-cafe, else
// $HOME/.local/share/internet-cafe.
std::filesystem::path default_data_folder();

class PreferenceStore {
 public:
  // Opens or creates folder/prefs.db, holding folder/prefs.lock for the store's lifetime so
  // only one copy of the game saves into a folder.
  //
  // Only a file that SQLite finds malformed or that is no database of ours (foreign tables,
  // triggers, views) is renamed to prefs.db.corrupt-<unix-seconds> (with its -wal and -shm
  // files) and replaced by a fresh store. Any other trouble (permissions, a read-only folder,
  // I/O errors, another copy holding the folder) leaves the file untouched: the store loads
  // what it can read and works in memory only, saying so in the log. A commit that fails
  // after a good start (a full disk, a lock held by another tool) is retried.
  explicit PreferenceStore(std::filesystem::path folder);
  // A store that keeps its values in memory only and touches no file: saving() is false.
  struct MemoryOnly {};
  explicit PreferenceStore(MemoryOnly) {}
  // Saves every write made so far, then stops the writer.
  ~PreferenceStore();

  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Main thread only.
  int get_int(std::string_view key) const { return get_int(key, 0); }
  int get_int(std::string_view key, int fallback) const;
  void set_int(std::string_view key, int value);
  bool has_key(std::string_view key) const;
  // Every key and its value, in no particular order (a replay keeps the store it started from).
  void for_each(const std::function<void(std::string_view key, int value)>& fn) const {
    for (const auto& [key, value] : values_) fn(key, value);
  }

  // Blocks until every write made so far is committed. Returns false when the commit failed
  // (the writes stay pending and the writer keeps retrying) or when the store is memory-only.
  bool flush();

  std::filesystem::path path() const { return path_; }  // empty in memory
  // False when this run's writes stay in memory (see the constructor).
  bool saving() const { return writer_.joinable(); }
  // True when another copy of the game holds the folder's lock.
  bool folder_in_use() const { return folder_in_use_; }
  // Writes known to be on disk so far (any thread). A page that keeps its files in the
  // browser's storage copies them there each time this grows.
  std::uint64_t committed_writes() const;
  // Writes recorded so far (main thread): all of them are on disk once committed_writes()
  // reaches this count.
  std::uint64_t writes_made() const { return write_count_; }

 private:
  struct KeyHash {
    using is_transparent = void;
    // Deliberately not noexcept: the standard library then keeps each key's hash in its node,
    // so a lookup does not rehash the other keys of a bucket.
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Values = std::unordered_map<std::string, int, KeyHash, std::equal_to<>>;
  // Pending writes point at the key held by values_: its nodes never move and no key is ever
  // erased, so recording a write allocates no string.
  using Pending = std::unordered_map<const std::string*, int>;

  bool open_database();
  bool take_folder_lock();
  void load_without_saving(const std::string& why);
  bool commit(const Pending& batch, std::string& error);
  void writer_loop();

  std::filesystem::path path_;
  Values values_;  // main thread only

  int lock_fd_ = -1;
  bool folder_in_use_ = false;
  sqlite3* db_ = nullptr;  // used by the writer thread once it runs
  sqlite3_stmt* upsert_ = nullptr;

  mutable std::mutex mutex_;
  std::condition_variable writer_wake_;
  std::condition_variable flushed_;
  Pending pending_;
  std::uint64_t write_count_ = 0;      // writes recorded so far
  std::uint64_t committed_count_ = 0;  // writes known to be on disk
  std::uint64_t flush_requests_ = 0;   // flush() calls so far
  std::uint64_t flush_answered_ = 0;   // flush requests the writer has taken up
  std::uint64_t failed_request_ = 0;   // newest flush request whose commit failed
  bool stopping_ = false;
  bool writer_done_ = false;
  std::thread writer_;
};

}  // namespace engine

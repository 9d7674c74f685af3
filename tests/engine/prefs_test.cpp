/*
 * Exercises PreferenceStore mostly against a real SQLite file in a private temporary folder. Tests
 * write through a store, then check the result by opening a second store, by reading the database
 * with a separate SQLite connection, or by damaging the file between two stores. LogCapture swaps
 * the engine's log sink for the length of a test, so failures can be checked by their error lines
 * as well as by values. Stores sit in inner blocks where a test needs one closed before the file
 * is touched or reopened. The last fixture checks the default data folder by changing environment
 * variables and putting them back.
 */
#include "platform/engine/persistence/prefs.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Keeps the log lines of one test, from any thread.
class LogCapture {
 public:
  LogCapture() {
    // The lambda holds this object's address, so the capture must stay alive and in place until
    // the destructor puts the earlier sink back.
    previous_ = Log::set_sink([this](LogLevel level, std::string_view text) {
      // The store saves from a thread of its own, so a line can arrive while the test thread is
      // reading the list.
      std::lock_guard lock(mutex_);
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() { Log::set_sink(std::move(previous_)); }

  // Returns a copy made under the lock, so the caller can walk it while new lines still arrive.
  // Lines below or beside Error are dropped, which lets tests demand an exact number of errors
  // whatever else is logged.
  std::vector<std::string> errors() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    for (const auto& [level, text] : lines_) {
      if (level == LogLevel::Error) result.push_back(text);
    }
    return result;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
  Log::Sink previous_;
};

// The log capture is a member, so it is in place before SetUp and outlasts TearDown. Stores local
// to a test body are destroyed before either ends, and what they log while closing is still
// caught.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
    // mkdtemp writes the unique name over the six X characters in place, which is why it needs the
    // string's own writable buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // The data folder is only named here, not created, so a store opened on it has to make the
    // folder itself.
    folder_ = root_ / "data";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Finds the files a store set aside by their name prefix. A folder that does not exist yet gives
  // an empty list, since iterating over it would throw.
  std::vector<fs::path> moved_aside() const {
    std::vector<fs::path> result;
    if (!fs::exists(folder_)) return result;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().filename().string().starts_with("prefs.db.corrupt-")) {
        result.push_back(entry.path());
      }
    }
    return result;
  }

  // Reads a value straight from the file, as a later run would find it.
  std::optional<long long> on_disk(std::string_view key) const {
    sqlite3* db = nullptr;
    std::optional<long long> result;
    if (sqlite3_open_v2((folder_ / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
      // Waits up to a second for a lock held by the store's writer instead of failing the read at
      // once.
      sqlite3_busy_timeout(db, 1000);
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) ==
          SQLITE_OK) {
        // The length is passed explicitly because a string_view need not end in a zero byte.
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) result = sqlite3_column_int64(stmt, 0);
      }
      sqlite3_finalize(stmt);
    }
    // Runs after a failed open too, since SQLite can hand back a handle that still has to be
    // released; closing a null handle does nothing.
    sqlite3_close_v2(db);
    return result;
  }

  fs::path root_;
  fs::path folder_;
  LogCapture log_;
};

TEST_F(PrefsTest, MissingKeysReadZeroOrTheGivenDefault) {
  PreferenceStore store(folder_);
  EXPECT_EQ(store.path(), folder_ / "prefs.db");
  EXPECT_TRUE(fs::exists(folder_ / "prefs.db"));
  EXPECT_EQ(store.get_int("Coins"), 0);
  EXPECT_EQ(store.get_int("SaveBikeValue", 3), 3);
  EXPECT_FALSE(store.has_key("ConsentSet"));

  store.set_int("ConsentSet", 0);
  EXPECT_TRUE(store.has_key("ConsentSet"));
  EXPECT_EQ(store.get_int("ConsentSet", 7), 0) << "a stored 0 is not a missing key";
  EXPECT_FALSE(store.has_key("Coins")) << "reading a key does not create it";
  EXPECT_TRUE(log_.errors().empty());
}

TEST_F(PrefsTest, ValuesSurviveCloseAndReopen) {
  // Keys are chosen to catch any rewriting on the way to disk: an empty key, non-ASCII text, two
  // keys that differ in case, and both ends of the int range.
  struct Case {
    std::string key;
    int value;
  };
  const std::vector<Case> cases = {
      {"Coins", 250},
      {"UnlockBike" + std::to_string(2), 1},
      {"UnlockLevelValue" + std::to_string(0), 0},
      {"Key: Red", 1},
      {"Color: Blue", 1},
      {"Sound", -1},
      {"Lowest", INT_MIN},
      {"Highest", INT_MAX},
      {"music", 5},  // differs from "Music" only in case
      {"Music", 1},
      {"", 42},
      {"Überschrift ünïcödé", 9},
  };
  {
    PreferenceStore store(folder_);
    store.set_int("Coins", 10);  // overwritten below: the newest write is the one kept
    for (const auto& c : cases) store.set_int(c.key, c.value);
  }
  PreferenceStore store(folder_);
  for (const auto& c : cases) {
    EXPECT_TRUE(store.has_key(c.key)) << c.key;
    // The default 12345 is stored under none of the keys, so a lost key cannot pass for a stored
    // value, not even for the stored 0.
    EXPECT_EQ(store.get_int(c.key, 12345), c.value) << c.key;
  }
  EXPECT_EQ(store.get_int("UnlockBike2"), 1) << "a composite key is a plain key";
  EXPECT_FALSE(store.has_key("UnlockBike02"));
  EXPECT_FALSE(store.has_key("MUSIC"));
  EXPECT_FALSE(store.has_key("UnlockBike"));
  EXPECT_TRUE(log_.errors().empty());
}

TEST_F(PrefsTest, FlushPutsEveryWriteOnDisk) {
  PreferenceStore store(folder_);
  // Writes each of 50 keys ten times, and the last write must win. Key k7 receives 7, 57 and so on
  // up to 457, which is the 450 + j checked below for j = 7.
  for (int i = 0; i < 500; ++i) store.set_int("k" + std::to_string(i % 50), i);
  store.set_int("Coins", 7);
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(on_disk("Coins"), 7);
  for (int j = 0; j < 50; ++j) EXPECT_EQ(on_disk("k" + std::to_string(j)), 450 + j);
}

// Nobody calls flush in the game: the writer saves on its own while the game runs.
TEST_F(PrefsTest, WriterSavesWithoutBeingAsked) {
  PreferenceStore store(folder_);
  store.set_int("Coins", 99);
  // Polls with a deadline rather than sleeping for a fixed time: a quick save ends the loop early,
  // and a writer that never saves fails the check after ten seconds instead of hanging.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (on_disk("Coins") != 99 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(on_disk("Coins"), 99);
}

TEST_F(PrefsTest, FailedCommitIsLoggedAndRetried) {
  {
    PreferenceStore store(folder_);
    store.set_int("Coins", 1);
    ASSERT_TRUE(store.flush());

    // Another connection holds the write lock, so every commit of the store fails for now.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((folder_ / "prefs.db").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock straight away, without waiting for a first write,
    // and keeps it until the ROLLBACK.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store.set_int("Coins", 2);
    store.set_int("UnlockBike3", 1);
    EXPECT_FALSE(store.flush()) << "a failed commit is not reported as saved";
    ASSERT_FALSE(log_.errors().empty());
    EXPECT_NE(log_.errors().front().find("prefs.db"), std::string::npos) << log_.errors().front();
    store.set_int("Coins", 3);  // written while the earlier ones are still waiting

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // With the lock gone, this flush has to save what the failed one left waiting: UnlockBike3 = 1
    // from before the failure, and Coins = 3, which must not be overtaken by the older 2.
    EXPECT_TRUE(store.flush());
  }
  PreferenceStore store(folder_);
  EXPECT_EQ(store.get_int("Coins"), 3);
  EXPECT_EQ(store.get_int("UnlockBike3"), 1);
}

// Files that are no usable store; each must be moved aside and replaced by a working one.
struct BadFile {
  const char* name;
  const char* sql;       // run against the file when set
  const char* contents;  // written as the file otherwise
};

// GoogleTest finds this by argument lookup and prints the case name instead of the struct's bytes.
void PrintTo(const BadFile& bad, std::ostream* out) {
  *out << bad.name;
}

// PrefsTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class UnusableStoreTest : public PrefsTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnusableStoreTest, IsMovedAsideAndAFreshStoreStarts) {
  const BadFile& bad = GetParam();
  fs::create_directories(folder_);
  const auto file = folder_ / "prefs.db";
  if (bad.sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, bad.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  } else {
    std::ofstream(file, std::ios::binary) << bad.contents;
  }
  // This is the name SQLite gives the write-ahead log of prefs.db. Even with such a leftover
  // beside the bad file, the store must start fresh, with one file under the moved-aside prefix
  // and one error.
  std::ofstream(folder_ / "prefs.db-wal", std::ios::binary) << "stale log";

  {
    PreferenceStore store(folder_);
    EXPECT_FALSE(store.has_key("Coins"));
    store.set_int("Coins", 5);
    EXPECT_EQ(store.get_int("Coins"), 5);
  }
  const auto moved = moved_aside();
  ASSERT_EQ(moved.size(), 1u);
  // The old file is kept for a look, not deleted.
  if (bad.sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(moved[0].c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", -1,
                                 &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Both SQL cases create one table. The index behind a TEXT PRIMARY KEY is also listed in
    // sqlite_master, but the type filter leaves it out.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  } else {
    std::ifstream in(moved[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bad.contents);
  }
  const auto errors = log_.errors();
  ASSERT_EQ(errors.size(), 1u);
  // The single error must name both the original path and the new one, so that a reader of the log
  // can find the old data.
  EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(moved[0].string()), std::string::npos) << errors[0];

  PreferenceStore reopened(folder_);
  EXPECT_EQ(reopened.get_int("Coins"), 5) << "the fresh store keeps what it was given";
  // Counts are unchanged after reopening, so the replacement is accepted as a good store and not
  // moved aside in turn.
  EXPECT_EQ(moved_aside().size(), 1u);
  EXPECT_EQ(log_.errors().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, UnusableStoreTest,
    ::testing::Values(
        BadFile{"Garbage", nullptr, "this is not a database at all, just some words"},
        BadFile{"ForeignTables", "CREATE TABLE scores(name TEXT, points INTEGER)", nullptr},
        BadFile{"WrongColumns", "CREATE TABLE prefs(name TEXT PRIMARY KEY, amount REAL)", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, DamagedPagesAreDetected) {
  // Build a store with many pages, then overwrite its middle with noise.
  {
    PreferenceStore store(folder_);
    for (int i = 0; i < 2000; ++i) store.set_int("key" + std::to_string(i), i);
  }
  const auto file = folder_ / "prefs.db";
  const auto size = fs::file_size(file);
  // The noise covers bytes 4096 to 12287. A file above 16384 bytes therefore keeps its start and
  // its tail, and the damage lies wholly inside it.
  ASSERT_GT(size, 16384u);
  {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(4096);
    for (int i = 0; i < 8192; ++i) f.put(static_cast<char>((i * 131) & 0xff));
  }
  PreferenceStore store(folder_);
  EXPECT_FALSE(store.has_key("key5"));
  EXPECT_EQ(moved_aside().size(), 1u);
  EXPECT_EQ(log_.errors().size(), 1u);
}

TEST_F(PrefsTest, OddRowIsSkippedAndTheRestKept) {
  {
    PreferenceStore store(folder_);
    store.set_int("Coins", 40);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder_ / "prefs.db").c_str(), &db), SQLITE_OK);
  // 4294967296 is 2 to the power 32, one past what 32 bits hold; cut down to an int it would read
  // as 0. The second row holds text that is no number. Both must count as missing, without the
  // whole file being treated as corrupt.
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('Huge', 4294967296), ('Text', 'seven')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  PreferenceStore store(folder_);
  EXPECT_EQ(store.get_int("Coins"), 40);
  EXPECT_FALSE(store.has_key("Huge"));
  EXPECT_FALSE(store.has_key("Text"));
  EXPECT_TRUE(moved_aside().empty());
}

TEST_F(PrefsTest, UnwritableFolderLeavesAWorkingMemoryStore) {
  fs::create_directories(root_);
  std::ofstream(root_ / "blocker") << "a file where the folder should be";
  // A regular file stands where a parent folder is needed, so creating the folder fails whatever
  // rights the test runs with.
  PreferenceStore store(root_ / "blocker" / "data");
  store.set_int("Coins", 3);
  EXPECT_EQ(store.get_int("Coins"), 3);
  EXPECT_FALSE(store.flush()) << "nothing was saved and flush says so";
  // One error covers the failed opening; the write, the read and the flush after it add no more.
  ASSERT_EQ(log_.errors().size(), 1u);
  EXPECT_NE(log_.errors()[0].find("blocker"), std::string::npos);
}

TEST_F(PrefsTest, AnEngineGivenNoStoreKeepsItsValuesInMemoryAndWritesNoFile) {
  // Tools and tests build engines without a store, many per run (every scene check is one):
  // none of them may leave a database, or a folder for one, in the temporary folder.
  const char* tmpdir = getenv("TMPDIR");
  // Copies the text, because the pointer from getenv may not survive the setenv below. An empty
  // optional records that the variable was unset.
  const std::optional<std::string> saved =
      tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt;
  setenv("TMPDIR", root_.c_str(), 1);
  {
    // The engine is destroyed before TMPDIR is restored, so anything it wrote while shutting down
    // would also land in the test's own folder.
    Engine engine;
    engine.prefs().set_int("Coins", 25);
    EXPECT_EQ(engine.prefs().get_int("Coins"), 25);
    EXPECT_FALSE(engine.prefs().saving());
    EXPECT_FALSE(engine.prefs().flush()) << "a write kept in memory only is not saved";
    EXPECT_TRUE(fs::is_empty(root_)) << "the engine wrote into the temporary folder";
  }
  if (saved)
    setenv("TMPDIR", saved->c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_TRUE(log_.errors().empty());
}

// Environment variables belong to the whole process, so both are saved before a test and restored
// after it, with unset kept apart from empty.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* value = getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  // A null value removes the variable, which setenv cannot express.
  static void put(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DataFolderTest, FollowsTheDesktopConventions) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An absolute XDG_DATA_HOME wins. Unset, empty and relative values fall back to .local/share
  // under HOME, so "relative/dir" leaves no trace in the result.
  const Case cases[] = {
      {"/data/xdg", "/home/ana", "/data/xdg/internet-cafe"},
      {nullptr, "/home/ana", "/home/ana/.local/share/internet-cafe"},
      {"", "/home/ana", "/home/ana/.local/share/internet-cafe"},
      {"relative/dir", "/home/ana", "/home/ana/.local/share/internet-cafe"},
  };
  for (const auto& c : cases) {
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(default_data_folder(), fs::path(c.expected))
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace engine

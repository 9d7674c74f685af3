// What the store does when its file or folder is in trouble. Only a file SQLite calls malformed
// or not a database, or one holding things that are not ours, may be set aside; every other
// trouble leaves the player's file as it is and keeps what could be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/core/log.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "tests/support/child_process.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// ---- A file system that fails on demand -------------------------------------------------------
// Wraps the default VFS; the store opens its files through it once it is the default.

enum class Fault { None, ReadErrors, DiskFull };
// Atomic because run_game changes it while a store is open, and file callbacks may run on another
// thread than the one that sets it.
std::atomic<Fault> g_fault{Fault::None};

// The VFS that does the real work. install_faulty_vfs must set it before the first faulty_open.
sqlite3_vfs* g_real_vfs = nullptr;

// Head of one block that SQLite allocates: this wrapper first, the real VFS's own file object
// directly behind it, which is what this + 1 points at. `base` must stay the first member, since
// SQLite passes a sqlite3_file* that faulty() casts back.
struct FaultyFile {
  sqlite3_file base;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultyFile* faulty(sqlite3_file* f) {
  return reinterpret_cast<FaultyFile*>(f);
}
sqlite3_file* real(sqlite3_file* f) {
  return faulty(f)->real();
}

// Like the other forwarders, calls the real method with real(f) and not f: the real VFS treats the
// pointer as its own file type and would otherwise read the wrapper's bytes.
int f_close(sqlite3_file* f) {
  return real(f)->pMethods->xClose(real(f));
}
int f_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  // Fails before the real read, so a store opened under this fault cannot load even a healthy
  // file.
  if (g_fault == Fault::ReadErrors) return SQLITE_IOERR_READ;
  return real(f)->pMethods->xRead(real(f), buf, n, at);
}
int f_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  // Refuses the write before a byte reaches the disk; reads go on working, so the store can still
  // load its 500 coins.
  if (g_fault == Fault::DiskFull) return SQLITE_FULL;
  return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int f_truncate(sqlite3_file* f, sqlite3_int64 size) {
  return real(f)->pMethods->xTruncate(real(f), size);
}
int f_sync(sqlite3_file* f, int flags) {
  return real(f)->pMethods->xSync(real(f), flags);
}
int f_size(sqlite3_file* f, sqlite3_int64* size) {
  return real(f)->pMethods->xFileSize(real(f), size);
}
int f_lock(sqlite3_file* f, int l) {
  return real(f)->pMethods->xLock(real(f), l);
}
int f_unlock(sqlite3_file* f, int l) {
  return real(f)->pMethods->xUnlock(real(f), l);
}
int f_check(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int f_control(sqlite3_file* f, int op, void* arg) {
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int f_sector(sqlite3_file* f) {
  return real(f)->pMethods->xSectorSize(real(f));
}
int f_caps(sqlite3_file* f) {
  return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int f_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int f_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void f_shm_barrier(sqlite3_file* f) {
  real(f)->pMethods->xShmBarrier(real(f));
}
int f_shm_unmap(sqlite3_file* f, int del) {
  return real(f)->pMethods->xShmUnmap(real(f), del);
}

// Version 2: no memory-mapped reads, so every read passes f_read.
const sqlite3_io_methods kFaultyMethods = {
    2,          f_close,       f_read,      f_write,   f_truncate, f_sync, f_size,
    f_lock,     f_unlock,      f_check,     f_control, f_sector,   f_caps, f_shm_map,
    f_shm_lock, f_shm_barrier, f_shm_unmap, nullptr,   nullptr};

int faulty_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out) {
  auto* wrapper = faulty(file);
  // SQLite calls xClose only on a file whose pMethods is set. Clearing it first means a failed
  // open leaves no wrapper to close.
  wrapper->base.pMethods = nullptr;
  // The real VFS gets its own pointer, not the wrapper's, and builds its file in the space behind
  // the wrapper.
  const int rc = g_real_vfs->xOpen(g_real_vfs, name, wrapper->real(), flags, out);
  if (rc == SQLITE_OK && wrapper->real()->pMethods) wrapper->base.pMethods = &kFaultyMethods;
  return rc;
}

// Makes the faulty file system the default of this process (a forked child).
void install_faulty_vfs() {
  // Static because SQLite keeps the pointer after registration instead of copying the struct.
  static sqlite3_vfs vfs;
  // Must come before the registration below. Run twice in one process, this would find the wrapper
  // itself and faulty_open would call itself without end; each run_game child installs it once.
  g_real_vfs = sqlite3_vfs_find(nullptr);
  // The copy keeps the real VFS's other methods, such as delete and access, so only opening files
  // is diverted.
  vfs = *g_real_vfs;
  vfs.zName = "faulty";
  // SQLite allocates this many bytes per file, so it has to cover both the wrapper and the real
  // file object.
  vfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + g_real_vfs->szOsFile;
  vfs.xOpen = faulty_open;
  // The 1 makes it the default, so a store that names no VFS gets it.
  sqlite3_vfs_register(&vfs, 1);
}

// ---- Running a store in a child process ---------------------------------------------------------

// What a run of the game saw: what it loaded, whether it saves, what it logged.
struct Outcome {
  // Same value as the fallback run_game passes to get_int: -1 stands for no coins loaded.
  int coins = -1;
  bool saving = false;
  bool flushed = false;
  bool flushed_after_fault = false;
  std::string errors;
};

// Exit status by which the child says it could not become an ordinary user; run_game turns it into
// the "no privilege drop" text the test looks for.
constexpr int kNoPrivilegeDrop = 77;

// Opens the store in a fresh process (as an ordinary user when we are root, since root reads
// and writes past any permission), sets Coins to 501 and flushes.
Outcome run_game(const fs::path& folder, bool unprivileged, Fault fault) {
  const cafe_test::ChildReport child = cafe_test::run_in_child(20, [&] {
    // The group goes first: once setuid has given up root, setgid would be refused. When the tests
    // already run as an ordinary user, geteuid() stops the condition and nothing changes.
    if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(kNoPrivilegeDrop);
    }
    std::string errors;
    // Set before the store exists, so errors logged while it opens are caught too.
    Log::set_sink([&](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) errors += std::string(text) + "\n";
    });
    install_faulty_vfs();
    // Also in force before the open, so that read errors strike the first load.
    g_fault = fault;
    std::string report;
    {
      // The block ends the store before `errors` is returned, so whatever its destructor logs is
      // part of the report.
      PreferenceStore store(folder);
      const int coins = store.get_int("Coins", -1);
      const bool saving = store.saving();
      store.set_int("Coins", 501);
      const bool flushed = store.flush();
      g_fault = Fault::None;  // the disk has room again
      // No new set_int comes between the two flushes: this one succeeds with 501 only if the store
      // kept the unsaved value after the failed commit.
      const bool flushed_after = store.flush();
      // First line of the report, four numbers; a full disk should give "500 1 0 1". The error
      // lines follow it.
      report = std::to_string(coins) + " " + std::to_string(saving) + " " +
               std::to_string(flushed) + " " + std::to_string(flushed_after) + "\n";
    }
    return report + errors;
  });
  Outcome outcome;
  if (child.exited_with(kNoPrivilegeDrop)) {
    outcome.errors = "no privilege drop";
    return outcome;
  }
  std::istringstream in(child.text);
  in >> outcome.coins >> outcome.saving >> outcome.flushed >> outcome.flushed_after_fault;
  // Drops the newline after the fourth number, so `errors` starts with the first error's text.
  in.ignore(1);
  outcome.errors.assign(std::istreambuf_iterator<char>(in), {});
  return outcome;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void exec_sql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  // On success `message` stays null, which sqlite3_free accepts.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

class StoreErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prefs-errors-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    previous_ = Log::set_sink([](LogLevel, std::string_view) {});
  }
  void TearDown() override {
    Log::set_sink(std::move(previous_));
    // Some cases take away the rights that remove_all needs. Rights are added to a folder in the
    // loop body, before the iterator's next step descends into it. A failed change is ignored
    // through `ec`.
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      std::error_code ec;
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_);
  }

  // A healthy store holding the player's 500 coins.
  fs::path healthy_store(const std::string& name) {
    const auto folder = root_ / name;
    {
      // The block closes the store before the path is returned: there is no flush, so the
      // destructor has to save the 500 coins, and it frees the lock for the next store on this
      // folder.
      PreferenceStore store(folder);
      store.set_int("Coins", 500);
    }
    return folder;
  }

  std::vector<fs::path> set_aside(const fs::path& folder) const {
    std::vector<fs::path> result;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().starts_with("prefs.db.corrupt-")) {
        result.push_back(entry.path());
      }
    }
    return result;
  }

  fs::path root_;
  Log::Sink previous_;
};

TEST_F(StoreErrorsTest, OnlyBadFilesAreSetAsideAndEveryOtherTroubleKeepsTheProgress) {
  // SetAside: the file is moved and a fresh store saves. KeptAndSaving: a commit fails but a later
  // one works. KeptNotSaving: the store shows what it could read and never writes.
  enum class Expect { SetAside, KeptAndSaving, KeptNotSaving };
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> damage;
    bool unprivileged;  // the trouble is a permission, which root does not feel
    Fault fault;
    Expect expect;
    int coins_loaded;
    const char* message;  // part of the first error line
  };
  const auto db = [](const fs::path& folder) { return folder / "prefs.db"; };
  const std::vector<Case> cases = {
      {"not a database",
       [&](const fs::path& f) { std::ofstream(db(f), std::ios::trunc) << "plain words"; }, false,
       Fault::None, Expect::SetAside, -1, "unusable"},
      {"a trigger rewriting every save",
       [&](const fs::path& f) {
         // A valid database to SQLite: storing 501 would commit without error and leave 0, so only
         // a look at the schema can catch it.
         exec_sql(db(f),
                  "CREATE TRIGGER zero AFTER UPDATE ON prefs BEGIN "
                  "UPDATE prefs SET value = 0 WHERE key = new.key; END");
       },
       false, Fault::None, Expect::SetAside, -1, "trigger \"zero\""},
      {"a view", [&](const fs::path& f) { exec_sql(db(f), "CREATE VIEW v AS SELECT 1"); }, false,
       Fault::None, Expect::SetAside, -1, "view \"v\""},
      {"an extra table", [&](const fs::path& f) { exec_sql(db(f), "CREATE TABLE extra(x)"); },
       false, Fault::None, Expect::SetAside, -1, "table \"extra\""},
      {"a generated column",
       [&](const fs::path& f) {
         exec_sql(db(f),
                  "DROP TABLE prefs; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT "
                  "NULL, twice INTEGER AS (value * 2)) WITHOUT ROWID");
       },
       false, Fault::None, Expect::SetAside, -1, "wrong columns"},
      {"read errors", [](const fs::path&) {}, false, Fault::ReadErrors, Expect::KeptNotSaving, -1,
       "cannot be saved"},
      {"a full disk", [](const fs::path&) {}, false, Fault::DiskFull, Expect::KeptAndSaving, 500,
       "could not save"},
      {"a read-only folder", [](const fs::path& f) { fs::permissions(f, fs::perms(0555)); }, true,
       Fault::None, Expect::KeptNotSaving, 500, "cannot be saved"},
      {"a read-only file", [&](const fs::path& f) { fs::permissions(db(f), fs::perms(0444)); },
       true, Fault::None, Expect::KeptNotSaving, 500, "read-only"},
      {"an unreadable file", [&](const fs::path& f) { fs::permissions(db(f), fs::perms(0)); }, true,
       Fault::None, Expect::KeptNotSaving, -1, "cannot be saved"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = healthy_store("case" + std::to_string(index++));
    c.damage(folder);
    // Taken after the damage: for the first case it is "plain words", and that is what the file
    // set aside must hold.
    const std::string before = read_file(db(folder));
    if (c.unprivileged && geteuid() == 0) {
      // The ordinary user must own the files for their permissions to mean anything.
      for (const auto& path : {root_, folder, db(folder), folder / "prefs.lock"}) {
        // root_ is in the list because mkdtemp makes it accessible to its owner only; without it
        // the ordinary user could not reach the folder at all.
        ASSERT_EQ(lchown(path.c_str(), 65534, 65534), 0) << path;
      }
    }
    const Outcome outcome = run_game(folder, c.unprivileged, c.fault);
    if (outcome.errors == "no privilege drop") {
      ADD_FAILURE() << "could not run as an ordinary user";
      // Goes on to the next case, since those without a permission at stake can still run.
      continue;
    }
    EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find(db(folder).string()), std::string::npos) << outcome.errors;
    // Undoes the damage before this process reads the file and opens the store again below; when
    // not root it is bound by the same permissions.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(db(folder), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add);
    const auto moved = set_aside(folder);
    switch (c.expect) {
      case Expect::SetAside:
        // Fatal on a mismatch, because moved[0] is read next.
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(read_file(moved[0]), before) << "kept byte for byte for a look";
        EXPECT_EQ(outcome.coins, -1);
        EXPECT_TRUE(outcome.saving) << "a fresh store saves";
        EXPECT_TRUE(outcome.flushed);
        break;
      case Expect::KeptAndSaving:
        EXPECT_TRUE(moved.empty());
        EXPECT_EQ(outcome.coins, c.coins_loaded);
        EXPECT_TRUE(outcome.saving);
        EXPECT_FALSE(outcome.flushed) << "a failed commit is not called saved";
        EXPECT_TRUE(outcome.flushed_after_fault) << "saved once the trouble passed";
        // A new store in this process, outside the faulty VFS, reads what reached the disk: 501,
        // not the child's memory.
        EXPECT_EQ(PreferenceStore(folder).get_int("Coins"), 501);
        break;
      case Expect::KeptNotSaving:
        EXPECT_TRUE(moved.empty());
        // Compared before the PreferenceStore below opens the folder, so that nothing this process
        // does to the file can blur the result.
        EXPECT_EQ(read_file(db(folder)), before) << "the player's file is left as it was";
        EXPECT_EQ(outcome.coins, c.coins_loaded);
        EXPECT_FALSE(outcome.saving);
        EXPECT_FALSE(outcome.flushed);
        // 500 although the child set 501: that value stayed in its memory. With the permissions
        // back, the file loads again.
        EXPECT_EQ(PreferenceStore(folder).get_int("Coins"), 500) << "the progress is still there";
        break;
    }
  }
}

// Two copies on one folder: the second neither saves nor takes the first's place, so the first
// copy's newer values are never overwritten by the second's stale ones.
TEST_F(StoreErrorsTest, SecondCopyOnAFolderLoadsButNeverSaves) {
  const auto folder = healthy_store("shared");
  std::vector<std::string> errors;
  // The sink refers to the local `errors`, which is declared before the stores and so outlives
  // them; TearDown then puts the earlier sink back.
  Log::set_sink([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  {
    PreferenceStore first(folder);
    ASSERT_TRUE(first.saving());
    EXPECT_FALSE(first.folder_in_use());
    {
      PreferenceStore second(folder);
      EXPECT_TRUE(second.folder_in_use());
      EXPECT_FALSE(second.saving());
      EXPECT_EQ(second.get_int("Coins"), 500) << "it still shows the progress";
      // Comes after `second` has loaded 500, which makes that copy stale. Had its 510 been
      // written, the 900 would be lost.
      first.set_int("Coins", 900);
      ASSERT_TRUE(first.flush());
      second.set_int("Coins", 510);  // the stale total plus this copy's reward
      EXPECT_FALSE(second.flush());
    }
    // Checked once `second` is gone, so it covers its opening, the refused flush and its
    // destructor: one error for all of them, not one for each attempt.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("in use by another copy"), std::string::npos) << errors[0];
    // Not flushed, so the destructor of `first` has to save it. It also shows that closing
    // `second` did not cost `first` its hold on the folder.
    first.set_int("Level", 3);
  }
  PreferenceStore after(folder);
  EXPECT_TRUE(after.saving()) << "the lock is released with the store";
  EXPECT_EQ(after.get_int("Coins"), 900);
  EXPECT_EQ(after.get_int("Level"), 3);
}

}  // namespace
}  // namespace engine

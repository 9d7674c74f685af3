// A game killed at any moment (the player swipes it away, the system reclaims it) must find its
// store intact on the next start, holding everything that was saved before the kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/core/log.hpp"
#include "platform/engine/persistence/prefs.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kSlots = 200;

std::vector<std::string> slot_keys() {
  std::vector<std::string> keys;
  for (int j = 0; j < kSlots; ++j) keys.push_back("k" + std::to_string(j));
  return keys;
}

// Step n of the writer sets "k" + (n % 200) to n, then "seq" to n. Any prefix of that sequence
// of writes is a state the store may be found in; nothing else is.
//
// The child never returns: it is killed. When `flushing`, it reports over `report_fd` the seq
// of every write it has seen flushed; otherwise it leaves saving to the store's own writer.
[[noreturn]] void run_writer(const fs::path& folder, int report_fd, bool flushing) {
  alarm(30);  // never outlive a test that failed to kill us
  const auto keys = slot_keys();
  PreferenceStore store(folder);
  std::int32_t seq = store.get_int("seq");
  for (;;) {
    ++seq;
    store.set_int(keys[seq % kSlots], seq);
    store.set_int("seq", seq);
    if (flushing && seq % 64 == 0 && store.flush()) {
      if (write(report_fd, &seq, sizeof seq) != sizeof seq) _exit(3);
    }
  }
}

// Checks that the store holds exactly a prefix of the writer's writes, ending at step `seq` or
// in the middle of step seq + 1.
void expect_prefix_state(const PreferenceStore& store, std::int32_t seq,
                         const std::vector<std::string>& keys) {
  for (int j = 0; j < kSlots; ++j) {
    const std::int64_t last = seq - ((seq - j) % kSlots + kSlots) % kSlots;  // newest step <= seq
    const bool half_step = (seq + 1) % kSlots == j && store.get_int(keys[j]) == seq + 1;
    if (half_step) continue;
    if (last >= 1) {
      ASSERT_TRUE(store.has_key(keys[j])) << keys[j] << " missing at seq " << seq;
      ASSERT_EQ(store.get_int(keys[j]), last) << keys[j] << " at seq " << seq;
    } else {
      ASSERT_FALSE(store.has_key(keys[j])) << keys[j] << " written ahead of seq " << seq;
    }
  }
}

class PrefsDurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prefs-kill-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previous_sink_ = Log::set_sink([this](LogLevel level, std::string_view text) {
      std::lock_guard lock(mutex_);
      if (level != LogLevel::Info) problems_.emplace_back(text);
    });
  }
  void TearDown() override {
    Log::set_sink(std::move(previous_sink_));
    fs::remove_all(folder_);
  }

  std::vector<std::string> problems() {
    std::lock_guard lock(mutex_);
    return problems_;
  }

  fs::path folder_;
  std::mutex mutex_;
  std::vector<std::string> problems_;
  Log::Sink previous_sink_;
};

TEST_F(PrefsDurabilityTest, KilledWriterLeavesAnIntactStoreWithEverySavedWrite) {
  const auto seed =
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const auto keys = slot_keys();

  std::int32_t known_saved = 0;  // a seq that was on disk at some point: it may never go back
  int rounds_with_reports = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Even rounds flush often, so kills land inside commits; odd rounds leave it to the writer.
    const bool flushing = round % 2 == 0;
    const int delay_ms = std::uniform_int_distribution<int>(5, flushing ? 80 : 250)(rng);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      run_writer(folder_, fds[1], flushing);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended on its own, status " << status;

    std::int32_t reported = 0;
    std::int32_t value;
    while (read(fds[0], &value, sizeof value) == sizeof value) reported = value;
    close(fds[0]);
    if (reported > 0) ++rounds_with_reports;

    {
      PreferenceStore store(folder_);
      ASSERT_TRUE(problems().empty()) << problems().front();
      for (const auto& entry : fs::directory_iterator(folder_)) {
        ASSERT_FALSE(entry.path().filename().string().starts_with("prefs.db.corrupt"))
            << "the store was moved aside";
      }
      const std::int32_t seq = store.get_int("seq");
      ASSERT_GE(seq, std::max(known_saved, reported)) << "a saved write was lost";
      expect_prefix_state(store, seq, keys);
      if (HasFatalFailure()) return;
      known_saved = seq;
    }
  }
  // Without any report the check against lost writes above would have compared with nothing.
  EXPECT_GT(rounds_with_reports, 0);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((folder_ / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
}

}  // namespace
}  // namespace engine

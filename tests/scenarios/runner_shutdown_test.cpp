// A runner whose terminal goes away, that is asked to stop, or whose reader closes stdout ends
// the run as quit does: the quit steps run and every write is saved, and a second copy on the
// same data folder refuses to start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "tests/scenarios/sim_client.hpp"

namespace {

namespace fs = std::filesystem;

// Reads the store straight from its database, so the check does not depend on the runner's own
// account of what it saved. A missing file, table or key gives nullopt, which never equals a
// number, so the caller's comparison fails instead of crashing.
std::optional<long long> saved_value(const fs::path& data, const char* key) {
  sqlite3* db = nullptr;
  std::optional<long long> result;
  if (sqlite3_open_v2((data / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      // SQLITE_STATIC makes SQLite use the caller's string without copying it, so `key` has to
      // stay valid until the statement is finalized.
      sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
      if (sqlite3_step(stmt) == SQLITE_ROW) result = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
  }
  // SQLite can hand back a handle even when opening fails, so the close also runs on that path.
  // Closing a null handle does nothing.
  sqlite3_close_v2(db);
  return result;
}

// A file that cannot be opened reads as an empty string, so a search in it finds nothing.
std::string read_all(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// cafe-sim as a child with its stdin and stdout on pipes.
class Runner {
 public:
  explicit Runner(const fs::path& data) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      // Once descriptors 0 to 2 are in place, the child drops the pipe's original ends. If it kept
      // the read end of its own stdout, a write after the test closed its side would not fail, and
      // the closed-stdout case would never end.
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      const std::string bin = cafe_test::sim_binary().string();
      const std::string content = cafe_test::sim_content().string();
      const std::string trace = (data / "trace.jsonl").string();
      execl(bin.c_str(), bin.c_str(), "--content", content.c_str(), "--data", data.c_str(),
            "--trace", trace.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit leaves without running the exit handlers copied from
      // the test process.
      _exit(127);
    }
    // The parent gives up the child's ends, so that a read from the runner reports end of file
    // once the runner is gone.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
  }
  ~Runner() {
    for (int fd : {stdin_, stdout_, stderr_})
      if (fd >= 0) close(fd);
    // A runner that wait() has already collected is left alone, since its process id may belong to
    // another process by then.
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool send(const std::string& line) {
    const std::string text = line + "\n";
    return write(stdin_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // Reads one byte at a time so that nothing beyond the newline is consumed. It has no time limit
  // and returns what it has when the stream ends.
  std::string reply() {
    std::string line;
    char c;
    while (read(stdout_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void close_stdout() {
    close(stdout_);
    // Marks the descriptor as closed so that the destructor does not close the same number again.
    stdout_ = -1;
  }
  void signal(int number) { kill(pid_, number); }
  // Sends the signal to one of the runner's other threads, as the system may pick any thread
  // that does not block it; false when the runner has no other thread.
  bool signal_a_worker_thread(int number) {
    // On Linux this directory has one entry per thread, and the main thread's id equals the
    // process id. Skipping that entry leaves the workers, and tgkill aims at one of them where
    // kill would let the system choose.
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task")) {
      const pid_t tid = std::stoi(task.path().filename().string());
      if (tid != pid_) return syscall(SYS_tgkill, pid_, tid, number) == 0;
    }
    return false;
  }
  // The wait status, or nothing when it did not end within the time.
  std::optional<int> wait(std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < give_up) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        waited_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
  std::string errors() {
    std::string text;
    char buffer[4096];
    // Non-blocking, so that reading stops when the pipe is empty even if the runner still holds
    // its end open.
    fcntl(stderr_, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(stderr_, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
  int stdin_ = -1, stdout_ = -1, stderr_ = -1;
};

TEST(RunnerShutdown, SignalsAndAClosedStdoutEndTheRunAsQuitDoes) {
  struct Case {
    const char* name;
    int signal;  // 0: the reader closes stdout instead
    int exit_code;
    bool to_a_worker_thread = false;
  };
  // The expected code for a signal is 128 plus its number, for example 128 + 15 = 143 for SIGTERM.
  // It must come from a normal exit: a process killed outright by the signal fails the WIFEXITED
  // check below.
  const Case cases[] = {
      {"the terminal went away (SIGHUP)", SIGHUP, 128 + SIGHUP},
      {"asked to stop (SIGTERM)", SIGTERM, 128 + SIGTERM},
      {"interrupted (SIGINT)", SIGINT, 128 + SIGINT},
      {"asked to stop, the signal landing on another thread", SIGTERM, 128 + SIGTERM, true},
      {"the reader closed stdout", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cafe_test::TempFolder data;
    Runner sim(data.path());
    ASSERT_TRUE(sim.send(R"({"cmd":"pref","key":"Coins","value":777})"));
    // Waiting for the reply shows that the write was handled before the signal is sent. Otherwise
    // the signal could overtake it.
    ASSERT_NE(sim.reply().find("777"), std::string::npos);
    if (c.signal) {
      // The runner is waiting for its next request.
      if (c.to_a_worker_thread) {
        ASSERT_TRUE(sim.signal_a_worker_thread(c.signal)) << "the runner has no other thread";
      } else {
        sim.signal(c.signal);
      }
    } else {
      sim.close_stdout();
      // Handled, then its reply cannot be written.
      ASSERT_TRUE(sim.send(R"({"cmd":"pref","key":"Coins","value":778})"));
    }
    const auto status = sim.wait();
    ASSERT_TRUE(status) << "the runner did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), c.exit_code) << sim.errors();
    // In the closed-stdout case the second write was handled although its reply had nowhere to go,
    // so 778 is expected there and 777 everywhere else.
    EXPECT_EQ(saved_value(data.path(), "Coins"), c.signal ? 777 : 778) << "the last write saved";
    EXPECT_NE(read_all(data.path() / "trace.jsonl").find("MainMenu:QuitGame"), std::string::npos)
        << "the quit steps ran";
  }
}

TEST(RunnerShutdown, ASecondCopyOnTheSameDataFolderRefusesToStart) {
  cafe_test::TempFolder data;
  Runner first(data.path());
  ASSERT_TRUE(first.send(R"({"cmd":"pref","key":"Coins","value":900})"));
  // The reply proves that the first runner is up and holds the folder before the second one
  // starts.
  ASSERT_NE(first.reply().find("900"), std::string::npos);

  Runner second(data.path());
  const auto status = second.wait();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_NE(second.errors().find("in use by another copy"), std::string::npos);

  // The refused start must not have disturbed the first copy, which still has to accept a write
  // and save it when it quits.
  ASSERT_TRUE(first.send(R"({"cmd":"pref","key":"Coins","value":950})"));
  ASSERT_NE(first.reply().find("950"), std::string::npos);
  ASSERT_TRUE(first.send(R"({"cmd":"quit"})"));
  first.reply();
  const auto first_status = first.wait();
  ASSERT_TRUE(first_status);
  EXPECT_EQ(saved_value(data.path(), "Coins"), 950) << "the first copy's newest value stays";
}

}  // namespace

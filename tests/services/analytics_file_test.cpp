// The analytics file when something else is in its place or the disk refuses it: the trouble
// is reported once, the game goes on, nothing blocks, and the file only ever holds whole lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/core/log.hpp"
#include "platform/services/local_analytics.hpp"
#include "tests/support/child_process.hpp"

namespace {

namespace fs = std::filesystem;
using services::LocalAnalytics;

// What a run of the game saw of its analytics file.
struct Seen {
  bool exited = false;  // the child ended by itself (nothing blocked)
  bool closed_ok = false;
  int errors = 0;
  std::string first_error;
};

// Opens the analytics file in a child process, records two batches of events and closes it.
// `prepare` runs in the child first (dropping privileges, limiting the file size).
Seen run_game(const fs::path& folder, const std::function<void()>& prepare) {
  // A blocked writer shows as a child that did not exit by itself.
  const cafe_test::ChildReport child = cafe_test::run_in_child(10, [&] {
    int errors = 0;
    std::string first;
    engine::Log::set_sink([&](engine::LogLevel level, std::string_view text) {
      if (level != engine::LogLevel::Error) return;
      if (errors++ == 0) first = std::string(text);
    });
    if (prepare) prepare();
    LocalAnalytics::open(folder);
    auto& sdk = LocalAnalytics::instance();
    sdk.initialize();
    sdk.design_event("MainMenu:Play");
    LocalAnalytics::flush();
    for (int i = 0; i < 20; ++i) sdk.design_event("Level:Retry:" + std::to_string(i));
    const bool ok = LocalAnalytics::close();
    return std::to_string(ok) + " " + std::to_string(errors) + "\n" + first;
  });
  Seen seen;
  seen.exited = child.exited_with(0);
  std::istringstream in(child.text);
  in >> seen.closed_ok >> seen.errors;
  in.ignore(1);
  seen.first_error.assign(std::istreambuf_iterator<char>(in), {});
  return seen;
}

std::vector<std::string> file_lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AnalyticsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "analytics-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(AnalyticsFileTest, TroubleIsReportedOnceAndNeverBlocksOrTearsALine) {
  enum class Expect { Written, Refused };
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> setup;  // in this process
    std::function<void()> prepare;                    // in the game's process
    Expect expect;
    const char* reason;                                         // part of the error line
    std::function<void(const fs::path& file)> check = nullptr;  // afterwards, when set
  };
  // A file outside the data folder, without a final newline: a line cut from it would show.
  const fs::path outside = root_ / "outside.txt";
  const std::string outside_text = "someone else's file\nits last line";
  const auto as_nobody = [] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
  };
  const std::vector<Case> cases = {
      {"a plain file", [](const fs::path&) {}, nullptr, Expect::Written, ""},
      {"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }, nullptr,
       Expect::Refused, "Is a directory"},
      {"a link to the full device in its place",
       [](const fs::path& f) { fs::create_symlink("/dev/full", f); }, nullptr, Expect::Refused,
       "symbolic link"},
      {"a link to a file outside its folder",
       [&](const fs::path& f) {
         std::ofstream(outside, std::ios::binary) << outside_text;
         fs::create_symlink(outside, f);
       },
       nullptr, Expect::Refused, "symbolic link",
       [&](const fs::path&) { EXPECT_EQ(file_text(outside), outside_text) << "untouched"; }},
      {"a FIFO nobody reads", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
       nullptr, Expect::Refused, "not a regular file"},
      {"a read-only file",
       [](const fs::path& f) {
         std::ofstream(f) << "";
         fs::permissions(f, fs::perms(0444));
         // The ordinary user owns it, so only its mode stands in the way.
         ASSERT_EQ(chown(f.parent_path().c_str(), 65534, 65534), 0);
         ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
       },
       as_nobody, Expect::Refused, "Permission denied"},
      {"a line torn by an earlier run",
       [](const fs::path& f) {
         std::ofstream(f) << R"({"type":"init"})"
                             "\n"
                             R"({"type":"design","id":"Main)";
       },
       nullptr, Expect::Written, ""},
      {"a disk that fills up half-way through a batch",
       [](const fs::path& f) {
         std::ofstream(f) << R"({"type":"init"})"
                             "\n";
       },
       [] {
         // The file may grow by a few hundred bytes: the first batch fits, the second does not.
         signal(SIGXFSZ, SIG_IGN);
         rlimit limit{400, 400};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       Expect::Refused, "File too large"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = root_ / ("case" + std::to_string(index++));
    fs::create_directories(folder);
    const auto file = folder / "analytics.jsonl";
    c.setup(file);
    const Seen seen = run_game(folder, c.prepare);
    ASSERT_TRUE(seen.exited) << "the game's process was stuck or crashed";
    if (c.expect == Expect::Written) {
      EXPECT_TRUE(seen.closed_ok);
      EXPECT_EQ(seen.errors, 0) << seen.first_error;
    } else {
      EXPECT_FALSE(seen.closed_ok) << "a lost event is not reported as written";
      EXPECT_EQ(seen.errors, 1) << "reported once, not once per batch";
      EXPECT_NE(seen.first_error.find(file.string()), std::string::npos) << seen.first_error;
      EXPECT_NE(seen.first_error.find(c.reason), std::string::npos) << seen.first_error;
    }
    if (fs::is_regular_file(fs::symlink_status(file))) {
      const std::string text = file_text(file);
      EXPECT_TRUE(text.empty() || text.back() == '\n') << "no torn last line: " << text;
      for (const auto& line : file_lines(file)) {
        EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
      }
    }
    if (c.check) c.check(file);
    if (c.expect == Expect::Written) {
      const auto lines = file_lines(file);
      ASSERT_FALSE(lines.empty());
      EXPECT_NE(lines.back().find("Level:Retry:19"), std::string::npos) << lines.back();
    }
  }
}

// A FIFO that someone does read is refused all the same: the events go to a regular file only.
TEST_F(AnalyticsFileTest, AFifoWithAReaderGetsNothing) {
  const auto file = root_ / "analytics.jsonl";
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const Seen seen = run_game(root_, nullptr);
  EXPECT_TRUE(seen.exited);
  EXPECT_FALSE(seen.closed_ok);
  EXPECT_NE(seen.first_error.find("not a regular file"), std::string::npos) << seen.first_error;
  char byte;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing was written into the FIFO";
  ::close(reader);
}

}  // namespace

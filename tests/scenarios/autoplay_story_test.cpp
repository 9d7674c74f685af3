// `cafe-sim --autoplay` as a separate process, the way the main job runs it: from a fresh data
// folder it plays all fifteen levels, buys a vehicle and quits; killed with SIGKILL part-way and
// started again on the same folder it goes on from the saved progress, and the store it finds
// after every kill opens cleanly and holds at least what it held after the previous one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/persistence/prefs.hpp"
#include "tests/scenarios/sim_client.hpp"
#include "tests/support/story_tasks.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One `cafe-sim --autoplay` process whose progress lines are read as they come.
class AutoplayProcess {
 public:
  explicit AutoplayProcess(const fs::path& data)
      : stderr_file_(data.parent_path() / (data.filename().string() + ".err")) {
    std::signal(SIGPIPE, SIG_IGN);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> args = {cafe_test::sim_binary().string(),
                                     "--content",
                                     cafe_test::sim_content().string(),
                                     "--autoplay",
                                     "--data",
                                     data.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    from_child_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  }
  ~AutoplayProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (from_child_ >= 0) close(from_child_);
    std::error_code ignored;
    fs::remove(stderr_file_, ignored);
  }

  // The next line, or nothing once the output has ended.
  std::optional<std::string> next_line(std::chrono::milliseconds timeout = 120s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        lines_.push_back(line);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        throw std::runtime_error("cafe-sim --autoplay printed nothing for too long");
      pollfd p{from_child_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      ssize_t n = read(from_child_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // Reads up to and including the first line that starts with `prefix`.
  std::optional<std::string> read_until(const std::string& prefix) {
    while (auto l = next_line())
      if (l->rfind(prefix, 0) == 0) return l;
    return std::nullopt;
  }
  void read_to_end() {
    while (next_line()) {
    }
  }
  // Kills the process and keeps what it printed before dying.
  void kill_now() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    read_to_end();
  }
  int wait_exit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::vector<std::string>& lines() const { return lines_; }
  std::string error_text() const {
    std::ifstream in(stderr_file_);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  pid_t pid_ = -1;
  int from_child_ = -1;
  fs::path stderr_file_;
  std::string buffer_;
  std::vector<std::string> lines_;
};

struct LevelLine {
  int number;
  std::string task;
  double metres;
  int coins;
};

// "level 3 | <task> | 3.6 game s | 6.4 m walked | +100 coins"
std::vector<LevelLine> level_lines(const std::vector<std::string>& lines) {
  static const std::regex pattern(
      R"(^level (\d+) \| (.*) \| [0-9.]+ game s \| ([0-9.]+) m walked \| \+(-?\d+) coins.*$)");
  std::vector<LevelLine> out;
  for (auto& l : lines) {
    std::smatch m;
    if (std::regex_match(l, m, pattern))
      out.push_back({std::stoi(m[1]), m[2], std::stod(m[3]), std::stoi(m[4])});
  }
  return out;
}

std::map<std::string, int> summary_values(const std::vector<std::string>& lines) {
  std::map<std::string, int> out;
  static const std::regex pair(R"(([A-Za-z]+)=(\d+))");
  for (auto& l : lines)
    if (l.rfind("summary:", 0) == 0)
      for (std::sregex_iterator it(l.begin(), l.end(), pair), end; it != end; ++it)
        out[(*it)[1]] = std::stoi((*it)[2]);
  return out;
}

// The keys that only ever grow while the story is played.
const std::vector<std::string> kGrowingKeys = {"UnlockLevelValue", "Level_Number", "Coins",
                                               "OneTime",          "ConsentSet",   "PrivacyPolicy"};

std::map<std::string, int> read_store(const fs::path& data) {
  engine::PreferenceStore store(data);
  std::map<std::string, int> out;
  for (auto& k : kGrowingKeys) out[k] = store.get_int(k);
  out["UnlockBike1"] = store.get_int("UnlockBike1");
  return out;
}

bool store_was_set_aside(const fs::path& data) {
  for (auto& entry : fs::directory_iterator(data))
    if (entry.path().filename().string().find("corrupt") != std::string::npos) return true;
  return false;
}

TEST(AutoplayStory, FromAFreshFolderPlaysAllFifteenLevelsBuysAVehicleAndQuits) {
  cafe_test::TempFolder data;
  AutoplayProcess run(data.path() / "store");
  run.read_to_end();
  ASSERT_EQ(run.wait_exit(), 0) << run.error_text();

  auto levels = level_lines(run.lines());
  const std::vector<std::string>& kTasks = cafe_test::all_level_tasks();
  ASSERT_EQ(levels.size(), kTasks.size());
  int credited = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(levels[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(levels[i].task, kTasks[i]);
    EXPECT_GT(levels[i].coins, 0) << "level " << i + 1 << " credited no coins";
    // Every goal stands away from its level's start: the player got there on foot.
    EXPECT_GT(levels[i].metres, 1.0) << "level " << i + 1 << " was finished without walking";
    credited += levels[i].coins;
  }

  // The summary matches the store the run left behind: every level unlocked, one vehicle bought
  // with the coins earned, and the analytics file holds every event the run sent.
  auto summary = summary_values(run.lines());
  auto store = read_store(data.path() / "store");
  EXPECT_EQ(summary["UnlockLevelValue"], 15);
  EXPECT_EQ(store["UnlockLevelValue"], 15);
  EXPECT_EQ(store["Level_Number"], 15);
  EXPECT_EQ(store["UnlockBike1"], 1);
  EXPECT_EQ(store["Coins"], summary["Coins"]);
  EXPECT_LT(store["Coins"], credited) << "the purchase took no coins";
  std::ifstream analytics(data.path() / "store" / "analytics.jsonl");
  int analytics_lines = 0;
  for (std::string l; std::getline(analytics, l);) analytics_lines += !l.empty();
  EXPECT_EQ(analytics_lines, summary["events"]);
  EXPECT_FALSE(store_was_set_aside(data.path() / "store"));

  // The vehicle the coins bought on the vehicle screen shows unlocked in the main menu's panel
  // on the next start.
  cafe_test::SimClient::Options next_start;
  next_start.data = data.path() / "store";
  cafe_test::SimClient sim(next_start);
  ASSERT_TRUE(sim.until_active("LobbyPanel", true, 5).value("ok", false));
  ASSERT_TRUE(sim.click("VehiclePanelButton").value("ok", false));
  sim.frames(1);
  for (int step = 0; step < 6 && sim.field("MainMenuGame", "BikeMaterialNumber")["value"] != 1;
       ++step) {
    ASSERT_TRUE(sim.click("nextMaterial").value("ok", false));
    sim.frames(1);
  }
  ASSERT_EQ(sim.field("MainMenuGame", "BikeMaterialNumber")["value"], 1);
  EXPECT_FALSE(sim.get("LockIcon").value("active", true));
  EXPECT_TRUE(sim.get("SelectBike").value("interactable", false));
  EXPECT_EQ(sim.quit(), 0);
}

// "start: UnlockLevelValue=4 SaveLevelValue=3 Coins=300, playing from level 4 (saved progress)"
int start_level(const std::string& start_line) {
  static const std::regex pattern(R"(playing from level (\d+))");
  std::smatch m;
  return std::regex_search(start_line, m, pattern) ? std::stoi(m[1]) : -1;
}

TEST(AutoplayStory, KilledPartWayItGoesOnFromTheSavedProgressAndNeverLosesCommittedProgress) {
  cafe_test::TempFolder data;
  const fs::path store_folder = data.path() / "store";
  std::vector<int> played;  // level numbers completed, over all runs

  // First run: killed a while into the levels (or, on a very fast machine, after its end).
  {
    AutoplayProcess run(store_folder);
    ASSERT_TRUE(run.read_until("start:")) << run.error_text();
    // The store commits every write within 100 ms, so the consent and the menu's first-start
    // keys, written before the start line, are on disk by the kill.
    std::this_thread::sleep_for(150ms);
    run.kill_now();
    for (auto& l : level_lines(run.lines())) played.push_back(l.number);
  }
  ASSERT_FALSE(store_was_set_aside(store_folder)) << "a kill left a store that could not be opened";
  auto after_first = read_store(store_folder);
  EXPECT_EQ(after_first["OneTime"], 1);
  EXPECT_EQ(after_first["ConsentSet"], 1);
  EXPECT_EQ(after_first["PrivacyPolicy"], 1);
  ASSERT_GE(after_first["UnlockLevelValue"], 1);

  // Second run: it starts at the level the store has reached, and is killed as soon as it has
  // played that level, while its writes are still going to disk.
  {
    AutoplayProcess run(store_folder);
    auto start = run.read_until("start:");
    ASSERT_TRUE(start) << run.error_text();
    const int expected = std::min(after_first["UnlockLevelValue"], 15);
    EXPECT_NE(start->find("UnlockLevelValue=" + std::to_string(after_first["UnlockLevelValue"])),
              std::string::npos)
        << *start;
    EXPECT_EQ(start_level(*start), expected) << *start;
    auto first = run.read_until("level ");
    ASSERT_TRUE(first) << run.error_text();
    EXPECT_EQ(first->rfind("level " + std::to_string(expected) + " |", 0), 0u) << *first;
    run.kill_now();
    for (auto& l : level_lines(run.lines())) played.push_back(l.number);
  }
  ASSERT_FALSE(store_was_set_aside(store_folder));
  auto after_second = read_store(store_folder);
  for (auto& key : kGrowingKeys)
    EXPECT_GE(after_second.at(key), after_first.at(key)) << key << " went back after a kill";

  // Third run: from where the store is, to the end.
  AutoplayProcess run(store_folder);
  run.read_to_end();
  ASSERT_EQ(run.wait_exit(), 0) << run.error_text();
  ASSERT_FALSE(run.lines().empty());
  EXPECT_EQ(start_level(run.lines().front()), std::min(after_second["UnlockLevelValue"], 15))
      << run.lines().front();
  for (auto& l : level_lines(run.lines())) played.push_back(l.number);
  auto final_store = read_store(store_folder);
  for (auto& key : kGrowingKeys) {
    if (key != "Coins") {
      EXPECT_GE(final_store.at(key), after_second.at(key)) << key;
    }
  }
  EXPECT_EQ(final_store.at("UnlockLevelValue"), 15);
  EXPECT_EQ(final_store.at("UnlockBike1"), 1);
  EXPECT_EQ(summary_values(run.lines())["UnlockLevelValue"], 15);
  for (int level = 1; level <= 15; ++level)
    EXPECT_TRUE(std::find(played.begin(), played.end(), level) != played.end())
        << "level " << level << " was never played";
}

}  // namespace

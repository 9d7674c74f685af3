// The local analytics SDK: value texts, the trace, and the JSON-lines file its writer appends to.
#include "platform/services/local_analytics.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "platform/engine/core/trace.hpp"
#include "platform/services/analytics_sdk.hpp"
#include "tests/support/test_engine.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using services::LocalAnalytics;

struct TextCase {
  float value;
  const char* text;
};
// GoogleTest finds this overload through argument-dependent lookup and prints the parameter as its
// expected text in test listings and failures, rather than as the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.text;
}

class DecimalText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DecimalText, IsTheShortestDecimalThatReadsBack) {
  EXPECT_EQ(services::decimal_text(GetParam().value), GetParam().text);
}

// The comparison is on exact text. 0.1f is really stored as about 0.100000001, yet "0.1" already
// reads back as the same float, so no further digits may appear. Negative zero loses its sign, and
// 1e7f is spelled out without an exponent.
INSTANTIATE_TEST_SUITE_P(Values, DecimalText,
                         ::testing::Values(TextCase{1.0f, "1"}, TextCase{12.0f, "12"},
                                           TextCase{0.0f, "0"}, TextCase{-0.0f, "0"},
                                           TextCase{2.5f, "2.5"}, TextCase{-3.0f, "-3"},
                                           TextCase{0.1f, "0.1"}, TextCase{1e7f, "10000000"},
                                           TextCase{16777216.0f, "16777216"},
                                           TextCase{0.001f, "0.001"}));

class LocalAnalyticsFile : public cafe_test::EngineTest {
 protected:
  // The process id keeps test processes running side by side apart, and the counter separates
  // fixtures within one process. Removing the folder first clears what an earlier process with the
  // same id may have left.
  LocalAnalyticsFile() {
    static std::atomic<int> counter{0};
    folder_ = fs::temp_directory_path() / ("cafe-analytics-test-" + std::to_string(::getpid()) +
                                           "-" + std::to_string(++counter));
    fs::remove_all(folder_);
  }
  // The analytics state is static and outlives the fixture, so it is closed here to keep the next
  // test from inheriting an open file. Closing comes before the removal so that the folder goes
  // only once writing has ended.
  ~LocalAnalyticsFile() override {
    LocalAnalytics::close();
    fs::remove_all(folder_);
  }

  // Call this after a close or a flush, when the lines have reached the disk. A malformed line
  // makes the parse throw and fails the test; a missing file gives an empty list.
  std::vector<json> lines() const {
    std::vector<json> out;
    std::ifstream in(folder_ / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
  }
  services::AnalyticsSdk& sdk() { return LocalAnalytics::instance(); }

  fs::path folder_;
};

TEST_F(LocalAnalyticsFile, EveryEventIsTracedAndWrittenAsOneLineWithSessionAndTimestamp) {
  LocalAnalytics::open(folder_ / "nested");  // a missing folder is created
  // lines() reads from folder_, so it has to follow the file into the nested folder.
  folder_ /= "nested";
  sdk().initialize();
  sdk().design_event("MainMenu:RateUs:1");
  sdk().progression_event(services::ProgressionStatus::Complete, "GamePlay", "Level", 3);
  sdk().ad_event(services::AnalyticsAdAction::RewardReceived,
                 services::AnalyticsAdType::RewardedVideo, "MainMenu", "1");
  ASSERT_TRUE(LocalAnalytics::close());

  std::vector<json> traced;
  for (auto& e : engine().trace().since(0))
    if (e.kind == "analytics") traced.push_back(e.data);
  auto written = lines();
  // One line for each of the four calls above: index 0 is the initialize, 1 to 3 the design,
  // progression and ad events.
  ASSERT_EQ(written.size(), 4u);
  ASSERT_EQ(traced.size(), 4u);
  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  for (std::size_t i = 0; i < written.size(); ++i) {
    // A copy, because the erasing below must leave the session of written[0] in place for the
    // later rounds.
    json line = written[i];
    EXPECT_EQ(line["session"], written[0]["session"]) << i;
    EXPECT_TRUE(std::regex_match(line["ts"].get<std::string>(), iso)) << line["ts"];
    EXPECT_FALSE(line["session"].get<std::string>().empty());
    // Session and timestamp exist only in the file. Without them each line must equal the trace
    // event at the same index, which checks the order as well.
    line.erase("session");
    line.erase("ts");
    EXPECT_EQ(line, traced[i]) << "line " << i << " differs from its trace event";
  }
  EXPECT_EQ(written[1]["id"], "MainMenu:RateUs:1");
  EXPECT_EQ(written[2]["status"], "complete");
  EXPECT_EQ(written[2]["score"], 3);
  EXPECT_EQ(written[3]["action"], "reward_received");
}

TEST_F(LocalAnalyticsFile, OnlyEventsWhileOpenReachTheFileAndReopeningAppends) {
  sdk().design_event("before:open:1");
  LocalAnalytics::open(folder_);
  sdk().design_event("first:run:1");
  LocalAnalytics::close();
  sdk().design_event("while:closed:1");
  LocalAnalytics::open(folder_);
  sdk().design_event("second:run:1");
  // A flush is enough to read the file while it is still open; the fixture's destructor closes it.
  ASSERT_TRUE(LocalAnalytics::flush());

  auto written = lines();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0]["id"], "first:run:1");
  EXPECT_EQ(written[1]["id"], "second:run:1");
  EXPECT_NE(written[0]["session"], written[1]["session"]) << "every open starts a new session";
}

TEST_F(LocalAnalyticsFile, EndingTheSessionStartsANewOneWithTheNextEvent) {
  LocalAnalytics::open(folder_);
  sdk().design_event("a:b:1");
  // Ending the session writes a line of its own, still under the old session id, so two design
  // events give three lines.
  sdk().end_session();
  sdk().design_event("c:d:1");
  LocalAnalytics::close();

  auto written = lines();
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1]["type"], "end_session");
  EXPECT_EQ(written[0]["session"], written[1]["session"]);
  EXPECT_NE(written[1]["session"], written[2]["session"]);
}

TEST_F(LocalAnalyticsFile, TextsThatAreNotUtf8AreWrittenWithoutStoppingTheWriter) {
  LocalAnalytics::open(folder_);
  // The bytes 0xff and 0xfe never occur in UTF-8, and nlohmann's dump throws on such text by
  // default. The event must still give a parseable line, as the count of two shows.
  sdk().design_event(std::string("bad:\xff\xfe:1"));
  sdk().design_event("good:after:1");
  ASSERT_TRUE(LocalAnalytics::close());
  auto written = lines();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1]["id"], "good:after:1");
}

TEST_F(LocalAnalyticsFile, AnUnwritableFolderIsReportedAtCloseAndEventsStillTrace) {
  fs::create_directories(folder_);
  // A directory cannot be opened for writing even by root, so the failure does not depend on which
  // user runs the test, as file permissions would.
  fs::create_directory(folder_ / "analytics.jsonl");  // a folder where the file should be
  LocalAnalytics::open(folder_);
  sdk().design_event("lost:line:1");
  EXPECT_FALSE(LocalAnalytics::close());

  bool traced = false;
  // The kind is tested first, so the id is looked up only in analytics events; those without one
  // fall back to an empty text.
  for (auto& e : engine().trace().since(0))
    traced |= e.kind == "analytics" && e.data.value("id", "") == "lost:line:1";
  EXPECT_TRUE(traced);
  LocalAnalytics::open(folder_ / "elsewhere");
  EXPECT_TRUE(LocalAnalytics::close()) << "a fresh open forgets the earlier failure";
}

}  // namespace

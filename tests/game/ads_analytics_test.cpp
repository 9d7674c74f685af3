// Each Analytics operation against the analytics events it sends, read back from the trace.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/ads/Analytics.hpp"
#include "platform/engine/core/trace.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;

// The operation is stored and not run, so it executes inside the test, after the trace position
// has been taken. The events are the complete list expected from it.
struct AnalyticsCase {
  const char* name;
  std::function<void()> call;
  std::vector<json> events;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const AnalyticsCase& c, std::ostream* os) {
  *os << c.name;
}

json design(const std::string& id) {
  return {{"type", "design"}, {"id", id}};
}
// The level number travels as the score, while p1 and p2 are the same for each level event.
// LogLevelStart(4) therefore gives a score of 4 here and the 4 again at the end of its design id.
json progression(const std::string& status, int score) {
  return {{"type", "progression"},
          {"status", status},
          {"p1", "GamePlay"},
          {"p2", "Level"},
          {"score", score}};
}
// The call's text ends up in sdk and its number, as text, in placement:
// rewardedVideoFailed("Gameplay", 7) gives sdk "Gameplay" and placement "7".
json ad(const std::string& action, const std::string& sdk, const std::string& placement) {
  return {{"type", "ad"},
          {"action", action},
          {"ad_type", "rewarded_video"},
          {"sdk", sdk},
          {"placement", placement}};
}

// The table is a function-local static, built on the first call, so it is ready when the suite is
// instantiated during static initialization.
const std::vector<AnalyticsCase>& cases() {
  static const std::vector<AnalyticsCase> table = {
      {"initialize", [] { Analytics::initialize(1); }, {{{"type", "init"}}}},
      {"LogScreen", [] { Analytics::LogScreen("Lobby"); }, {design("screenName:Lobby")}},
      {"LogEventWhole",
       [] { Analytics::LogEvent("MainMenu", "RateUs", 1); },
       {design("MainMenu:RateUs:1")}},
      {"LogEventKeepsSpacesInNames",
       [] { Analytics::LogEvent("Gameplay", "RewardGiven On LevelFailed", 1); },
       {design("Gameplay:RewardGiven On LevelFailed:1")}},
      {"LogEventFraction", [] { Analytics::LogEvent("A", "B", 2.5f); }, {design("A:B:2.5")}},
      {"LogEventNegative", [] { Analytics::LogEvent("A", "B", -12); }, {design("A:B:-12")}},
      {"LogEventLargeWholeHasNoExponent",
       [] { Analytics::LogEvent("A", "B", 1e7f); },
       {design("A:B:10000000")}},
      {"LogEventEmptyPartsPassAsTheyCome", [] { Analytics::LogEvent("", "", 0); }, {design("::0")}},
      {"LogLevelStart",
       [] { Analytics::LogLevelStart(4); },
       {progression("start", 4), design("LevelStart:levelNumber:4")}},
      {"LogLevelBikeSelectionIsALevelStart",
       [] { Analytics::LogLevelBikeSelection(2); },
       {progression("start", 2), design("LevelStart:levelNumber:2")}},
      {"LogLevelComplete",
       [] { Analytics::LogLevelComplete(3); },
       {progression("complete", 3), design("LevelComplete:levelNumber:3")}},
      {"LogLevelFail",
       [] { Analytics::LogLevelFail(10); },
       {progression("fail", 10), design("LevelFail:levelNumber:10")}},
      {"rewardedVideoFailed",
       [] { Analytics::rewardedVideoFailed("Gameplay", 7); },
       {ad("failed_show", "Gameplay", "7")}},
      {"rewardGivenToUser",
       [] { Analytics::rewardGivenToUser("MainMenu", -1); },
       {ad("reward_received", "MainMenu", "-1")}},
      {"GameOver", [] { Analytics::GameOver(); }, {{{"type", "end_session"}}}},
  };
  return table;
}

class AnalyticsEvents : public cafe_test::EngineTest,
                        public ::testing::WithParamInterface<AnalyticsCase> {};

TEST_P(AnalyticsEvents, SendsExactlyTheseEventsInOrder) {
  // Events recorded while the engine started have lower sequence numbers and are left out.
  std::uint64_t since = engine().trace().next_seq();
  GetParam().call();
  std::vector<json> sent;
  // Other kinds of trace events are skipped, so an operation may cause them without failing its
  // case.
  for (auto& e : engine().trace().since(since))
    if (e.kind == "analytics") sent.push_back(e.data);
  // Compared as whole JSON arrays: a missing, extra or reordered event fails, and so does an
  // additional field.
  EXPECT_EQ(json(sent), json(GetParam().events));
}

// The case names become part of the test names, so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, AnalyticsEvents, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The protocol's `static` command reaches the values the run keeps for the platform's services
// (the rate pop-up, the minimap, the ad network, the random seed) by the same names and with the
// same refusals as the game's statics, and a new run starts them from their initial values.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/session_fixture.hpp"

namespace {

using nlohmann::json;

json static_request(const std::string& name) {
  return {{"cmd", "static"}, {"name", name}};
}
json static_request(const std::string& name, const json& value) {
  return {{"cmd", "static"}, {"name", name}, {"value", value}};
}

const json kDefaultAds = {{"fill", true}, {"load_seconds", 0.5}, {"show", "reward"}};

TEST(RunnerRunValues, StaticReadsAndWritesTheRunsValuesAndANewRunStartsThemAgain) {
  game_test::FreshSession run("run-values", 7);
  const struct {
    const char* name;
    json initial;
    json written;  // null: read only
  } values[] = {
      {"RatePopup.counted", 0, 4},
      {"RatePopup.showing", false, true},
      {"Minimap.target", nullptr, nullptr},
      {"SimulatedAdNetwork.behaviour",
       kDefaultAds,
       {{"fill", false}, {"load_seconds", 2.0}, {"show", "manual"}}},
      {"Random", 7, nullptr},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(run.send(static_request(v.name)),
              (json{{"ok", true}, {"name", v.name}, {"value", v.initial}}));
    if (!v.written.is_null()) {
      EXPECT_EQ(run.send(static_request(v.name, v.written))["value"], v.written);
      EXPECT_EQ(run.send(static_request(v.name))["value"], v.written);
    }
  }
  // The ad network's own command sees what `static` wrote, and the other way round.
  EXPECT_EQ(run.send({{"cmd", "ads"}})["show"], "manual");
  run.send({{"cmd", "ads"}, {"show", "close"}});
  EXPECT_EQ(run.send(static_request("SimulatedAdNetwork.behaviour"))["value"]["show"], "close");

  run.send({{"cmd", "restart_app"}});
  for (const auto& v : values) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(run.send(static_request(v.name))["value"], v.initial)
        << "a new run starts from the initial value (and from the same seed)";
  }
}

TEST(RunnerRunValues, RefusedReadsAndWritesCarryTheStaticsCodes) {
  game_test::FreshSession run("run-values-refused");
  const struct {
    json request;
    const char* code;
    const char* error;
  } cases[] = {
      {static_request("RatePopup.count"), "not_found", "unknown static 'RatePopup.count'"},
      {static_request("RatePopup.counted", "two"), "bad_request",
       "'RatePopup.counted' cannot be set to \"two\""},
      {static_request("RatePopup.counted", 4294967298LL), "bad_request",
       "'RatePopup.counted' cannot be set to 4294967298"},
      {static_request("RatePopup.showing", 1), "bad_request",
       "'RatePopup.showing' cannot be set to 1"},
      {static_request("Minimap.target", "Player"), "bad_request",
       "'Minimap.target' cannot be set to \"Player\""},
      {static_request("SimulatedAdNetwork.behaviour", {{"show", "sometimes"}}), "bad_request",
       "'SimulatedAdNetwork.behaviour' cannot be set to {\"show\":\"sometimes\"}"},
      {static_request("Random", 5), "bad_request", "'Random' cannot be set to 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.dump());
    EXPECT_EQ(run.session().handle(c.request),
              (json{{"ok", false}, {"code", c.code}, {"error", c.error}}));
  }
  EXPECT_EQ(run.send(static_request("RatePopup.counted"))["value"], 0);
  EXPECT_EQ(run.send(static_request("SimulatedAdNetwork.behaviour"))["value"], kDefaultAds)
      << "a refused write changes nothing";
}

}  // namespace

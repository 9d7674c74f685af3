// The ad manager in the shipped menu, driven through cafe-sim as a tester drives it: ads start
// only after consent, hold all three formats, mark requests as consent says, and a rewarded
// request without fill fails before it returns.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/scenarios/sim_client.hpp"

namespace {

using nlohmann::json;

class AdsThroughRunner : public ::testing::Test {
 protected:
  json send(json request) {
    json reply = sim_.send(request);
    EXPECT_TRUE(reply.value("ok", false)) << request << " -> " << reply;
    return reply;
  }
  std::uint64_t next() { return send({{"cmd", "events"}, {"since", 0}})["next"]; }
  json ad_events(std::uint64_t since, const std::string& op) {
    json out = json::array();
    json reply = send({{"cmd", "events"}, {"since", since}});
    for (auto& e : reply["events"])
      if (e["kind"] == "ad" && e.value("op", "") == op) out.push_back(e);
    return out;
  }
  json held(const std::string& name) {
    return send({{"cmd", "static"}, {"name", "MobAdsNetwork." + name}})["value"];
  }
  int panel(const std::string& field) {
    return send({{"cmd", "field"}, {"component", "AdsCallingScript"}, {"name", field}})["value"];
  }
  void accept_consent() {
    send({{"cmd", "until"}, {"object", "PrivacyPolicyPanel"}, {"active", true}, {"timeout", 5}});
    send({{"cmd", "press"}, {"op", "MainMenuGame.OnAccept"}});
  }
  // The interstitial units the shipped settings list.
  static json interstitial_ids() {
    std::ifstream in(cafe_test::sim_content() / "settings.json");
    return json::parse(in).at("InterstitialIds");
  }

  cafe_test::SimClient sim_;
};

TEST_F(AdsThroughRunner, AfterConsentTheManagerHoldsABannerTheFirstInterstitialAndARewardedAd) {
  send({{"cmd", "seconds"}, {"s", 1}});
  EXPECT_TRUE(ad_events(0, "initialize").empty()) << "ads started before consent";
  auto since = next();
  accept_consent();
  send({{"cmd", "seconds"}, {"s", 1}});

  EXPECT_FALSE(ad_events(since, "initialize").empty());
  auto consent = ad_events(since, "consent");
  ASSERT_FALSE(consent.empty());
  EXPECT_EQ(consent[0]["granted"], true);
  EXPECT_EQ(held("bannerView")["loaded"], true);
  EXPECT_EQ(held("rewardedAd")["loaded"], true);
  json interstitial = held("interstitial");
  EXPECT_EQ(interstitial["loaded"], true);
  const json ids = interstitial_ids();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(interstitial["unit"], ids.front());
  for (auto& load : ad_events(since, "load")) {
    EXPECT_EQ(load["keywords"], json::array({"game"})) << load;
    EXPECT_EQ(load["extras"], json::object()) << "consent given, yet non-personalised: " << load;
  }
}

TEST_F(AdsThroughRunner, RequestsWithoutConsentAreNonPersonalised) {
  send({{"cmd", "pref"}, {"key", "ConsentSet"}, {"value", 0}});
  send({{"cmd", "restart_app"}});
  auto since = next();
  send({{"cmd", "call"}, {"component", "AdsCallingScript"}, {"op", "InitializeAds"}});
  send({{"cmd", "seconds"}, {"s", 1}});
  auto loads = ad_events(since, "load");
  EXPECT_EQ(loads.size(), 3u);
  for (auto& load : loads) {
    EXPECT_EQ(load["keywords"], json::array({"game"})) << load;
    EXPECT_EQ(load["extras"], json({{"npa", "1"}})) << load;
  }
  auto consent = ad_events(since, "consent");
  ASSERT_FALSE(consent.empty());
  EXPECT_EQ(consent[0]["granted"], false);
}

TEST_F(AdsThroughRunner, ARewardedRequestWithNoFillFailsBeforeItReturns) {
  accept_consent();
  send({{"cmd", "seconds"}, {"s", 1}});
  send({{"cmd", "ads"}, {"fill", false}});
  send({{"cmd", "call"}, {"component", "AdsCallingScript"}, {"op", "ShowRewardedAd"}});
  send({{"cmd", "frames"}, {"n", 2}});
  EXPECT_EQ(panel("success"), 1) << "the video loaded before the network ran dry";
  send({{"cmd", "seconds"}, {"s", 1}});
  auto since = next();
  EXPECT_EQ(ad_events(0, "load_failed").size(), 1u);
  send({{"cmd", "call"}, {"component", "AdsCallingScript"}, {"op", "ShowRewardedAd"}});
  EXPECT_EQ(panel("fails"), 1);
  EXPECT_EQ(ad_events(since, "load").size(), 1u) << "the request starts a fresh load";
}

}  // namespace

namespace {

// The whole story and levels 11 to 15 played by the autoplay on a fresh data folder with the
// shipped settings: the game asks for an interstitial at every level end, pause and screen
// change, and the network lets at most one through per 90 s of play, none in the first minute;
// the rate pop-up, answered "Later", asks at most twice.
TEST(AdsPacing, ASessionOfTheStoryShowsAtMostOneInterstitialPer90SecondsAndTheRatePopUpTwice) {
  cafe_test::TempFolder folder;
  const auto trace = folder.path() / "trace.jsonl";
  cafe_test::SimResult r = cafe_test::run_sim({"--content", cafe_test::sim_content().string(),
                                               "--data", (folder.path() / "data").string(),
                                               "--autoplay", "--trace", trace.string()});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<double> shown;
  int requests = 0, rate_prompts = 0;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const json e = json::parse(line);
    const double at = e.value("frame", 0) / 60.0;  // the runner's frames are 1/60 s
    if (e.value("kind", "") == "ad" && e.value("format", "") == "interstitial") {
      requests += e.value("op", "") == "show";
      if (e.value("op", "") == "shown") shown.push_back(at);
    }
    rate_prompts += e.value("kind", "") == "rate" && e.value("op", "") == "show";
  }
  EXPECT_GE(requests, 15) << "the game still asks at every level's end";
  ASSERT_FALSE(shown.empty()) << "the cap lets some through";
  EXPECT_GE(shown.front(), 60.0) << "an interstitial in the run's first minute";
  for (std::size_t i = 1; i < shown.size(); ++i)
    EXPECT_GE(shown[i] - shown[i - 1], 90.0)
        << "interstitials at " << shown[i - 1] << " s and " << shown[i] << " s";
  EXPECT_GE(rate_prompts, 1);
  EXPECT_LE(rate_prompts, 2);
}

}  // namespace

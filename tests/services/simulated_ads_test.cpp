// The simulated ad network: when its callbacks arrive, what each behaviour does with a shown ad,
// the manual outcome, the pacing of interstitials, and that a new run starts from the defaults.
#include "platform/services/simulated_ads.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/services/device.hpp"
#include "platform/services/register.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;
using services::AdBehaviour;
using services::SimulatedAdNetwork;

// Fixture for the tests below, which check the network from two sides: a log filled by the test's
// own handlers, and the engine's trace, where the network's events have kind "ad" and an "op"
// naming the step.
class SimulatedAds : public cafe_test::EngineTest {
 protected:
  SimulatedAds() { services::register_services(); }
  // Fetched on each call rather than kept, since one test replaces engine_ midway and must then
  // see the new run's values.
  SimulatedAdNetwork& net() { return SimulatedAdNetwork::instance(); }

  // The ops of the "ad" events since `since`, in order.
  std::vector<std::string> ops(std::uint64_t since = 0) const {
    std::vector<std::string> out;
    // `since` is a trace sequence number and is itself included: next_seq() taken before an action
    // selects just what followed, and 0 takes the trace from its start.
    for (auto& e : engine_->trace().since(since))
      if (e.kind == "ad") out.push_back(e.data.value("op", ""));
    return out;
  }
  std::vector<json> events(const std::string& op) const {
    std::vector<json> out;
    for (auto& e : engine_->trace().since(0))
      if (e.kind == "ad" && e.data.value("op", "") == op) out.push_back(e.data);
    return out;
  }

  // A rewarded ad that counts its callbacks into `log`.
  std::shared_ptr<services::RewardedAd> rewarded(std::vector<std::string>& log) {
    // The handlers hold a reference to `log`, so the vector must outlive any callback the ad can
    // still deliver. The failure handlers drop the error and keep only the callback's name.
    auto ad = net().create_rewarded("unit-r");
    ad->on_loaded.connect([&log] { log.push_back("loaded"); });
    ad->on_failed_to_load.connect(
        [&log](const services::AdError&) { log.push_back("load_failed"); });
    ad->on_opening.connect([&log] { log.push_back("opening"); });
    ad->on_failed_to_show.connect(
        [&log](const services::AdError&) { log.push_back("failed_to_show"); });
    ad->on_user_earned_reward.connect([&log](const services::Reward&) { log.push_back("reward"); });
    ad->on_closed.connect([&log] { log.push_back("closed"); });
    return ad;
  }
  // A rewarded ad that has loaded, its log emptied.
  std::shared_ptr<services::RewardedAd> loaded_rewarded(std::vector<std::string>& log) {
    auto ad = rewarded(log);
    ad->load(request());
    // Relies on a behaviour that fills and loads within a second, as the default 0.5 s does. A
    // test that sets a slower or unfilled one beforehand would get an ad that is not loaded.
    seconds(1);
    log.clear();
    return ad;
  }
  services::AdRequest request() const {
    return services::AdRequestBuilder().add_keyword("game").add_extra("npa", "1").build();
  }
};

TEST_F(SimulatedAds, LoadReportsAfterItsRealLoadTimeAndNeverInsideTheCall) {
  net().set_behaviour({.fill = true, .load_seconds = 0.5});
  std::vector<std::string> log;
  auto ad = rewarded(log);
  engine().set_time_scale(0);  // load time is real time
  ad->load(request());
  EXPECT_TRUE(log.empty());
  // The 0.5 s end between frame 29 and frame 31, so the two checks bracket the moment instead of
  // naming the exact frame.
  frames(29);
  EXPECT_TRUE(log.empty()) << "reported before its load time";
  EXPECT_FALSE(ad->is_loaded());
  frames(2);
  EXPECT_EQ(log, std::vector<std::string>{"loaded"});
  EXPECT_TRUE(ad->is_loaded());

  auto load = events("load").at(0);
  EXPECT_EQ(load["format"], "rewarded");
  EXPECT_EQ(load["unit"], "unit-r");
  EXPECT_EQ(load["keywords"], json::array({"game"}));
  EXPECT_EQ(load["extras"], json({{"npa", "1"}}));
  EXPECT_EQ(events("loaded").at(0)["extras"], json({{"npa", "1"}}));
}

TEST_F(SimulatedAds, NoFillFailsTheLoadAndAReloadCancelsTheEarlierOne) {
  std::vector<std::string> log;
  auto ad = rewarded(log);
  net().set_behaviour({.fill = false, .load_seconds = 0.2});
  ad->load(request());
  seconds(0.1);
  net().set_behaviour({.fill = true, .load_seconds = 0.2});
  ad->load(request());  // the first load's outcome is stale now
  // The first load would report 0.2 s after its start, 0.1 s ahead of the second. Had it survived
  // the reload, the log would hold two entries instead of one.
  seconds(0.5);
  EXPECT_EQ(log, std::vector<std::string>{"loaded"});
  ad->load(request());
  EXPECT_FALSE(ad->is_loaded()) << "a reload starts from not loaded";

  // With no load time at all the failure still waits for a frame: the count is 0 right after
  // load() and 1 a frame later.
  net().set_behaviour({.fill = false, .load_seconds = 0});
  auto other = net().create_interstitial("unit-i");
  int failed = 0;
  other->on_failed_to_load.connect([&](const services::AdError& e) {
    ++failed;
    EXPECT_EQ(e.message, "No fill");
  });
  other->load(request());
  EXPECT_EQ(failed, 0);
  frames(1);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(events("load_failed").back()["format"], "interstitial");
}

// One automatic outcome and what it should produce. Manual has no row because it needs a call to
// resolve(), and is tested on its own.
struct ShowCase {
  const char* name;
  AdBehaviour::Show show;
  std::vector<std::string> callbacks;  // after the load, in order
  std::vector<std::string> ops;        // the trace from the show on
};
// GoogleTest finds this function by the argument's type and prints the name for a failing case;
// without it the message would show the struct's raw bytes.
void PrintTo(const ShowCase& c, std::ostream* os) {
  *os << c.name;
}

class SimulatedShow : public SimulatedAds, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(SimulatedShow, ShownRewardedAdEndsAsTheBehaviourSays) {
  std::vector<std::string> log;
  auto ad = loaded_rewarded(log);
  // Set after the load, which ran under the default behaviour, so the test also shows that the
  // outcome does not depend on what was set when the ad loaded.
  net().set_behaviour({.show = GetParam().show});
  // Taken just before show(), so that ops(mark) leaves out the load and its report.
  std::uint64_t mark = engine().trace().next_seq();
  ad->show();
  EXPECT_TRUE(log.empty()) << "nothing is reported inside show()";
  EXPECT_TRUE(net().showing());
  EXPECT_EQ(net().showing_format(), "rewarded");
  frames(3);
  EXPECT_EQ(log, GetParam().callbacks);
  // The trace has one entry more than the callbacks: "show" records the request itself, and
  // "shown" or "show_failed" what became of it.
  EXPECT_EQ(ops(mark), GetParam().ops);
  EXPECT_FALSE(net().showing());
  EXPECT_FALSE(ad->is_loaded()) << "an ad is shown once";
}

// An ad that fails to show gets neither opening nor closed, so code that resumes the game on
// closed has to handle failed_to_show as well. The function at the end turns each name into part
// of the test's name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Behaviours, SimulatedShow,
    ::testing::Values(
        ShowCase{"Reward",
                 AdBehaviour::Show::Reward,
                 {"opening", "reward", "closed"},
                 {"show", "shown", "reward", "closed"}},
        ShowCase{
            "Close", AdBehaviour::Show::Close, {"opening", "closed"}, {"show", "shown", "closed"}},
        ShowCase{"Fail", AdBehaviour::Show::Fail, {"failed_to_show"}, {"show", "show_failed"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatedAds, DefaultRewardArrivesTheFrameAfterTheAdIsShown) {
  std::vector<std::string> log;
  auto ad = loaded_rewarded(log);
  ad->show();
  // The first frame delivers opening, the second reward and closed together, so showing() stays
  // true in between.
  frames(1);
  EXPECT_EQ(log, std::vector<std::string>{"opening"});
  EXPECT_TRUE(net().showing());
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"opening", "reward", "closed"}));
}

TEST_F(SimulatedAds, ManualAdWaitsForItsOutcome) {
  net().set_behaviour({.show = AdBehaviour::Show::Manual});
  EXPECT_FALSE(net().resolve("reward")) << "nothing waits yet";
  std::vector<std::string> log;
  auto ad = loaded_rewarded(log);
  ad->show();
  // Two seconds are far more than the two frames an automatic outcome takes, so nothing stands in
  // for the missing answer.
  seconds(2);
  EXPECT_EQ(log, std::vector<std::string>{"opening"});
  EXPECT_TRUE(net().waiting_for_outcome());
  // An unknown outcome is refused without using up the ad's one answer: the valid one that follows
  // is still accepted.
  EXPECT_FALSE(net().resolve("bogus"));
  ASSERT_TRUE(net().resolve("reward"));
  EXPECT_FALSE(net().resolve("reward")) << "one outcome per ad";
  EXPECT_EQ(log, std::vector<std::string>{"opening"}) << "the outcome arrives on the next frame";
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"opening", "reward", "closed"}));
  EXPECT_FALSE(net().showing());
}

TEST_F(SimulatedAds, InterstitialThatIsNotLoadedOrMeetsAnotherAdOnScreenFailsToShow) {
  auto first = net().create_interstitial("a");
  auto second = net().create_interstitial("b");
  int failed = 0, closed = 0;
  // The braces copy the shared pointers, not the ads, so the handlers end up on the same two ads
  // the test goes on to use.
  for (auto& ad : {first, second}) {
    ad->on_failed_to_show.connect([&](const services::AdError&) { ++failed; });
    ad->on_closed.connect([&] { ++closed; });
  }
  first->show();  // not loaded
  frames(1);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(net().showing());

  first->load(request());
  second->load(request());
  seconds(1);
  net().set_behaviour({.show = AdBehaviour::Show::Manual});
  first->show();
  // The first ad holds the screen, so this one is refused and the count goes from 1 to 2, while
  // the first keeps waiting for its outcome.
  second->show();
  frames(2);
  EXPECT_EQ(failed, 2) << "only one full-screen ad at a time";
  EXPECT_EQ(net().showing_format(), "interstitial");
  ASSERT_TRUE(net().resolve("reward"));
  frames(1);
  EXPECT_EQ(closed, 1) << "an interstitial earns nothing; it closes";
  EXPECT_TRUE(events("reward").empty());
}

TEST_F(SimulatedAds, BannerIsVisibleOnceLoadedUntilHiddenAndADestroyedOneStaysSilent) {
  auto banner =
      net().create_banner("ban", services::AdSize::SmartBanner, services::AdPosition::Top);
  int loaded = 0;
  banner->on_loaded.connect([&] { ++loaded; });
  banner->load(request());
  EXPECT_FALSE(banner->visible());
  seconds(1);
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(banner->visible());
  banner->hide();
  EXPECT_FALSE(banner->visible());
  // Hiding keeps the loaded ad, so show() makes it visible again without another load.
  banner->show();
  EXPECT_TRUE(banner->visible());

  banner->load(request());
  // Destroyed with a load still pending: the trace below ends in "load", "destroy", with no second
  // "loaded".
  banner->destroy();
  seconds(1);
  EXPECT_EQ(loaded, 1) << "a destroyed banner reports nothing";
  EXPECT_EQ(ops(), (std::vector<std::string>{"load", "loaded", "hide", "show", "load", "destroy"}));
}

TEST_F(SimulatedAds, HandlersRemovedWhileDeliveringStopFromTheNextDelivery) {
  std::vector<std::string> log;
  auto ad = net().create_interstitial("x");
  // Declared ahead of the first handler, which captures it by reference, and assigned below before
  // any load can deliver.
  engine::Connection second;
  ad->on_loaded.connect([&] {
    log.push_back("first");
    second.disconnect();
  });
  second = ad->on_loaded.connect([&] { log.push_back("second"); });
  ad->load(request());
  seconds(1);
  ad->load(request());
  seconds(1);
  // The first delivery calls both handlers, although the first one disconnects the second halfway
  // through; the second delivery calls only the first. That makes three entries.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "first"}));
}

TEST_F(SimulatedAds, InitializeCompletesOnTheNextFrameOncePerCall) {
  int completions = 0;
  net().initialize([&](const services::InitializationStatus&) { ++completions; });
  // A second call before the first has completed is neither merged with it nor dropped: each gets
  // its own completion.
  net().initialize([&](const services::InitializationStatus&) { ++completions; });
  EXPECT_EQ(completions, 0);
  frames(1);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(net().initialize_calls(), 2);
  net().set_mediation_consent(false);
  // Consent is an optional, and an empty one does not equal false, so this passes only if the
  // refusal was really stored.
  EXPECT_EQ(net().mediation_consent(), false);
  EXPECT_EQ(events("consent").at(0)["granted"], false);
}

TEST_F(SimulatedAds, ANewRunStartsFromTheDefaultsAndDropsWhatWasPending) {
  // Each of the three settings differs from its default, so any that leaked into the next run
  // would show.
  net().set_behaviour({.fill = false, .load_seconds = 3, .show = AdBehaviour::Show::Manual});
  std::vector<std::string> log;
  auto ad = rewarded(log);
  ad->load(request());
  net().set_mediation_consent(true);

  // Resetting first ends the old engine before the new one is built; the assignment alone would
  // have both alive for a moment.
  engine_.reset();  // the run ends; the game still holds its ad
  engine_ = std::make_unique<engine::Engine>();
  AdBehaviour b = net().behaviour();
  EXPECT_TRUE(b.fill);
  EXPECT_DOUBLE_EQ(b.load_seconds, 0.5);
  EXPECT_EQ(b.show, AdBehaviour::Show::Reward);
  EXPECT_FALSE(net().mediation_consent().has_value());
  EXPECT_EQ(net().initialize_calls(), 0);
  // Longer than the 3 s the earlier run's load was given, so a callback that survived would have
  // arrived by now.
  seconds(4);
  EXPECT_TRUE(log.empty()) << "a callback from the earlier run arrived";

  // Resetting the network within a run drops what it had pending too.
  ad->load(request());
  net().reset();
  // The load before the reset would have reported after the default 0.5 s.
  seconds(1);
  EXPECT_TRUE(log.empty()) << "a callback from before the reset arrived";
}

TEST_F(SimulatedAds, TheBehaviourIsReadAndWrittenByNameAsJson) {
  const engine::NamedValue* entry = engine::NamedValues::find("SimulatedAdNetwork.behaviour");
  ASSERT_NE(entry, nullptr);
  // Compared as parsed JSON, so the order of the keys and the spacing do not matter.
  EXPECT_EQ(json::parse(entry->read(*engine_)),
            json({{"fill", true}, {"load_seconds", 0.5}, {"show", "reward"}}));
  EXPECT_TRUE(entry->write(*engine_, R"({"show":"close"})"));
  EXPECT_EQ(net().behaviour().show, AdBehaviour::Show::Close);
  EXPECT_TRUE(entry->write(*engine_, R"({"fill":false,"load_seconds":2})"));
  EXPECT_EQ(json::parse(entry->read(*engine_)),
            json({{"fill", false}, {"load_seconds", 2.0}, {"show", "close"}}))
      << "settings a write does not name are kept";
  // The fourth text pairs a valid fill with an unknown show. The stored fill is false at this
  // point, so a write applied setting by setting would leave it true; the whole text must be
  // checked before anything is stored.
  for (const char* refused :
       {R"({"show":"sometimes"})", R"({"load_seconds":-1})", R"({"fill":"yes"})",
        R"({"fill":true,"show":"sometimes"})", R"("reward")", "not json"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(entry->write(*engine_, refused));
  }
  EXPECT_EQ(json::parse(entry->read(*engine_)),
            json({{"fill", false}, {"load_seconds", 2.0}, {"show", "close"}}))
      << "a refused write changes nothing";
}

TEST_F(SimulatedAds, AThrowingHandlerIsLoggedAndLaterCallbacksStillArrive) {
  auto a = net().create_interstitial("a");
  auto b = net().create_interstitial("b");
  int b_loaded = 0;
  a->on_loaded.connect([] { throw std::runtime_error("broken screen"); });
  b->on_loaded.connect([&] { ++b_loaded; });
  // Both loads take the same time, so the exception is thrown around the moment b's report is due
  // and must not carry it away.
  a->load(request());
  b->load(request());
  seconds(1);
  EXPECT_EQ(b_loaded, 1);
  bool reported = false;
  // The exception's own text has to reach the log, so that a broken handler is contained but not
  // hidden.
  for (auto& line : log_lines()) reported |= line.find("broken screen") != std::string::npos;
  EXPECT_TRUE(reported);
}

}  // namespace

namespace {

// The release settings' pacing for one test, and none again after it.
class PacedAds : public SimulatedAds {
 protected:
  PacedAds() {
    engine::Settings::merge_json(R"({"InterstitialIntervalSeconds": 90,
        "InterstitialFirstAfterSeconds": 60, "InterstitialAfterRewardedSeconds": 60})");
  }
  // Runs after a failed test too. The settings are set through a static call and not on the
  // engine, and with them left in place an interstitial shown a second into a later test's run
  // would be capped.
  ~PacedAds() override {
    engine::Settings::merge_json(R"({"InterstitialIntervalSeconds": 0,
        "InterstitialFirstAfterSeconds": 0, "InterstitialAfterRewardedSeconds": 0})");
  }
  // Moves in whole frames, so it can overshoot by up to one, and returns at once when the time has
  // already passed. Times within a test therefore have to rise.
  void run_until(double real_seconds) {
    while (engine_->real_time() < real_seconds) frames(1);
  }
  // What the network made of the latest show request: "shown", "capped" or "wait".
  std::string outcome_since(std::uint64_t since) const {
    // The first match wins, so a "wait" that later turns into "shown" still reads as "wait". Take
    // `since` right before show(), or an older outcome is returned.
    for (auto& e : engine_->trace().since(since)) {
      const std::string op = e.data.value("op", "");
      if (e.kind == "ad" && (op == "shown" || op == "capped" || op == "wait")) return op;
    }
    return "nothing";
  }
};

TEST_F(PacedAds, InterstitialsAreCappedEarlyInARunBetweenShowsAndAfterARewardedVideo) {
  auto ad = net().create_interstitial("unit-a");
  ad->load(request());
  const struct {
    double at;             // real seconds into the run
    bool rewarded_before;  // a rewarded video is watched to its end 50 s before
    const char* outcome;
  } requests[] = {
      {10, false, "capped"},   // in the run's first minute
      {61, false, "shown"},    // the same ad, still loaded
      {100, false, "capped"},  // 39 s after the last one
      {152, false, "shown"},   // 91 s after
      {250, true, "capped"},   // long after the last interstitial, but 50 s after a video
      {312, false, "shown"},   // 112 s after the video
  };
  std::vector<std::string> log;
  for (const auto& r : requests) {
    SCOPED_TRACE("request at " + std::to_string(r.at) + " s");
    if (r.rewarded_before) {
      // For the row at 250 s the video loads from 200 s and is shown at about 201 s. The
      // interstitial before it was at 152 s, beyond the 90 s interval, so only the 60 s rule after
      // a video can cap this request.
      run_until(r.at - 50);
      auto video = loaded_rewarded(log);
      video->show();
      frames(3);
      // An ad still on screen would make the interstitial fail for a reason other than pacing.
      ASSERT_FALSE(net().showing());
    }
    run_until(r.at);
    // Needed only after a row that was shown, and it moves that request about 1 s past `at`: the
    // row at 100 s asks at 101 s, 40 s after the show at 61 s and still capped.
    if (!ad->is_loaded()) {
      ad->load(request());
      seconds(1);
    }
    ASSERT_TRUE(ad->is_loaded());
    const std::uint64_t since = engine_->trace().next_seq();
    ad->show();
    frames(3);
    EXPECT_EQ(outcome_since(since), r.outcome);
    EXPECT_EQ(ad->is_loaded(), std::string(r.outcome) == "capped")
        << "a capped ad stays loaded for the next request, a shown one is used up";
  }
}

TEST_F(PacedAds, AnInterstitialWaitsForTheRatePopUpToClose) {
  run_until(61);  // past the run's first minute
  auto ad = net().create_interstitial("unit-a");
  ad->load(request());
  seconds(1);
  // The pop-up opens once enough events are counted, so this loop has to come before
  // ask_to_show().
  for (int i = 0; i < services::RatePopup::kFirstAskAfter; ++i)
    services::RatePopup::count_custom_event();
  services::RatePopup::ask_to_show();
  ASSERT_TRUE(services::RatePopup::showing());
  const std::uint64_t since = engine_->trace().next_seq();
  ad->show();
  ad->show();  // asked again meanwhile: still one ad waiting
  seconds(2);
  EXPECT_FALSE(net().showing()) << "the ad opened over the rate pop-up";
  EXPECT_EQ(outcome_since(since), "wait");
  services::RatePopup::dismiss();
  // No further show() is made: the waiting ad opens by itself soon after the pop-up closes.
  seconds(0.3);
  // events() reads the whole trace, so a count of one also rules out a second showing from the
  // repeated show().
  EXPECT_EQ(events("shown").size(), 1u) << "the ad shows once the pop-up is answered";
}

}  // namespace

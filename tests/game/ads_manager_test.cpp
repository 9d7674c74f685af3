// The ad manager's state machine on the simulated network: creation, initialization and its
// real-time retry, the completion step, requests and consent, banner, interstitial rotation and
// the rewarded-video contract.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/ads/MobAdsNetwork.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "tests/game/ads_fixture.hpp"

namespace {

using ads_test::AdsTest;
using nlohmann::json;
using services::AdBehaviour;
using Units = std::vector<std::string>;

class AdsManager : public AdsTest {};

// ---- creation and first frame ----

TEST_F(AdsManager, FirstCopySurvivesLoadsAndACopyFromAReloadedMenuRemovesItself) {
  // The reference is used again after two scene loads, which works because the manager's object
  // survives them.
  MobAdsNetwork& first = start_menu();
  EXPECT_TRUE(first.object().survives_loads());
  load("Other");
  frames(1);
  load("Menu");
  // The reloaded menu brings a second manager. By the end of these frames it must be gone, leaving
  // the first one as the instance.
  frames(2);
  EXPECT_EQ(&manager(), &first);
  int managers = 0;
  engine().for_each_object([&](engine::SceneObject& o) {
    if (o.get_component<MobAdsNetwork>()) ++managers;
  });
  EXPECT_EQ(managers, 1);
  // The package line is written in a manager's first frame, so a count of 2 would mean that the
  // copy got that far before it was removed.
  EXPECT_EQ(count("Package Name IS :com.test.cafe"), 1) << "the second copy ran its first frame";
}

struct PackageCase {
  const char* name;
  std::string package;
  std::string line;
};
void PrintTo(const PackageCase& c, std::ostream* os) {
  *os << c.name;
}

class AdsPackageLine : public AdsTest, public ::testing::WithParamInterface<PackageCase> {};

// With an empty package the first frame logs the request for a name, and RateUs still opens the
// store address with nothing after "id=".
TEST_P(AdsPackageLine, FirstFrameNamesThePackageOrAsksForOne) {
  set_scene("Menu", json::array({manager_object({{"PackageName", GetParam().package}})}));
  load("Menu");
  EXPECT_FALSE(logged(GetParam().line)) << "logged before the first frame";
  frames(1);
  EXPECT_EQ(count(GetParam().line), 1);
  manager().RateUs();
  // Reads the trace from its start; if there were several url events, the last would be the one
  // compared.
  auto urls = engine().trace().since(0);
  std::string opened;
  for (auto& e : urls)
    if (e.kind == "url") opened = e.data["url"];
  EXPECT_EQ(opened, "market://details?id=" + GetParam().package);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, AdsPackageLine,
    ::testing::Values(PackageCase{"Empty", "", "Enter a valid package name in inspector view!"},
                      PackageCase{"Named", "com.test.cafe", "Package Name IS :com.test.cafe"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManager, ReleaseSettingsReplaceTheSceneIdentifiersWhenTheyNameThem) {
  // Merged before the menu is loaded, so the manager finds the settings when it starts.
  // RewardedVideoId is left out on purpose, to cover the fallback.
  engine::Settings::merge_json(R"({"BannerID": "S-BANNER", "InterstitialIds": ["S1", "S2"],
                                   "PackageName": "com.settings.cafe"})");
  // Taken before the manager exists, so that its very first loads are counted.
  auto since = mark();
  MobAdsNetwork& m = start_initialized();
  EXPECT_EQ(loaded_units(since, "banner"), Units{"S-BANNER"});
  EXPECT_EQ(loaded_units(since, "interstitial"), Units{"S1"});
  // No RewardedVideoId setting: the scene's value (here the default) serves.
  EXPECT_EQ(loaded_units(since, "rewarded"), Units{"ca-app-pub-3940256099942544/5224354917"});
  EXPECT_TRUE(logged("Package Name IS :com.settings.cafe"));
  EXPECT_EQ(m.InterstitialIds, (Units{"S1", "S2"}));
}

// The completion step, three shows and a direct load make five occasions to use the empty list,
// and together they may log one line. Banner and rewarded loads must not be held up by it.
TEST_F(AdsManager, AnEmptyInterstitialListSkipsInterstitialsWithOneLine) {
  engine::Settings::merge_json(R"({"InterstitialIds": []})");
  auto since = mark();
  MobAdsNetwork& m = start_initialized();
  for (int i = 0; i < 3; ++i) m.ShowInterstitial();
  m.LoadInterstitial(2);
  seconds(1);
  EXPECT_TRUE(loaded_units(since, "interstitial").empty());
  EXPECT_EQ(count("No interstitial ad unit identifiers are set: interstitials are skipped"), 1);
  EXPECT_EQ(loaded_units(since, "banner").size(), 1u) << "the other formats go on";
  EXPECT_EQ(loaded_units(since, "rewarded").size(), 1u);
}

// ---- initialization ----

class AdsOfflineStart : public AdsTest, public ::testing::WithParamInterface<float> {};

// The wait is in real time, so it must be the same with the game frozen at scale 0. Both calls are
// made at 0 s: nothing has happened at 4.9 s, and at 5.1 s there is one attempt.
TEST_P(AdsOfflineStart, TwoOfflineCallsLeaveOneRetryAndOneAttemptFiveRealSecondsLater) {
  MobAdsNetwork& m = start_menu();
  engine().set_time_scale(GetParam());
  set_online(false);
  m.InitializeAds();
  m.InitializeAds();
  // The flag stands for a retry that is waiting. It keeps the second call from scheduling another,
  // and it is cleared again once the retry gets through.
  EXPECT_TRUE(m.initializedCalled);
  EXPECT_EQ(net().initialize_calls(), 0);
  // Coming back online starts nothing by itself; the attempt waits for the scheduled retry.
  set_online(true);
  seconds(4.9);
  EXPECT_EQ(net().initialize_calls(), 0) << "retried before 5 s";
  seconds(0.2);
  EXPECT_EQ(net().initialize_calls(), 1) << "exactly one attempt for the two calls";
  EXPECT_FALSE(m.initializedCalled);
  // Runs on to 11.1 s, past the point where a second retry would have shown up.
  seconds(6);
  EXPECT_EQ(net().initialize_calls(), 1);
  EXPECT_TRUE(m.initialized);
}

// The two scales are told apart by comparing with 0, which is exact for the literal given here.
INSTANTIATE_TEST_SUITE_P(TimeScales, AdsOfflineStart, ::testing::Values(1.0f, 0.0f),
                         [](const auto& info) { return info.param == 0 ? "Frozen" : "Running"; });

// Retries fall at 5 s and 10 s, both offline, and the next is due at 15 s. The device is online
// from 12 s, and 12 + 3.2 = 15.2 s lies just past that third retry.
TEST_F(AdsManager, RetriesEveryFiveRealSecondsWhileOffline) {
  MobAdsNetwork& m = start_menu();
  set_online(false);
  m.InitializeAds();
  seconds(12);  // two retries found the device offline and scheduled the next
  EXPECT_TRUE(m.initializedCalled);
  EXPECT_EQ(net().initialize_calls(), 0);
  set_online(true);
  seconds(3.2);
  EXPECT_EQ(net().initialize_calls(), 1);
  EXPECT_TRUE(m.initialized);
}

// Initialized is still false when the second call comes, so both calls reach the network and both
// completions arrive in the next frame.
TEST_F(AdsManager, TwoOnlineCallsBeforeCompletionRunTheCompletionStepTwice) {
  MobAdsNetwork& m = start_menu();
  auto since = mark();
  m.InitializeAds();
  m.InitializeAds();
  EXPECT_EQ(net().initialize_calls(), 2);
  EXPECT_FALSE(m.initialized) << "completion arrived inside the call";
  EXPECT_TRUE(net().pause_while_full_screen());
  frames(1);
  EXPECT_TRUE(m.initialized);
  // The completion step does not advance the rotation, so both passes load unit A.
  EXPECT_EQ(m.interstitialCounter, 0);
  EXPECT_EQ(loaded_units(since, "interstitial"), (Units{"A", "A"}));
  EXPECT_EQ(loaded_units(since, "banner").size(), 2u);
  EXPECT_EQ(loaded_units(since, "rewarded").size(), 2u);
  // The second pass destroys the interstitial and the banner that the first pass had created, so
  // one of each is dropped and one remains.
  EXPECT_EQ(ad_events(since, "destroy", "interstitial").size(), 1u);
  EXPECT_EQ(ad_events(since, "destroy", "banner").size(), 1u);
  m.InitializeAds();
  EXPECT_EQ(net().initialize_calls(), 2) << "an initialized manager asks no more";
}

// ---- requests and consent ----

struct ConsentCase {
  const char* name;
  int stored;  // -1: never stored
  // True when the load requests must carry the extra npa = "1"; otherwise their extras must be
  // empty.
  bool npa;
  const char* mediation;  // "none", "granted", "refused"
};
void PrintTo(const ConsentCase& c, std::ostream* os) {
  *os << c.name;
}

class AdsConsent : public AdsTest, public ::testing::WithParamInterface<ConsentCase> {};

// Only a stored 1 counts as consent; 0 and 2 are treated alike. An absent value also gives
// non-personalised requests, but unlike a stored refusal it sends no consent event.
TEST_P(AdsConsent, RequestsAreNonPersonalisedExactlyWhileConsentIsNotOne) {
  // Stored before the manager starts, and for -1 the key is not written at all, which is a
  // different case from a stored 0.
  if (GetParam().stored >= 0) engine().prefs().set_int("ConsentSet", GetParam().stored);
  auto since = mark();
  start_initialized();
  auto loads = ad_events(since, "load");
  // One load for each format: banner, interstitial and rewarded.
  ASSERT_EQ(loads.size(), 3u);
  json extras = GetParam().npa ? json({{"npa", "1"}}) : json::object();
  for (auto& load : loads) {
    EXPECT_EQ(load["keywords"], json::array({"game"})) << load;
    EXPECT_EQ(load["extras"], extras) << load;
  }
  auto consent = ad_events(since, "consent");
  // Without a consent event the first element must not be read, so the empty list is handled
  // first.
  std::string mediation = consent.empty() ? "none" : consent[0]["granted"] ? "granted" : "refused";
  EXPECT_EQ(mediation, GetParam().mediation);
  EXPECT_LE(consent.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(ConsentValues, AdsConsent,
                         ::testing::Values(ConsentCase{"Absent", -1, true, "none"},
                                           ConsentCase{"Zero", 0, true, "refused"},
                                           ConsentCase{"Given", 1, false, "granted"},
                                           ConsentCase{"Other", 2, true, "refused"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- banner ----

struct BannerCase {
  const char* name;
  std::function<void(MobAdsNetwork&)> before_init;
  // Runs one frame after InitializeAds, when the banner has been requested but has not finished
  // loading.
  std::function<void(MobAdsNetwork&)> while_loading;
  bool visible_when_loaded;
};
void PrintTo(const BannerCase& c, std::ostream* os) {
  *os << c.name;
}

class AdsBanner : public AdsTest, public ::testing::WithParamInterface<BannerCase> {};

// A wish to hide must last until the load is done, whether it was made before initialization or
// during the load. ShowBanner afterwards has to overrule it.
TEST_P(AdsBanner, LoadsVisibleUnlessHiddenAndShowBannerBringsItBack) {
  MobAdsNetwork& m = start_menu();
  auto since = mark();
  GetParam().before_init(m);
  EXPECT_TRUE(ad_events(since).empty()) << "a banner wish before initialization only records";
  m.InitializeAds();
  frames(1);
  GetParam().while_loading(m);
  seconds(1);
  // Bound by reference to the manager's shared view, so the checks below see the current banner
  // and take no ownership of it.
  auto& banner = MobAdsNetwork::bannerView.get();
  ASSERT_TRUE(banner);
  ASSERT_TRUE(banner->is_loaded());
  EXPECT_EQ(banner->visible(), GetParam().visible_when_loaded);
  // Despite its name the flag follows visibility: in the hidden cases the banner exists and is
  // loaded, yet the flag is false.
  EXPECT_EQ(MobAdsNetwork::isBannerCreated.get(), GetParam().visible_when_loaded);
  EXPECT_TRUE(logged("HandleAdLoaded event received"));

  m.ShowBanner();
  EXPECT_TRUE(banner->visible());
  EXPECT_TRUE(MobAdsNetwork::isBannerCreated.get());
  // Counted after the first ShowBanner, so the number must stay the same when a visible banner is
  // asked for again.
  auto shows = ad_events(since, "show", "banner").size();
  m.ShowBanner();
  EXPECT_EQ(ad_events(since, "show", "banner").size(), shows) << "a shown banner is shown again";
  m.HideBanner();
  EXPECT_FALSE(banner->visible());
  // Showing and hiding work on the same loaded banner and never request a new one.
  EXPECT_EQ(loaded_units(since, "banner").size(), 1u);
}

// Stands in for a step in which a case does nothing, so the test can call both functions without
// checking for empty ones.
auto nothing = [](MobAdsNetwork&) {};
INSTANTIATE_TEST_SUITE_P(
    Wishes, AdsBanner,
    ::testing::Values(BannerCase{"NothingAsked", nothing, nothing, true},
                      BannerCase{"ShownBeforeInitialization",
                                 [](MobAdsNetwork& m) { m.ShowBanner(); }, nothing, true},
                      BannerCase{"HiddenBeforeInitialization",
                                 [](MobAdsNetwork& m) { m.HideBanner(); }, nothing, false},
                      BannerCase{"HiddenWhileLoading", nothing,
                                 [](MobAdsNetwork& m) { m.HideBanner(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManager, ABannerThatFailsToLoadIsLoggedAndNotRetried) {
  // Set before the start, because the banner is requested as soon as initialization completes.
  // Members not named in the braces take their default values.
  net().set_behaviour({.fill = false});
  auto since = mark();
  MobAdsNetwork& m = start_initialized();
  EXPECT_TRUE(
      logged("HandleFailedToReceiveAd event received with message: Code: 3, Message: No fill"));
  m.ShowBanner();
  m.HideBanner();
  m.ShowBanner();
  seconds(1);
  // The one load is the failed first one; the show, hide and show above must not have started
  // another.
  EXPECT_EQ(loaded_units(since, "banner").size(), 1u);
}

// ---- interstitial rotation ----

struct RotationCase {
  const char* name;
  Units ids;
  Units units;  // loaded by the completion step and after each of three closed interstitials
  // The rotation index after initialization and after each of the three closes, so four values
  // that match the four units.
  std::vector<int> counters;
};
void PrintTo(const RotationCase& c, std::ostream* os) {
  *os << c.name;
}

class AdsRotation : public AdsTest, public ::testing::WithParamInterface<RotationCase> {};

// With three units the index goes 0, 1, 2 and back to 0, which loads A, B, C, A. With one unit it
// stays at 0 and A is loaded again each time.
TEST_P(AdsRotation, EachClosedInterstitialMovesOnToTheNextUnit) {
  set_scene("Menu", json::array({manager_object({{"InterstitialIds", GetParam().ids}})}));
  auto since = mark();
  MobAdsNetwork& m = start_initialized();
  std::vector<int> counters{m.interstitialCounter};
  for (int i = 0; i < 3; ++i) {
    auto shows = ad_events(since, "show", "interstitial").size();
    m.ShowInterstitial();
    // The show is recorded inside the call, before any time passes. This proves that the
    // interstitial was loaded, since one still loading would be dropped instead.
    EXPECT_EQ(ad_events(since, "show", "interstitial").size(), shows + 1);
    seconds(1);  // shown, closed, next unit loaded
    counters.push_back(m.interstitialCounter);
  }
  EXPECT_EQ(loaded_units(since, "interstitial"), GetParam().units);
  EXPECT_EQ(counters, GetParam().counters);
  EXPECT_EQ(count("HandleInterstitialClosed event received"), 3);
  EXPECT_EQ(count("HandleInterstitialOpened event received"), 3);
}

INSTANTIATE_TEST_SUITE_P(Lists, AdsRotation,
                         ::testing::Values(
                             RotationCase{
                                 "ThreeUnits", {"A", "B", "C"}, {"A", "B", "C", "A"}, {0, 1, 2, 0}},
                             RotationCase{"OneUnit", {"A"}, {"A", "A", "A", "A"}, {0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Initialization leaves the index at 0. Index 7 is outside the list, so the rotation moves to 1
// and loads B; -1 moves it to 2 and loads C. Index 0 is valid and loads A directly.
TEST_F(AdsManager, LoadInterstitialOutsideTheListAdvancesTheRotation) {
  MobAdsNetwork& m = start_initialized();
  auto since = mark();
  m.LoadInterstitial(7);
  EXPECT_EQ(m.interstitialCounter, 1);
  m.LoadInterstitial(-1);
  EXPECT_EQ(m.interstitialCounter, 2);
  m.LoadInterstitial(0);
  EXPECT_EQ(m.interstitialCounter, 2) << "an index inside the list leaves the rotation alone";
  EXPECT_EQ(loaded_units(since, "interstitial"), (Units{"B", "C", "A"}));
}

TEST_F(AdsManager, ShowInterstitialWhileLoadingDropsTheLoadAndMovesOn) {
  // A load of 3 s is still running when the test looks at it after 1 s.
  net().set_behaviour({.load_seconds = 3});
  MobAdsNetwork& m = start_menu();
  m.InitializeAds();
  seconds(1);
  auto since = mark();
  // Unit A is destroyed unfinished and the rotation moves to B, with nothing shown.
  m.ShowInterstitial();
  EXPECT_EQ(ad_events(since, "destroy", "interstitial").size(), 1u);
  EXPECT_EQ(loaded_units(since, "interstitial"), Units{"B"});
  EXPECT_TRUE(ad_events(since, "show").empty());
  // Now at 5 s in all: A would have finished at about 3 s and B does at about 4 s, so a late
  // report from A would be seen here.
  seconds(4);
  auto loaded = ad_events(0, "loaded", "interstitial");
  ASSERT_EQ(loaded.size(), 1u) << "the dropped load still reported";
  EXPECT_EQ(loaded[0]["unit"], "B");

  set_online(false);
  // With no fill the direct load of A ends in failure, which leaves an interstitial that exists
  // but is not loaded, the state needed for the next checks.
  net().set_behaviour({.fill = false, .load_seconds = 0});
  m.LoadInterstitial(0);
  seconds(1);
  EXPECT_TRUE(logged(
      "HandleInterstitialFailedToLoad event received with message: Code: 3, Message: No fill"));
  // A new mark, so that the failed load is not counted against the offline request.
  since = mark();
  m.ShowInterstitial();
  EXPECT_TRUE(ad_events(since).empty()) << "offline, a not-loaded interstitial stays as it is";
  set_online(true);
  m.ShowInterstitial();  // the rotation stood at B; a direct load of A does not move it
  EXPECT_EQ(loaded_units(since, "interstitial"), Units{"C"});
}

TEST_F(AdsManager, BeforeInitializationInterstitialsDoNothing) {
  MobAdsNetwork& m = start_menu();
  auto since = mark();
  m.ShowInterstitial();
  // This form without callbacks logs the not-ready line before initialization, while the form with
  // callbacks, in the NotInitialized case below, fails without it.
  m.ShowRewardedAd();
  seconds(1);
  EXPECT_TRUE(ad_events(since).empty());
  EXPECT_TRUE(logged("Rewarded ad is not ready yet"));
}

// ---- rewarded ----

struct RewardedCase {
  const char* name;
  std::function<void(AdsTest&)> setup;  // leaves the manager ready for the request
  // True when the fail callback must have run by the time ShowRewardedAd returns.
  bool fail_before_return;
  int loads_in_call;  // fresh rewarded loads started by the request itself
  bool not_ready_line;
  int successes, fails;  // once everything has settled
  int loads_after;       // rewarded loads started by the outcome
};
void PrintTo(const RewardedCase& c, std::ostream* os) {
  *os << c.name;
}

class AdsRewarded : public AdsTest, public ::testing::WithParamInterface<RewardedCase> {};

// Checks the request in two stages. Straight after the call come the immediate failure, the loads
// and the log line; a second later come the final callbacks and the load started by the outcome.
TEST_P(AdsRewarded, RequestFollowsTheContract) {
  const RewardedCase& c = GetParam();
  c.setup(*this);
  int successes = 0, fails = 0;
  auto since = mark();
  manager().ShowRewardedAd([&] { ++successes; }, [&] { ++fails; });
  EXPECT_EQ(fails, c.fail_before_return ? 1 : 0);
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(static_cast<int>(loaded_units(since, "rewarded").size()), c.loads_in_call);
  EXPECT_EQ(count("Rewarded ad is not ready yet"), c.not_ready_line ? 1 : 0);
  // A second mark keeps loads started by the request apart from those started when the video ends.
  auto after = mark();
  seconds(1);
  EXPECT_EQ(successes, c.successes);
  EXPECT_EQ(fails, c.fails);
  EXPECT_EQ(static_cast<int>(loaded_units(after, "rewarded").size()), c.loads_after);
}

INSTANTIATE_TEST_SUITE_P(
    States, AdsRewarded,
    ::testing::Values(RewardedCase{"LoadedAndWatched", [](AdsTest& t) { t.start_initialized(); },
                                   false, 0, false, 1, 0, 1},
                      RewardedCase{"LoadedAndClosedEarly",
                                   [](AdsTest& t) {
                                     t.start_initialized();
                                     // Closing early calls neither callback, yet the used ad is
                                     // still replaced by a fresh load.
                                     t.set_show(AdBehaviour::Show::Close);
                                   },
                                   false, 0, false, 0, 0, 1},
                      RewardedCase{"LoadedAndFailsToShow",
                                   [](AdsTest& t) {
                                     t.start_initialized();
                                     // The failure is reported after the call has returned, and a
                                     // new load follows it just as after a watched video.
                                     t.set_show(AdBehaviour::Show::Fail);
                                   },
                                   false, 0, false, 0, 1, 1},
                      RewardedCase{"StillLoading",
                                   [](AdsTest& t) {
                                     t.start_menu().InitializeAds();
                                     // Long enough for initialization to complete but too short
                                     // for the load. The request fails at once and starts a fresh
                                     // load.
                                     t.advance(0.1);
                                   },
                                   true, 1, true, 0, 1, 0},
                      RewardedCase{"NoFill",
                                   [](AdsTest& t) {
                                     // Fill is turned off before the start, so that the first
                                     // rewarded load is the one that fails.
                                     t.set_fill(false);
                                     t.start_initialized();
                                   },
                                   true, 1, true, 0, 1, 0},
                      RewardedCase{"NotLoadedWhileOffline",
                                   [](AdsTest& t) {
                                     t.set_fill(false);
                                     t.start_initialized();
                                     // Goes offline after initialization, so the missing load in
                                     // the call comes from the connection check and not from an
                                     // uninitialized manager.
                                     t.set_online(false);
                                   },
                                   true, 0, true, 0, 1, 0},
                      RewardedCase{"NotLoadedAndNotUsed",
                                   [](AdsTest& t) {
                                     t.set_fill(false);
                                     // Clearing this flag keeps the request from starting a new
                                     // load, though the device is online; the caller still gets
                                     // its immediate failure.
                                     t.start_initialized().rewardedAdUsed = false;
                                   },
                                   true, 0, true, 0, 1, 0},
                      RewardedCase{"NotInitialized", [](AdsTest& t) { t.start_menu(); }, true, 0,
                                   false, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManager, AfterAFullVideoSuccessOnceThenARequestRightAfterTheCloseFailsAtOnce) {
  MobAdsNetwork& m = start_initialized();
  int successes = 0, first_fails = 0;
  m.ShowRewardedAd([&] { ++successes; }, [&] { ++first_fails; });
  // Two frames are enough for the video to open, pay out and close, but not for the next ad to
  // load.
  frames(2);
  // The second request is meant to come after the close, so the test stops here if the video is
  // still open.
  ASSERT_TRUE(logged("RewardedAdClosed event received"));
  EXPECT_EQ(successes, 1);

  int second_successes = 0, second_fails = 0;
  m.ShowRewardedAd([&] { ++second_successes; }, [&] { ++second_fails; });
  EXPECT_EQ(second_fails, 1) << "the fresh ad is still loading";
  EXPECT_TRUE(logged("Rewarded ad is not ready yet"));
  seconds(1);

  // By now a fresh ad has loaded, so this third request plays it. It shares its counters with the
  // second request, whose single failure was already checked above.
  m.ShowRewardedAd([&] { ++second_successes; }, [&] { ++second_fails; });
  seconds(1);
  // The first request's callbacks were replaced, so the second video must not raise its count from
  // 1 to 2.
  EXPECT_EQ(successes, 1) << "an earlier request's callbacks stay replaced";
  EXPECT_EQ(first_fails, 0);
  EXPECT_EQ(second_successes, 1);
  // Three requests but two openings, since the second one failed without showing anything.
  EXPECT_EQ(count("RewardedAdOpening event received"), 2);
}

TEST_F(AdsManager, AManualVideoRewardsOnlyWhenResolvedAndItsFailureNamesTheMessage) {
  MobAdsNetwork& m = start_initialized();
  // In manual mode the video stays open until resolve is called; set after the start, so the ad
  // itself loaded normally.
  net().set_behaviour({.show = AdBehaviour::Show::Manual});
  int successes = 0, fails = 0;
  m.ShowRewardedAd([&] { ++successes; }, [&] { ++fails; });
  seconds(3);
  // The sum is 0 only if neither callback has run during the three seconds.
  EXPECT_EQ(successes + fails, 0);
  EXPECT_EQ(net().showing_format(), "rewarded");
  ASSERT_TRUE(net().resolve("fail"));
  // The outcome reaches the callbacks in a frame and not inside resolve.
  frames(1);
  EXPECT_EQ(fails, 1);
  EXPECT_TRUE(logged("RewardedAdFailedToShow event received with message: The ad failed to show"));
}

// The manager is not initialized, so each request fails inside its own call and the callbacks
// nest. A new request replaces the stored callbacks while the old one is still running, which must
// not disturb it.
TEST_F(AdsManager, ACallbackThatAsksForAnotherVideoIsSafe) {
  MobAdsNetwork& m = start_menu();
  int fails = 0;
  // A std::function, because the lambda has to name itself to be passed on. It is captured by
  // reference and outlives the nested calls.
  std::function<void()> again = [&] {
    // Failures 1 and 2 ask again and failure 3 stops, which gives the count of 3 checked below.
    if (++fails < 3) m.ShowRewardedAd([] {}, again);
  };
  m.ShowRewardedAd([] {}, again);
  EXPECT_EQ(fails, 3);
}

}  // namespace

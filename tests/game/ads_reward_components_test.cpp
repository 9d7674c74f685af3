// The ad test panel's counters and the stand-alone rewarded video's one-ad-per-run rule.
#include <gtest/gtest.h>

#include <string>

#include "game/ads/AdsCallingScript.hpp"
#include "game/ads/RewardedVideo.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/runtime.hpp"
#include "tests/game/ads_fixture.hpp"

namespace {

using ads_test::AdsTest;
using nlohmann::json;

// The object's name is what text() looks up later, and the label starts with no text set here.
json text_object(const std::string& name) {
  return {{"name", name}, {"components", json::array({{{"type", "Text"}}})}};
}

// The field values are names of other objects in the scene, so they must match the names start()
// gives to text_object, down to the capital O in failCOunt.
json panel_object() {
  return {{"name", "AdsPanel"},
          {"components",
           json::array(
               {{{"type", "AdsCallingScript"},
                 {"fields", {{"successCount", "successCount"}, {"failCOunt", "failCOunt"}}}}})}};
}

json rewarded_video_object(const std::string& scene) {
  return {{"name", "RewardedVideo"},
          {"components",
           json::array({{{"type", "RewardedVideo"}, {"fields", {{"activeScene", scene}}}}})}};
}

class AdsPanel : public AdsTest {
 protected:
  // One flag decides whether the scene has an ad manager, which is the sole difference between the
  // two tests' scenes. One frame runs after the load before a test touches the panel.
  void start(bool with_manager) {
    json objects =
        json::array({panel_object(), text_object("successCount"), text_object("failCOunt")});
    if (with_manager) objects.push_back(manager_object());
    set_scene("Menu", objects);
    load("Menu");
    frames(1);
  }
  // Gives null when no panel is loaded, and the tests dereference the result at once, so start()
  // has to come first.
  AdsCallingScript* find_panel() {
    AdsCallingScript* found = nullptr;
    engine().for_each_object([&](engine::SceneObject& o) {
      if (auto* p = o.get_component<AdsCallingScript>()) found = p;
    });
    return found;
  }
  // The placeholder makes a wrong or absent object name show up in a failed comparison, where an
  // empty string could pass for a blank label.
  std::string text(const std::string& name) {
    std::string out = "<missing>";
    engine().for_each_object([&](engine::SceneObject& o) {
      if (o.name() == name)
        if (auto* t = o.get_component<engine::Text>()) out = t->text;
    });
    return out;
  }
};

TEST_F(AdsPanel, CountsGrowAcrossAResetOfTheTexts) {
  start(true);
  AdsCallingScript& p = *find_panel();
  p.ShowRewardedAd();  // not initialized: no video
  EXPECT_EQ(p.fails, 1);
  EXPECT_EQ(text("failCOunt"), "1");

  p.InitializeAds();
  EXPECT_EQ(text("failCOunt"), "0");
  EXPECT_EQ(text("successCount"), "0");
  EXPECT_EQ(p.fails, 1) << "resetting the texts keeps the counts";
  // The ad asked for by InitializeAds gets a second to load; the next request then succeeds where
  // the first one failed.
  seconds(1);

  p.ShowRewardedAd();
  frames(2);  // watched and closed; the next ad starts loading
  EXPECT_EQ(p.success, 1);
  EXPECT_EQ(text("successCount"), "1");
  p.ShowRewardedAd();  // the next ad is still loading
  EXPECT_EQ(p.fails, 2);
  EXPECT_EQ(text("failCOunt"), "2") << "the running total, not the count since the reset";

  p.HideBanner();
  EXPECT_FALSE(MobAdsNetwork::bannerView.get()->visible());
  p.ShowBanner();
  EXPECT_TRUE(MobAdsNetwork::bannerView.get()->visible());
  // Marking just before the call keeps earlier ad events out of the count.
  auto since = mark();
  p.ShowIntersitial();
  EXPECT_EQ(ad_events(since, "show", "interstitial").size(), 1u);
}

TEST_F(AdsPanel, WithoutAManagerARewardedRequestFailsAtOnceAndTheRestDoesNothing) {
  start(false);
  AdsCallingScript& p = *find_panel();
  p.InitializeAds();
  p.ShowBanner();
  p.ShowIntersitial();
  p.ShowRewardedAd();
  EXPECT_EQ(p.fails, 1);
  EXPECT_EQ(text("failCOunt"), "1");
  // A second passes so that an ad event arriving late would still be caught by the check over the
  // whole log.
  seconds(1);
  EXPECT_TRUE(ad_events(0).empty());
}

// The two scenes hold copies with different activeScene values, so the tag in the log tells which
// copy's callback ran: MM for Menu, GP for Other.
class AdsRewardedVideo : public AdsTest {
 protected:
  AdsRewardedVideo() {
    set_scene("Menu", json::array({rewarded_video_object("MainMenu")}));
    set_scene("Other", json::array({rewarded_video_object("Gameplay")}));
  }
  // Dereferences without a check, so a scene with the component must be loaded before the call.
  RewardedVideo& video() {
    RewardedVideo* found = nullptr;
    engine().for_each_object([&](engine::SceneObject& o) {
      if (auto* v = o.get_component<RewardedVideo>()) found = v;
    });
    return *found;
  }
};

TEST_F(AdsRewardedVideo, LoadsOneAdPerRunAndTheRewardLogsTheCreatorsTag) {
  load("Menu");
  frames(1);
  video().ShowRewardedAd();
  EXPECT_TRUE(logged("Rewarded ad is not ready yet")) << "within the first second";
  EXPECT_TRUE(loaded_units(0, "rewarded").empty());
  // The load is due after one second of play; 1.1 steps just past it, and the further second below
  // lets the ad arrive.
  seconds(1.1);
  auto loads = ad_events(0, "load", "rewarded");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0]["unit"], "ca-app-pub-3940256099942544/5224354917");
  EXPECT_EQ(loads[0]["keywords"], json::array({"game"}));
  seconds(1);
  EXPECT_TRUE(logged("RewardedAdLoaded event received"));

  load("Other");  // the creator is gone with its scene
  // Three seconds is well past the one-second delay, so a load started by the new copy would be in
  // the log by now.
  seconds(3);
  EXPECT_EQ(ad_events(0, "load", "rewarded").size(), 1u) << "a later copy loaded another ad";
  // The request goes through the copy in Other, yet the reward is logged as MM, because the ad
  // keeps the callbacks of the copy that loaded it.
  video().ShowRewardedAd();
  seconds(1);
  EXPECT_EQ(count("onSuccess: MM"), 1);
  EXPECT_EQ(count("onSuccess: GP"), 0);
  EXPECT_TRUE(logged("RewardedAdOpening event received"));
  EXPECT_TRUE(logged("RewardedAdClosed event received"));

  video().ShowRewardedAd();
  seconds(2);
  // The count is over the whole test: one line from the first second in Menu and one from the
  // request after the close.
  EXPECT_EQ(count("Rewarded ad is not ready yet"), 2) << "nothing reloads after a close";
  EXPECT_EQ(ad_events(0, "load", "rewarded").size(), 1u);
}

TEST_F(AdsRewardedVideo, AFrozenGameHoldsTheFirstLoadBack) {
  load("Menu");
  engine().set_time_scale(0);
  // Three seconds at scale 0 add nothing to the delay, so the full second still has to pass once
  // the scale is back at 1.
  seconds(3);
  EXPECT_TRUE(loaded_units(0, "rewarded").empty());
  engine().set_time_scale(1);
  seconds(1.1);
  EXPECT_EQ(loaded_units(0, "rewarded").size(), 1u);
}

TEST_F(AdsRewardedVideo, RequestsAreNonPersonalisedUntilConsentIsGiven) {
  for (int consent : {0, 1}) {
    engine().prefs().set_int("ConsentSet", consent);
    auto since = mark();
    load("Menu");
    frames(1);
    // Called directly after a single frame, so the load that waits for the first second is not
    // among those counted: exactly one per round.
    video().CreateAndLoadRewardedAd();
    auto loads = ad_events(since, "load", "rewarded");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["extras"], consent == 1 ? json::object() : json({{"npa", "1"}})) << consent;
  }
}

TEST_F(AdsRewardedVideo, EachSceneTagIsLogged) {
  const std::pair<int, const char*> tags[] = {
      {0, "onSuccess: MM"}, {1, "onSuccess: SS"}, {2, "onSuccess: LS"}, {3, "onSuccess: GP"}};
  load("Menu");
  for (auto [scene, tag] : tags) {
    // The same component is switched from tag to tag, which shows that OnSuccess reads activeScene
    // when it runs.
    video().activeScene = static_cast<RewardedVideo::ActiveScene>(scene);
    video().OnSuccess();
    EXPECT_EQ(log_lines().back(), tag);
  }
  auto lines = log_lines().size();
  // 7 lies outside the four values in the table; the number of log lines is compared because the
  // last line alone would still be the previous tag.
  video().activeScene = static_cast<RewardedVideo::ActiveScene>(7);
  video().OnSuccess();
  EXPECT_EQ(log_lines().size(), lines) << "an unknown scene logs nothing";
}

}  // namespace

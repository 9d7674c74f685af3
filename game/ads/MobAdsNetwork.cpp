/*
 * Initializes the ads SDK, then manages one banner, one interstitial and one rewarded ad, each
 * held in a run-wide static. InitializeAds comes first; its completion sets `initialized` and
 * requests every kind of ad that is switched on. SDK events return through handlers attached with
 * bind, which log, run the caller's callbacks or load the next ad. When an interstitial or
 * rewarded ad closes, its handlers are removed before a replacement is created, because the stored
 * connections are always those of the newest ad.
 */
#include "game/ads/MobAdsNetwork.hpp"

#include "game/saved_state/keys.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/saturating.hpp"
#include "platform/engine/data/settings.hpp"

namespace {

constexpr double kInitializeRetrySeconds = 5.0;

services::AdsSdk& sdk() {
  return services::ads_sdk();
}

}  // namespace

// The signal and the handler share the pack A, so a handler whose parameters differ from the
// event's does not compile. Interstitial and rewarded code keeps the returned connections to cut
// them later; the banner code drops them.
template <class... A>
engine::Connection MobAdsNetwork::bind(engine::Signal<A...>& event,
                                       void (MobAdsNetwork::*fn)(A...)) {
  // Bound to this manager: the SDK may report after the manager is gone (the end of a run), and
  // such reports are dropped.
  return event.connect(*this, [this, fn](A... args) { (this->*fn)(args...); });
}

// ---- creation and first frame ----

void MobAdsNetwork::on_create() {
  if (instance.get()) {
    // A second copy, brought in by loading the menu again, never runs.
    engine::Objects::destroy(object());
    // Without this return the duplicate would go on to overwrite `instance` with a component that
    // is being destroyed.
    return;
  }
  engine::Objects::survive_loads(object());
  instance = engine::Handle<MobAdsNetwork>(this);
  // A release names its own units and package; the scene's values serve when it does not.
  if (engine::Settings::has("BannerID")) BannerID = engine::Settings::get_string("BannerID");
  if (engine::Settings::has("RewardedVideoId"))
    RewardedVideoId = engine::Settings::get_string("RewardedVideoId");
  if (engine::Settings::has("InterstitialIds"))
    InterstitialIds = engine::Settings::get_strings("InterstitialIds");
  if (engine::Settings::has("PackageName"))
    PackageName = engine::Settings::get_string("PackageName");
}

void MobAdsNetwork::on_first_frame() {
  MobAdsNetwork* manager = instance.get().get();
  // Asks the shared manager rather than this component, so nothing is reported once the SDK is up.
  if (manager && manager->initialized) return;
  if (PackageName.empty())
    engine::Log::error("Enter a valid package name in inspector view!");
  else
    engine::Log::info("Package Name IS :" + PackageName);
}

// ---- initialization ----

void MobAdsNetwork::InitializeAds() {
  // Calls after completion do nothing, so screens may call this repeatedly. Consent is passed on
  // before initialize, and only if a choice was ever stored: 1 becomes true, any other number
  // false.
  if (initialized) return;
  if (engine::Application::online()) {
    if (engine::Prefs::has_key(saved_state::key::kConsentSet))
      sdk().set_mediation_consent(engine::Prefs::get_int(saved_state::key::kConsentSet) == 1);
    // Every call before the completion arrives asks again; each completion runs the step.
    sdk().initialize(
        [self = engine::Handle<MobAdsNetwork>(this)](const services::InitializationStatus&) {
          // The completion may arrive after this component is gone; the handle then yields null
          // and the step is skipped.
          if (MobAdsNetwork* manager = self.get()) manager->HandleInitCompleteAction();
        });
    sdk().set_pause_while_full_screen(true);
  } else {
    start_sequence(InitializeWithTimeDelay());
  }
}

engine::TimedSequence MobAdsNetwork::InitializeWithTimeDelay() {
  // A retry is already waiting, so this sequence ends without starting a second one. Two offline
  // calls to InitializeAds within five seconds therefore lead to a single new attempt.
  if (initializedCalled) {
    co_await engine::RealSeconds(0);
    co_return;
  }
  initializedCalled = true;
  // Real time: a frozen game (time scale 0) still retries.
  co_await engine::RealSeconds(kInitializeRetrySeconds);
  // Cleared before InitializeAds: if the device is still offline, that call starts this sequence
  // again, and with the flag still set the new one would end at once and the retries would stop.
  initializedCalled = false;
  InitializeAds();
}

// Sets `initialized` first, since showing and hiding the banner and reloading other ads depend on
// it. If the SDK completes more than once, this runs again and replaces the ads already requested.
void MobAdsNetwork::HandleInitCompleteAction() {
  initialized = true;
  if (intersitialUsed) LoadInterstitial(0);
  if (bannerUsed) RequestBanner();
  if (rewardedAdUsed) CreateAndLoadRewardedAd();
  // Matches the index 0 loaded above, so the next advance picks index 1.
  interstitialCounter = 0;
}

services::AdRequest MobAdsNetwork::CreateAdRequest() const {
  services::AdRequestBuilder builder;
  // The keyword goes into every request; a stored consent value of 1 leaves "npa" out, and any
  // other value adds it.
  builder.add_keyword("game");
  // Without recorded consent only non-personalised ads may be served.
  if (engine::Prefs::get_int(saved_state::key::kConsentSet) != 1) builder.add_extra("npa", "1");
  return builder.build();
}

// ---- banner ----

void MobAdsNetwork::RequestBanner() {
  // The view is shared by the whole run, so an earlier banner is destroyed before its replacement
  // is created; otherwise the last reference could go while the banner was still on screen.
  if (auto& held = bannerView.get()) {
    held->destroy();
    held.reset();
  }
  auto banner =
      sdk().create_banner(BannerID, services::AdSize::SmartBanner, services::AdPosition::Top);
  bannerView = banner;
  // Handlers are attached before load, so that no result can arrive unheard.
  bind(banner->on_loaded, &MobAdsNetwork::HandleOnAdLoaded);
  bind(banner->on_failed_to_load, &MobAdsNetwork::HandleOnAdFailedToLoad);
  bind(banner->on_opening, &MobAdsNetwork::HandleOnAdOpened);
  bind(banner->on_closed, &MobAdsNetwork::HandleOnAdClosed);
  banner->load(CreateAdRequest());
  // Set when the banner is requested, not when it has loaded. The flag really means "not hidden":
  // HideBanner clears it while the view itself stays alive.
  isBannerCreated = true;
}

// Before initialization only the wish is recorded. Afterwards there are three cases: no view
// requests one, a hidden view is shown again without a new load, and a view already showing is
// left alone.
void MobAdsNetwork::ShowBanner() {
  statusOfBanner = BannerStatus::Show;
  if (!initialized) return;
  if (!bannerView.get()) {
    RequestBanner();
  } else if (!isBannerCreated.get()) {
    isBannerCreated = true;
    bannerView.get()->show();
  }
}

// The status is stored even when there is nothing to hide yet, so a banner that finishes loading
// later is hidden by HandleOnAdLoaded.
void MobAdsNetwork::HideBanner() {
  statusOfBanner = BannerStatus::Hide;
  if (initialized && isBannerCreated.get()) {
    isBannerCreated = false;
    if (auto& held = bannerView.get()) held->hide();
  }
}

void MobAdsNetwork::HandleOnAdLoaded() {
  engine::Log::info("HandleAdLoaded event received");
  // The screen may have asked for no banner while the load was running. Clearing the flag lets the
  // next ShowBanner take its show() branch.
  if (statusOfBanner == BannerStatus::Hide) {
    if (auto& held = bannerView.get()) held->hide();
    isBannerCreated = false;
  }
}

void MobAdsNetwork::HandleOnAdFailedToLoad(const services::AdError& error) {
  engine::Log::info("HandleFailedToReceiveAd event received with message: " + error.to_string());
}

void MobAdsNetwork::HandleOnAdOpened() {
  engine::Log::info("HandleAdOpened event received");
}

void MobAdsNetwork::HandleOnAdClosed() {
  engine::Log::info("HandleAdClosed event received");
}

// ---- interstitial rotation ----

void MobAdsNetwork::LoadInterstitial(int id) {
  if (InterstitialIds.empty()) {
    // The rotation has nothing to turn over; say so once instead of looping.
    if (!noInterstitialsLogged_)
      engine::Log::warning(
          "No interstitial ad unit identifiers are set: interstitials are skipped");
    noInterstitialsLogged_ = true;
    return;
  }
  // An index such as 5 in a list of 3 goes to the overload below, which always calls back with a
  // valid index, so the two overloads cannot recurse endlessly. The sign is tested before the
  // cast, because a negative id would turn into a huge unsigned value.
  if (id < 0 || static_cast<std::size_t>(id) >= InterstitialIds.size()) {
    LoadInterstitial();
    return;
  }
  // The previous interstitial is destroyed before the static is pointed at the new one.
  // interstitialCounter is not touched here; only the overload without an argument moves it.
  if (auto& held = interstitial.get()) held->destroy();
  auto ad = sdk().create_interstitial(InterstitialIds[static_cast<std::size_t>(id)]);
  interstitial = ad;
  interstitialHandlers_ = {
      bind(ad->on_loaded, &MobAdsNetwork::HandleInterstitialLoaded),
      bind(ad->on_failed_to_load, &MobAdsNetwork::HandleInterstitialFailedToLoad),
      bind(ad->on_opening, &MobAdsNetwork::HandleInterstitialOpened),
      bind(ad->on_closed, &MobAdsNetwork::HandleInterstitialClosed),
  };
  ad->load(CreateAdRequest());
}

void MobAdsNetwork::LoadInterstitial() {
  if (InterstitialIds.empty()) {
    LoadInterstitial(0);  // reports the empty list
    return;
  }
  // With three identifiers the counter runs 0, 1, 2 and back to 0. The saturating add avoids
  // signed overflow at the largest int, and the range check then wraps to 0; a negative scene
  // value such as -5 also ends at 0.
  interstitialCounter = engine::saturating_add(interstitialCounter, 1);
  if (interstitialCounter < 0 ||
      static_cast<std::size_t>(interstitialCounter) >= InterstitialIds.size())
    interstitialCounter = 0;
  LoadInterstitial(interstitialCounter);
}

void MobAdsNetwork::ShowInterstitial() {
  auto& held = interstitial.get();
  if (held && held->is_loaded()) {
    held->show();
  } else if (engine::Application::online() && initialized) {
    // Not loaded yet, even if still loading: drop it and move on to the next identifier.
    LoadInterstitial();
  }
}

void MobAdsNetwork::RemoveInterstitialEvents() {
  auto& held = interstitial.get();
  // The 4 must equal the number of handlers bound in LoadInterstitial. If one is added there
  // alone, this returns early and nothing is disconnected.
  if (!held || interstitialHandlers_.size() != 4) return;
  for (auto& c : interstitialHandlers_) c.disconnect();
  interstitialHandlers_.clear();
}

void MobAdsNetwork::HandleInterstitialLoaded() {
  engine::Log::info("HandleInterstitialLoaded event received");
}

void MobAdsNetwork::HandleInterstitialFailedToLoad(const services::AdError& error) {
  engine::Log::info("HandleInterstitialFailedToLoad event received with message: " +
                    error.to_string());
  // No reload is started here; a failing unit would otherwise be requested in a tight loop. The
  // next ShowInterstitial that finds nothing loaded moves the rotation on.
  RemoveInterstitialEvents();
}

void MobAdsNetwork::HandleInterstitialOpened() {
  engine::Log::info("HandleInterstitialOpened event received");
}

void MobAdsNetwork::HandleInterstitialClosed() {
  engine::Log::info("HandleInterstitialClosed event received");
  // Must come before LoadInterstitial, which stores the new ad's connections in the same list; in
  // the other order the new ad would lose its handlers.
  RemoveInterstitialEvents();
  LoadInterstitial();
}

// ---- rewarded ---

void MobAdsNetwork::CreateAndLoadRewardedAd() {
  // The replaced ad is dropped: the SDK has no destroy for rewarded ads.
  auto ad = sdk().create_rewarded(RewardedVideoId);
  rewardedAd = ad;
  rewardedHandlers_ = {
      bind(ad->on_loaded, &MobAdsNetwork::HandleRewardedAdLoaded),
      bind(ad->on_opening, &MobAdsNetwork::HandleRewardedAdOpening),
      bind(ad->on_failed_to_show, &MobAdsNetwork::HandleRewardedAdFailedToShow),
      bind(ad->on_user_earned_reward, &MobAdsNetwork::OnSuccess),
      bind(ad->on_closed, &MobAdsNetwork::HandleRewardedAdClosed),
  };
  ad->load(CreateAdRequest());
}

// Stores both callbacks, then shows a loaded ad and leaves the outcome to the event handlers. With
// no ad, or one not loaded, it starts a reload when online, initialized and switched on, and calls
// Fail before returning. The reload comes first, so a new ad is already requested when Fail runs.
void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail) {
  successAction = std::move(Success);
  failAction = std::move(Fail);
  auto reload_if_possible = [this] {
    if (engine::Application::online() && initialized && rewardedAdUsed) CreateAndLoadRewardedAd();
  };
  // A copy runs, so a callback that asks for another video cannot free the one running.
  auto call_fail = [this] {
    if (auto fail = failAction) fail();
  };
  auto& held = rewardedAd.get();
  if (!held) {
    reload_if_possible();
    call_fail();
    return;
  }
  if (held->is_loaded()) {
    held->show();
    return;
  }
  reload_if_possible();
  call_fail();
  engine::Log::info("Rewarded ad is not ready yet");
}

// Unlike the form with callbacks, this stores none and starts no reload when nothing is loaded.
void MobAdsNetwork::ShowRewardedAd() {
  auto& held = rewardedAd.get();
  if (held && held->is_loaded())
    held->show();
  else
    engine::Log::info("Rewarded ad is not ready yet");
}

void MobAdsNetwork::OnSuccess(const services::Reward&) {
  // Runs a copy, because the callback may call ShowRewardedAd and so assign successAction while it
  // is still executing.
  if (auto success = successAction) success();
}

void MobAdsNetwork::HandleRewardedAdFailedToShow(const services::AdError& error) {
  // The old connections go first, since CreateAndLoadRewardedAd refills the same list. The caller
  // hears of the failure before the replacement is requested.
  RemoveRewardedEvents();
  if (auto fail = failAction) fail();
  CreateAndLoadRewardedAd();
  engine::Log::info("RewardedAdFailedToShow event received with message: " + error.message);
}

void MobAdsNetwork::HandleRewardedAdClosed() {
  RemoveRewardedEvents();
  CreateAndLoadRewardedAd();
  engine::Log::info("RewardedAdClosed event received");
}

void MobAdsNetwork::HandleRewardedAdLoaded() {
  engine::Log::info("RewardedAdLoaded event received");
}

void MobAdsNetwork::HandleRewardedAdOpening() {
  engine::Log::info("RewardedAdOpening event received");
}

void MobAdsNetwork::RemoveRewardedEvents() {
  auto& held = rewardedAd.get();
  // The 5 must match the handlers bound in CreateAndLoadRewardedAd, or nothing is disconnected.
  if (!held || rewardedHandlers_.size() != 5) return;
  for (auto& c : rewardedHandlers_) c.disconnect();
  rewardedHandlers_.clear();
}

// ---- store page ----

void MobAdsNetwork::RateUs() {
  // PackageName is what on_create left: the release setting if there is one, otherwise the scene's
  // value.
  engine::Application::open_url("market://details?id=" + PackageName);
}

void MobAdsNetwork::describe(engine::TypeBuilder<MobAdsNetwork>& t) {
  // The labels follow the numeric order of BannerStatus, Show = 0 and Hide = 1; reordering either
  // alone would swap their meaning.
  t.field("statusOfBanner", &MobAdsNetwork::statusOfBanner, {"Show", "Hide"})
      .field("BannerID", &MobAdsNetwork::BannerID)
      .field("RewardedVideoId", &MobAdsNetwork::RewardedVideoId)
      .field("PackageName", &MobAdsNetwork::PackageName)
      .field("InterstitialIds", &MobAdsNetwork::InterstitialIds)
      .field("interstitialCounter", &MobAdsNetwork::interstitialCounter)
      .field("initialized", &MobAdsNetwork::initialized)
      .field("initializedCalled", &MobAdsNetwork::initializedCalled)
      .field("bannerUsed", &MobAdsNetwork::bannerUsed)
      .field("intersitialUsed", &MobAdsNetwork::intersitialUsed)
      .field("rewardedAdUsed", &MobAdsNetwork::rewardedAdUsed);
  // ShowRewardedAd and LoadInterstitial are overloaded, so a cast picks the version exposed by
  // name: the one without callbacks and the one taking an index.
  t.op("InitializeAds", &MobAdsNetwork::InitializeAds)
      .op("ShowBanner", &MobAdsNetwork::ShowBanner)
      .op("HideBanner", &MobAdsNetwork::HideBanner)
      .op("ShowInterstitial", &MobAdsNetwork::ShowInterstitial)
      .op("ShowRewardedAd", static_cast<void (MobAdsNetwork::*)()>(&MobAdsNetwork::ShowRewardedAd))
      .op("RateUs", &MobAdsNetwork::RateUs)
      .op("RequestBanner", &MobAdsNetwork::RequestBanner)
      .op("LoadInterstitial",
          static_cast<void (MobAdsNetwork::*)(int)>(&MobAdsNetwork::LoadInterstitial))
      .op("CreateAndLoadRewardedAd", &MobAdsNetwork::CreateAndLoadRewardedAd)
      .op("InitializeWithTimeDelay", &MobAdsNetwork::InitializeWithTimeDelay);
}

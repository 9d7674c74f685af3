/*
 * Stands in for an ad network: ads load, show, reward and close by timed callbacks, following a
 * configurable behaviour. The ad classes keep a SimState and hand loading and full-screen shows to
 * Access, which works on the network object of the current run. Outcomes reach the game through
 * the engine's main-thread queue, and each step leaves an "ad" trace entry. The network holds at
 * most one full-screen ad in on_screen_, from the accepted show until finish() releases it. In
 * manual mode the ad stays there until resolve() supplies an outcome.
 */
#include "platform/services/simulated_ads.hpp"

#include <nlohmann/json.hpp>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/replay_recorder.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/services/device.hpp"
#include "platform/services/register.hpp"

namespace services {

using nlohmann::json;

namespace {

// What every simulated ad object keeps.
struct SimState {
  std::string unit;
  // The request of the latest load(), repeated in each later trace entry of the ad.
  AdRequest request;
  bool loaded = false;
  // Set by destroy() and not cleared again; later loads and full-screen shows then only leave a
  // trace.
  bool destroyed = false;
  std::uint64_t load_generation = 0;  // a newer load makes the callbacks of an older one stale
  bool waiting_for_popup = false;     // a show waits for the rate pop-up to close
};

const AdError kNoFill{3, "No fill"};
const AdError kNotReady{1, "The ad is not ready to be shown"};
const AdError kAlreadyShowing{2, "Another full-screen ad is showing"};
const AdError kShowFailed{0, "The ad failed to show"};

// The extra fields are merged last, so one with the same key would replace the common field.
void trace_ad(const char* op, AdFormat format, const SimState& s, json extra = json::object()) {
  auto* e = engine::Engine::current_or_null();
  if (!e) return;
  json data = {{"op", op},
               {"format", to_string(format)},
               {"unit", s.unit},
               {"keywords", s.request.keywords},
               {"extras", s.request.extras}};
  data.update(extra);
  e->trace().emit("ad", std::move(data));
}

// For events of the network itself, which have no unit, format or request to report.
void trace_sdk(json data) {
  if (auto* e = engine::Engine::current_or_null()) e->trace().emit("ad", std::move(data));
}

}  // namespace

struct SimulatedAdNetwork::Access {
  // Needs a running engine, so code called directly by an ad checks running() first.
  static SimulatedAdNetwork& net() { return instance(); }
  // Ad objects that outlive their run (held past its end) call into no network at all.
  static bool running() { return engine::Engine::current_or_null() != nullptr; }

  // Posts `fn` to the main-thread queue; it is dropped if the network is reset before it is due.
  static void post(double real_seconds, std::function<void()> fn) {
    auto* e = engine::Engine::current_or_null();
    if (!e) return;
    // Remembered now and compared on delivery: a callback posted at generation 4 is dropped once
    // reset() has moved the network to 5.
    std::uint64_t generation = net().generation_;
    e->queue().post_after(real_seconds, [generation, fn = std::move(fn)] {
      if (net().generation_ != generation) return;
      // A throwing game callback must not cut short the rest of the frame's deliveries.
      if (auto* current = engine::Engine::current_or_null())
        current->guarded("an ad callback", nullptr, fn);
    });
  }

  template <class Ad>
  static void load(Ad& ad, SimState& s, const AdRequest& request) {
    s.request = request;
    trace_ad("load", ad.format(), s);
    if (s.destroyed) return;
    // Loading again gives up an ad that was already loaded; it cannot be shown until the new load
    // succeeds.
    s.loaded = false;
    if (!running()) return;
    std::uint64_t generation = ++s.load_generation;
    // Fixed at request time, so a behaviour changed while the load is pending affects only later
    // loads.
    bool fill = net().behaviour_.fill;
    // The callback shares ownership, so the ad survives until delivery even if the game lets go of
    // it. This works only for objects already owned by a shared_ptr, which the create functions
    // ensure.
    auto self = std::static_pointer_cast<Ad>(ad.shared_from_this());
    post(net().behaviour_.load_seconds, [self, generation, fill] {
      SimState& st = self->state;
      // With two loads in quick succession, the first callback carries generation 1 while the
      // state holds 2, so only the second reports a result.
      if (st.destroyed || st.load_generation != generation) return;
      if (fill) {
        st.loaded = true;
        trace_ad("loaded", self->format(), st);
        self->on_loaded.emit();
      } else {
        trace_ad("load_failed", self->format(), st, {{"message", kNoFill.message}});
        self->on_failed_to_load.emit(kNoFill);
      }
    });
  }

  template <class Ad>
  static void fail_to_show(const std::shared_ptr<Ad>& self, const AdError& error) {
    trace_ad("show_failed", self->format(), self->state, {{"message", error.message}});
    self->on_failed_to_show.emit(error);
  }

  // The end of a full-screen ad on screen: "reward" | "close" | "fail".
  template <class Ad>
  static void finish(const std::shared_ptr<Ad>& self, const std::string& outcome) {
    SimulatedAdNetwork& n = net();
    // The screen is freed before any signal goes out, so a handler for closing or failure can show
    // the next ad at once.
    if (n.on_screen_ == self) {
      n.on_screen_.reset();
      n.waiting_ = false;
    }
    if (outcome == "fail") {
      fail_to_show(self, kShowFailed);
      return;
    }
    // Only rewarded ads have a reward signal, so this branch is not compiled for interstitials;
    // for them the outcome "reward" simply closes the ad.
    if constexpr (std::is_same_v<Ad, RewardedAd> || std::is_base_of_v<RewardedAd, Ad>) {
      // Pacing counts from the end of the rewarded ad, whether it was rewarded or just closed; a
      // failed show returns above and does not count.
      n.last_rewarded_at_ = now();
      if (outcome == "reward") {
        // The reward comes before the closing signal, so the game has already granted it when it
        // handles on_closed.
        trace_ad("reward", self->format(), self->state);
        self->on_user_earned_reward.emit(Reward{"Reward", 1});
      }
    }
    trace_ad("closed", self->format(), self->state);
    self->on_closed.emit();
  }

  static double now() {
    auto* e = engine::Engine::current_or_null();
    return e ? e->real_time() : 0.0;
  }

  template <class Ad>
  static void show_full_screen(Ad& ad) {
    SimState& s = ad.state;
    trace_ad("show", ad.format(), s);
    if (s.destroyed || !running()) return;
    auto self = std::static_pointer_cast<Ad>(ad.shared_from_this());
    SimulatedAdNetwork& n = net();
    // Pacing and the pop-up hold back only an interstitial that could otherwise show. One that is
    // not loaded, or that finds the screen taken, goes on to the error path below.
    if (ad.format() == AdFormat::Interstitial && s.loaded && !n.on_screen_) {
      if (const char* reason = n.interstitial_held_back(now())) {
        // The game gets no signal for this, only the trace entry.
        trace_ad("capped", ad.format(), s, {{"reason", reason}});
        return;  // nothing shows; the ad stays loaded for a later request
      }
      // The flag keeps repeated show calls during the wait from starting more than one polling
      // chain, which would show the ad several times over.
      if (RatePopup::showing()) {
        // One thing over the game at a time: the ad waits for the player's answer.
        if (!s.waiting_for_popup) {
          s.waiting_for_popup = true;
          trace_ad("wait", ad.format(), s, {{"reason", "rate_popup"}});
          wait_for_popup(self);
        }
        return;
      }
    }
    if (!s.loaded || n.on_screen_) {
      // Not being loaded takes precedence: an unloaded ad reports kNotReady even while another is
      // on screen. A loaded one reports kAlreadyShowing and stays loaded for a later try.
      AdError error = s.loaded ? kAlreadyShowing : kNotReady;
      post(0, [self, error] { fail_to_show(self, error); });
      return;
    }
    s.loaded = false;  // an ad is shown once
    // Stamped when the show is accepted, before its outcome is known, whereas rewarded ads are
    // stamped when they finish.
    if (ad.format() == AdFormat::Interstitial) n.last_interstitial_at_ = now();
    // The network holds the ad on screen even if the game drops its own reference meanwhile.
    n.on_screen_ = self;
    n.waiting_ = false;
    AdBehaviour::Show mode = n.behaviour_.show;
    // A failing show never opens: the game receives only the failure signal. The screen stays
    // taken until that callback runs.
    if (mode == AdBehaviour::Show::Fail) {
      post(0, [self] { finish(self, "fail"); });
      return;
    }
    post(0, [self, mode] {
      trace_ad("shown", self->format(), self->state);
      self->on_opening.emit();
      if (mode == AdBehaviour::Show::Manual) {
        // Set only after the opening handlers have run, so resolve() is refused before then. The
        // check makes sure this ad is still the one on screen.
        if (net().on_screen_ == self) net().waiting_ = true;
        return;
      }
      // Posted as a separate callback, so the ad is still on screen while the opening handlers run
      // and ends only in a later delivery.
      post(0,
           [self, mode] { finish(self, mode == AdBehaviour::Show::Reward ? "reward" : "close"); });
    });
  }

  // Checks every tenth of a second whether the pop-up is gone, then shows the ad.
  template <class Ad>
  static void wait_for_popup(const std::shared_ptr<Ad>& self) {
    // Each check posts the next one, so the chain ends when the pop-up closes, the ad is destroyed
    // or the network is reset.
    post(0.1, [self] {
      if (self->state.destroyed) return;
      if (RatePopup::showing()) {
        wait_for_popup(self);
        return;
      }
      // Cleared before showing; left set, it would make a later show during another pop-up return
      // without ever starting a wait.
      self->state.waiting_for_popup = false;
      // Runs the whole show again, so pacing is checked anew and a second "show" entry is traced.
      show_full_screen(*self);
    });
  }

  static bool resolve(const std::string& outcome) {
    SimulatedAdNetwork& n = net();
    if (!n.waiting_ || !n.on_screen_) return false;
    // An unknown outcome is refused before anything changes, so the ad keeps waiting for a valid
    // one.
    if (outcome != "reward" && outcome != "close" && outcome != "fail") return false;
    // Cleared at once, so a second resolve() before the posted finish runs returns false and the
    // ad cannot end twice.
    n.waiting_ = false;
    std::shared_ptr<AdObject> ad = n.on_screen_;
    post(0, [ad, outcome] { finish_any(ad, outcome); });
    return true;
  }

  // Defined further down, because it needs the complete ad classes.
  static void finish_any(const std::shared_ptr<AdObject>& ad, const std::string& outcome);
};

namespace {

// A banner is not a full-screen ad: it never takes on_screen_, and pacing or the rate pop-up do
// not affect it.
class SimBanner : public BannerView, public std::enable_shared_from_this<SimBanner> {
 public:
  explicit SimBanner(std::string unit) { state.unit = std::move(unit); }
  const std::string& unit_id() const override { return state.unit; }
  void load(const AdRequest& request) override {
    SimulatedAdNetwork::Access::load(*this, state, request);
  }
  bool is_loaded() const override { return state.loaded; }
  void show() override {
    trace_ad("show", format(), state);
    hidden_ = false;
  }
  void hide() override {
    trace_ad("hide", format(), state);
    hidden_ = true;
  }
  void destroy() override {
    trace_ad("destroy", format(), state);
    state.destroyed = true;
    state.loaded = false;
  }
  // hidden_ starts false, so a banner becomes visible as soon as its load succeeds, without a
  // show() call.
  bool visible() const override { return state.loaded && !hidden_; }

  SimState state;

 private:
  bool hidden_ = false;
};

class SimInterstitial : public InterstitialAd,
                        public std::enable_shared_from_this<SimInterstitial> {
 public:
  explicit SimInterstitial(std::string unit) { state.unit = std::move(unit); }
  const std::string& unit_id() const override { return state.unit; }
  void load(const AdRequest& request) override {
    SimulatedAdNetwork::Access::load(*this, state, request);
  }
  bool is_loaded() const override { return state.loaded; }
  void show() override { SimulatedAdNetwork::Access::show_full_screen(*this); }
  void destroy() override {
    trace_ad("destroy", format(), state);
    // Also makes a pending load or pop-up wait end silently when its callback arrives.
    state.destroyed = true;
    state.loaded = false;
  }

  SimState state;
};

class SimRewarded : public RewardedAd, public std::enable_shared_from_this<SimRewarded> {
 public:
  explicit SimRewarded(std::string unit) { state.unit = std::move(unit); }
  const std::string& unit_id() const override { return state.unit; }
  void load(const AdRequest& request) override {
    SimulatedAdNetwork::Access::load(*this, state, request);
  }
  bool is_loaded() const override { return state.loaded; }
  void show() override { SimulatedAdNetwork::Access::show_full_screen(*this); }

  SimState state;
};

// Uses the same keys the registered value accepts, so its output can be written back.
json behaviour_json(const AdBehaviour& b) {
  return {{"fill", b.fill}, {"load_seconds", b.load_seconds}, {"show", to_string(b.show)}};
}

}  // namespace

// What the runner's `ads` command and the protocol's "SimulatedAdNetwork.behaviour" set; the
// behaviour is the running engine's network's, so every run starts from the defaults.
void register_simulated_ads_values() {
  engine::NamedValue entry;
  entry.name = "SimulatedAdNetwork.behaviour";
  entry.read = [](engine::Engine& e) {
    return behaviour_json(e.run_state<SimulatedAdNetwork>().behaviour()).dump();
  };
  entry.write = [](engine::Engine& e, std::string_view text) {
    // Parsing without exceptions: malformed text yields a discarded value, which is not an object
    // and is refused here.
    auto j = json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    SimulatedAdNetwork& network = e.run_state<SimulatedAdNetwork>();
    // Changes go to a copy, so a bad field leaves everything as it was:
    // {"fill":false,"show":"maybe"} is refused and fill keeps its value. Absent keys keep their
    // current values too.
    AdBehaviour b = network.behaviour();
    if (auto it = j.find("fill"); it != j.end()) {
      if (!it->is_boolean()) return false;
      b.fill = it->get<bool>();
    }
    if (auto it = j.find("load_seconds"); it != j.end()) {
      if (!it->is_number() || it->get<double>() < 0) return false;
      b.load_seconds = it->get<double>();
    }
    if (auto it = j.find("show"); it != j.end()) {
      if (!it->is_string() || !parse_show(it->get<std::string>(), b.show)) return false;
    }
    network.set_behaviour(b);
    return true;
  };
  engine::NamedValues::add(std::move(entry));
}

void SimulatedAdNetwork::Access::finish_any(const std::shared_ptr<AdObject>& ad,
                                            const std::string& outcome) {
  // on_screen_ holds only the base type, so the concrete class is recovered here to choose the
  // matching finish().
  if (auto rewarded = std::dynamic_pointer_cast<SimRewarded>(ad)) {
    finish(rewarded, outcome);
  } else if (auto interstitial = std::dynamic_pointer_cast<SimInterstitial>(ad)) {
    finish(interstitial, outcome);
  }
}

const char* to_string(AdBehaviour::Show show) {
  switch (show) {
    case AdBehaviour::Show::Reward:
      return "reward";
    case AdBehaviour::Show::Close:
      return "close";
    case AdBehaviour::Show::Fail:
      return "fail";
    case AdBehaviour::Show::Manual:
      return "manual";
  }
  return "reward";
}

bool parse_show(std::string_view text, AdBehaviour::Show& show) {
  // Compares against to_string(), so both directions share one set of names. The match is exact,
  // and `show` is left untouched when nothing matches.
  for (auto s : {AdBehaviour::Show::Reward, AdBehaviour::Show::Close, AdBehaviour::Show::Fail,
                 AdBehaviour::Show::Manual})
    if (text == to_string(s)) {
      show = s;
      return true;
    }
  return false;
}

// The network is part of the run's state, so it must be asked for anew rather than kept across
// runs.
SimulatedAdNetwork& SimulatedAdNetwork::instance() {
  return engine::Engine::current().run_state<SimulatedAdNetwork>();
}

void SimulatedAdNetwork::set_behaviour(const AdBehaviour& behaviour) {
  // Played again through the run value "SimulatedAdNetwork.behaviour", which takes this JSON.
  engine::ReplayNote note;
  if (note) note->service(engine::replay::Service::AdBehaviour, behaviour_json(behaviour).dump());
  behaviour_ = behaviour;
  // A negative delay counts as none: -2 becomes 0.
  if (behaviour_.load_seconds < 0) behaviour_.load_seconds = 0;
}

AdBehaviour SimulatedAdNetwork::behaviour() const {
  return behaviour_;
}

bool SimulatedAdNetwork::resolve(std::string_view outcome) {
  engine::ReplayNote note;
  if (note) note->service(engine::replay::Service::AdOutcome, outcome);
  return Access::resolve(std::string(outcome));
}

bool SimulatedAdNetwork::waiting_for_outcome() const {
  return waiting_ && on_screen_;
}

bool SimulatedAdNetwork::showing() const {
  return on_screen_ != nullptr;
}

std::string SimulatedAdNetwork::showing_format() const {
  return on_screen_ ? to_string(on_screen_->format()) : "";
}

AdPacing AdPacing::from_settings() {
  AdPacing p;
  // Each limit defaults to 0 seconds, which holds nothing back.
  p.interstitial_interval = engine::Settings::get_number("InterstitialIntervalSeconds", 0.0);
  p.first_interstitial_after = engine::Settings::get_number("InterstitialFirstAfterSeconds", 0.0);
  p.after_rewarded = engine::Settings::get_number("InterstitialAfterRewardedSeconds", 0.0);
  return p;
}

const char* SimulatedAdNetwork::interstitial_held_back(double now) const {
  // Read from the settings on each check, so no pacing values are cached between shows.
  const AdPacing pacing = AdPacing::from_settings();
  if (now < pacing.first_interstitial_after) return "first_seconds";
  // A negative time means none has happened yet. With an interval of 60 and the last interstitial
  // at 100, a show at 130 is held back and one at 160 is allowed.
  if (last_interstitial_at_ >= 0.0 && now - last_interstitial_at_ < pacing.interstitial_interval)
    return "interval";
  if (last_rewarded_at_ >= 0.0 && now - last_rewarded_at_ < pacing.after_rewarded)
    return "after_rewarded";
  return nullptr;
}

void SimulatedAdNetwork::reset() {
  behaviour_ = AdBehaviour{};
  // Counted up rather than set back to a start value, so callbacks posted before the reset can
  // never match again.
  ++generation_;
  on_screen_.reset();
  waiting_ = false;
  initialize_calls_ = 0;
  pause_while_full_screen_ = false;
  mediation_consent_.reset();
  last_interstitial_at_ = -1.0;
  last_rewarded_at_ = -1.0;
}

void SimulatedAdNetwork::initialize(std::function<void(const InitializationStatus&)> on_complete) {
  ++initialize_calls_;
  trace_sdk({{"op", "initialize"}});
  // Completion is queued like ad callbacks, so a reset before delivery drops it. An empty function
  // is accepted.
  Access::post(0, [on_complete = std::move(on_complete)] {
    if (on_complete) on_complete(InitializationStatus{});
  });
}

void SimulatedAdNetwork::set_pause_while_full_screen(bool pause) {
  pause_while_full_screen_ = pause;
}

void SimulatedAdNetwork::set_mediation_consent(bool granted) {
  mediation_consent_ = granted;
  trace_sdk({{"op", "consent"}, {"granted", granted}});
}

std::shared_ptr<BannerView> SimulatedAdNetwork::create_banner(const std::string& unit_id, AdSize,
                                                              AdPosition) {
  // Size and position are ignored, since nothing is drawn here. Creation through make_shared is
  // what lets load() call shared_from_this().
  return std::make_shared<SimBanner>(unit_id);
}

std::shared_ptr<InterstitialAd> SimulatedAdNetwork::create_interstitial(
    const std::string& unit_id) {
  return std::make_shared<SimInterstitial>(unit_id);
}

std::shared_ptr<RewardedAd> SimulatedAdNetwork::create_rewarded(const std::string& unit_id) {
  return std::make_shared<SimRewarded>(unit_id);
}

}  // namespace services

// The main menu: start-up, consent, the frame step, settings switches, links, sounds and exit.
// The level selection lives in MainMenuGame_levels.cpp, the vehicle panel in
// MainMenuGame_vehicles.cpp and the storm routine in menu_effects.cpp.
#include "game/menus/MainMenuGame.hpp"

#include "game/ads/Analytics.hpp"
#include "game/menus/BackKey.hpp"
#include "game/menus/menu_support.hpp"
#include "game/saved_state/keys.hpp"
#include "game/tags.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/saturating.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/input/touch_input.hpp"
#include "platform/services/device.hpp"

namespace key = saved_state::key;
using engine::enable_image;
using engine::Prefs;
using engine::set_active;

namespace {

constexpr int kMenuVibrationMs = 300;

// Fallbacks for a run without the release settings file (tests, tools).
constexpr const char* kDefaultMoreGamesUrl =
    "https://play.google.com/store/apps/developer?id=Quillon+Games&hl=en_US";
constexpr const char* kDefaultPrivacyPolicyUrl = "https://quillongames.com/privacy-policy.html";
constexpr const char* kDefaultWebSiteUrl = "https://quillongames.com/";

// Does nothing when there is no ad manager. A returning player gets here from on_first_frame, a
// new one from OnAccept.
void initialize_ads() {
  if (auto* manager = ad_manager()) manager->InitializeAds();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Engine steps

void MainMenuGame::on_create() {
  // Whatever the previous scene left (a frozen result screen), the menu runs at normal speed.
  engine::Time::set_time_scale(1.0f);
  engine::Application::set_never_sleep(true);
  menus::apply_stored_settings(*this);
}

// Claims Instance, writes the preferences a new player needs, then picks the first panel: the
// consent sequence until the policy is accepted, afterwards the lobby or the level selection.
void MainMenuGame::on_first_frame() {
  // The static handle outlives a scene, so it is taken over only when it no longer leads to a
  // living object.
  if (!Instance.get()) Instance = engine::Handle<MainMenuGame>(this);
  // Runs once per installed store: kOneTime is set to 1 below, so later starts do not raise the
  // unlock value again. On an empty store the value goes from 0 to 1.
  if (Prefs::get_int(key::kOneTime) == 0) {
    Prefs::set_int(key::kUnlockLevelValue,
                   engine::saturating_add(Prefs::get_int(key::kUnlockLevelValue), 1));
    Prefs::set_int(key::kOneTime, 1);
  }
  // Written at every start, not only the first, so the first bike is marked unlocked whatever the
  // store held. The first level's marker below is treated the same way.
  Prefs::set_int(saved_state::unlock_bike_key(0), 1);
  // Ads start only once the player has accepted the consent screen.
  if (Prefs::get_int(key::kConsentSet) == 1) initialize_ads();
  Prefs::set_int(saved_state::unlock_level_marker_key(0), 1);
  engine::set_interactable(engine::element(allButtons, 0), true);
  // The first button's object belongs to page 0 of the level buttons, so it is switched on only
  // when that page is the one shown.
  if (LevelIndex == 0) set_active(engine::element(allButtonsSceneobject, 0), true);
  // OnAccept stores this mark; until then each start goes through TimeDelay and its consent screen
  // instead of the lobby.
  if (Prefs::get_int(key::kPrivacyPolicy) != 0) {
    engine::Time::set_time_scale(1.0f);
    // A one-time request to open on the level selection: it is cleared as it is read, so the next
    // start of the menu shows the lobby again.
    if (Prefs::get_int(key::kBallSelected) != 0) {
      set_active(LevelSelection, true);
      Prefs::set_int(key::kBallSelected, 0);
    } else {
      set_active(LobbyPanel, true);
    }
  } else {
    // Returns at the sequence's first wait, so the rest of this method runs while the loading
    // screen is still up, before the consent screen appears.
    start_sequence(TimeDelay());
  }
  LevelUnlockingSystem();
  BikeMaterialNumber = Prefs::get_int(key::kSaveBikeValue, BikeMaterialNumber);
  // Coming back through the vehicle screen's select path opens the level selection once.
  if (Prefs::get_int(key::kLevelSelection) == 1) {
    // Has to come after the choice above, because it switches off the lobby that may just have
    // been opened there.
    set_active(LobbyPanel, false);
    set_active(LevelSelection, true);
    Prefs::set_int(key::kLevelSelection, 0);
  }
  Analytics::initialize(1);
  start_sequence(BG_Co());
}

// Each frame does three things in turn: the icon ad's canvas follows the lobby, the back key opens
// or closes the exit question, and then either the vehicle price is shown or the level selection's
// ad button is kept hidden.
void MainMenuGame::on_frame() {
  IconAdCanvasActivator(engine::is_active(LobbyPanel));
  // The back key counts only while the lobby itself is switched on, even under the loading
  // screen that Play opens over it, and only while no panel over it takes the press (settings,
  // credits: they close first).
  engine::SceneObject* lobby = LobbyPanel.get();
  // Both tests are needed. top() covers a panel that is still open, and taken() covers the rest of
  // a press that has just closed one, when top() may already be null.
  const bool panel_open = BackKey::taken() || BackKey::top();
  const bool back_held = input::TouchInput::get_key(input::key::kEscape) && !panel_open;
  // True only on the first frame of a press: with the key up, down, down, up, it reads false,
  // true, false, false.
  const bool back_pressed = back_held && !back_key_held_;
  // Stored on every frame, whether the lobby is on or not, so that the next frame compares against
  // the frame just before it.
  back_key_held_ = back_held;
  if (lobby && lobby->active_self() && back_pressed && engine::is_active(ExitPopUp)) {
    // A second press of the back key answers the exit question with "No", as phones expect.
    // (A phone's back key, like the window's Escape, is down for one frame per press.)
    set_active(ExitPopUp, false);
    // Plays nothing itself; it sets exitsound again, so the tap is heard the next time the
    // question opens.
    ExitSound();
  } else if (lobby && lobby->active_self() && back_held) {
    // The stored value is 0 for sound on and 1 for sound off. As this branch runs on every frame
    // the key is held, exitsound limits the tap to one until ExitSound sets it again.
    const int sound = Prefs::get_int(key::kSound);
    if (sound == 0 && exitsound) {
      engine::play(TapSound);
      exitsound = false;
    } else if (sound == 1) {
      engine::set_mute(TapSound, true);
    }
    set_active(ExitPopUp, true);
  }
  // While the vehicle panel is closed there is no price to refresh, so the frame ends here. The ad
  // button is hidden again on each such frame, which undoes any code that switched it on in
  // between.
  if (!EnterInPurchasePanel) {
    hide_watch_ad_button_when_switched_off();
    return;
  }
  show_vehicle_price();
}

// Puts the flag back to 0 as the program ends, so a value stored during this run does not carry
// over to the next.
void MainMenuGame::on_quit() {
  Prefs::set_int(key::kFirstTimeInLobby, 0);
  Analytics::LogEvent("MainMenu", "QuitGame", 1);
}

// Only ever hides the button. Setting the preference back to something other than 1 does not bring
// it back; that has to be done by whatever shows the button.
void MainMenuGame::hide_watch_ad_button_when_switched_off() {
  if (Prefs::get_int(key::kOffWatchAdButton) == 1) set_active(WatchAdOnLevelSelection_Btn, false);
}

// ---------------------------------------------------------------------------------------------
// Settings switches

void MainMenuGame::SoundOn() {
  engine::Log::info("Sound On Func Called");
  // The listener is resumed and set to full volume as well, since unmuting the sources alone would
  // leave them silent under a paused listener.
  engine::Listener::set_paused(false);
  engine::Listener::set_volume(1.0f);
  enable_image(SoundOffImage, false);
  enable_image(SoundOnImage, true);
  // 0 means on here, and SoundOff stores 1. The music and vibration switches store their choice
  // the same way round, so a store without these keys reads as everything on.
  Prefs::set_int(key::kSound, 0);
  // Unmuted before it is played; the other way round, the confirming tap would start on a muted
  // source.
  engine::set_mute(TapSound, false);
  engine::play(TapSound);
  engine::set_mute(BikeSelectSound, false);
  engine::set_mute(ChangeBikeSound, false);
}

// Mutes the click sources one by one and leaves the listener alone, so LobbySound keeps playing
// under its own music switch.
void MainMenuGame::SoundOff() {
  engine::Log::info("Sound Off Func Called");
  enable_image(SoundOffImage, true);
  enable_image(SoundOnImage, false);
  Prefs::set_int(key::kSound, 1);
  engine::set_mute(TapSound, true);
  engine::set_mute(BikeSelectSound, true);
  engine::set_mute(ChangeBikeSound, true);
}

// Named after the switch it sits on in the scene: this one turns vibration on (stores 0).
void MainMenuGame::VibrationOff() {
  engine::Log::info("Vibration On Func Called");
  Prefs::set_int(key::kVibrate, 0);
  enable_image(VibrationOnImage, true);
  enable_image(VibrationOffImage, false);
  // Lets the player feel that the switch took effect; turning vibration off gives no such answer.
  services::Vibration::vibrate(kMenuVibrationMs);
}

// Turns vibration off (stores 1).
void MainMenuGame::VibrationOn() {
  engine::Log::info("Vibration off Func Called");
  enable_image(VibrationOnImage, false);
  enable_image(VibrationOffImage, true);
  Prefs::set_int(key::kVibrate, 1);
}

// Starts the lobby music at once and stores 0, the value for music on; MusicOff stores 1.
void MainMenuGame::MusicOn() {
  menus::start_music(LobbySound);
  engine::Log::info("Music On Func Called");
  enable_image(MusicOnImage, true);
  enable_image(MusicOffImage, false);
  Prefs::set_int(key::kMusic, 0);
}

void MainMenuGame::MusicOff() {
  menus::stop_music(LobbySound);
  engine::Log::info("Music off Func Called");
  enable_image(MusicOnImage, false);
  enable_image(MusicOffImage, true);
  Prefs::set_int(key::kMusic, 1);
  menus::clicks_after_music_off({&TapSound, &BikeSelectSound, &ChangeBikeSound});
}

// ---------------------------------------------------------------------------------------------
// Consent, lobby, links and exit

engine::TimedSequence MainMenuGame::TimeDelay() {
  // Runs up to the wait as soon as the sequence is started; the consent panel is switched on when
  // it resumes two seconds later.
  set_active(LoadingScreenPanel, true);
  co_await engine::Seconds(2);
  // The loading screen stays behind the consent screen until accept.
  set_active(PrivacyPolicyPanel, true);
}

void MainMenuGame::OnAccept() {
  // Read by on_first_frame, which starts the ads on later runs only when this is 1. The separate
  // kPrivacyPolicy mark below decides whether the consent screen is shown at all.
  Prefs::set_int(key::kConsentSet, 1);
  initialize_ads();
  if (Prefs::get_int(key::kDontWork) != 1) initialize_ads();
  Prefs::set_int(key::kPrivacyPolicy, 1);
  // Closes both panels that TimeDelay opened before the lobby comes on, so neither is left lying
  // over it.
  set_active(PrivacyPolicyPanel, false);
  set_active(LoadingScreenPanel, false);
  set_active(LobbyPanel, true);
}

void MainMenuGame::PlayButtonClicked_Func() {
  Analytics::LogEvent("MainMenu", "PlayButtonClick", 1);
  // The loading panel has two pictures, a plain one and one for ads. Both are set before the panel
  // is switched on, so it never shows the one left from an earlier use.
  set_active(LoadingImage, true);
  set_active(LoadingAdImage, false);
  set_active(LoadingScreenPanel, true);
  isInternetAvailable = false;  // no interstitial on the way to the vehicle screen
  // Started last, so the sequence finds the loading screen up and the flag above already cleared.
  start_sequence(SelectButtonForGameplay_Co());
}

// Called from on_frame with the lobby's state, so the tag search is kept to frames where the
// stored handle leads nowhere: before the object is first found and after it is gone. If the scene
// has no such object, the search repeats each frame and nothing else happens.
void MainMenuGame::IconAdCanvasActivator(bool decide) {
  if (!icon_ad_canvas_) {
    if (auto* found = engine::Objects::find_with_tag(tags::kIconAd))
      icon_ad_canvas_ = found->handle();
  }
  // Switches the Canvas component, not the object, so the object's own active state is left as it
  // was.
  if (auto* obj = icon_ad_canvas_.get())
    if (auto* canvas = obj->get_component<engine::Canvas>()) canvas->set_enabled(decide);
}

// Makes no sound, despite its name: it allows the next opening of the exit question to play the
// tap. It is also listed as an op below, so scene calls can use it when the question is closed by
// a button.
void MainMenuGame::ExitSound() {
  exitsound = true;
}

void MainMenuGame::Quit() {
  engine::Application::quit();
}

void MainMenuGame::MoreGames() {
  engine::Application::open_url(engine::Settings::get_string("MoreGamesUrl", kDefaultMoreGamesUrl));
}

void MainMenuGame::PrivacyPolicy() {
  engine::Application::open_url(
      engine::Settings::get_string("PrivacyPolicyUrl", kDefaultPrivacyPolicyUrl));
}

void MainMenuGame::VisitSite() {
  engine::Application::open_url(engine::Settings::get_string("WebSiteUrl", kDefaultWebSiteUrl));
}

void MainMenuGame::RateUs() {
  // Logged before the manager is looked up, so the press is counted even when there is no manager
  // to act on it.
  Analytics::LogEvent("MainMenu", "RateUs", 1);
  if (auto* manager = ad_manager()) manager->RateUs();
}

// Needs no check of the sound preference, because SoundOff mutes the source itself.
void MainMenuGame::TapSound_Func() {
  engine::play(TapSound);
}
void MainMenuGame::LobbySound_Func() {
  engine::play(LobbySound);
}
void MainMenuGame::BikeSelectSound_Func() {
  engine::play(BikeSelectSound);
}
void MainMenuGame::ChangeBikeSound_Func() {
  engine::play(ChangeBikeSound);
}
void MainMenuGame::NextBack_FUnc() {
  engine::play(NextBack);
}

// ---------------------------------------------------------------------------------------------
// Scene description

void MainMenuGame::describe(engine::TypeBuilder<MainMenuGame>& t) {
  // These members are private in the class but still described under their names. The back key's
  // last state and the icon ad handle are left out: they are working state, filled in again as the
  // menu runs.
  t.private_field("temp", &MainMenuGame::temp)
      .private_field("LevelIndex", &MainMenuGame::LevelIndex)
      .private_field("exitsound", &MainMenuGame::exitsound)
      .private_field("isBackPressed", &MainMenuGame::isBackPressed)
      .private_field("isFinalButtonPress", &MainMenuGame::isFinalButtonPress);
  // Follows the order of the members in the header, which is the scene's own order; a new field
  // belongs at the same place in both. Instance and WhichLevelLoad are missing because they are
  // static and belong to no single object.
  t.field("BG1", &MainMenuGame::BG1)
      .field("WatchAdOnLock", &MainMenuGame::WatchAdOnLock)
      .field("WatchAdOnLevelSelection_Btn", &MainMenuGame::WatchAdOnLevelSelection_Btn)
      .field("LevelSelection", &MainMenuGame::LevelSelection)
      .field("UNLOCKTEXT", &MainMenuGame::UNLOCKTEXT)
      .field("SoundOnImage", &MainMenuGame::SoundOnImage)
      .field("SoundOffImage", &MainMenuGame::SoundOffImage)
      .field("VibrationOnImage", &MainMenuGame::VibrationOnImage)
      .field("VibrationOffImage", &MainMenuGame::VibrationOffImage)
      .field("MusicOnImage", &MainMenuGame::MusicOnImage)
      .field("MusicOffImage", &MainMenuGame::MusicOffImage)
      .field("NextBack", &MainMenuGame::NextBack)
      .field("TapSound", &MainMenuGame::TapSound)
      .field("LobbySound", &MainMenuGame::LobbySound)
      .field("BikeSelectSound", &MainMenuGame::BikeSelectSound)
      .field("ChangeBikeSound", &MainMenuGame::ChangeBikeSound)
      .field("PurchaseSceneObject", &MainMenuGame::PurchaseSceneObject)
      .field("ExitPopUp", &MainMenuGame::ExitPopUp)
      .field("EnterInPurchasePanel", &MainMenuGame::EnterInPurchasePanel)
      .field("AllCars", &MainMenuGame::AllCars)
      .field("WatchAd", &MainMenuGame::WatchAd)
      .field("NoInternetConnection", &MainMenuGame::NoInternetConnection)
      .field("LoadingImage", &MainMenuGame::LoadingImage)
      .field("LoadingAdImage", &MainMenuGame::LoadingAdImage)
      .field("LoadingScreenPanel", &MainMenuGame::LoadingScreenPanel)
      .field("LobbyPanel", &MainMenuGame::LobbyPanel)
      .field("PrivacyPolicyPanel", &MainMenuGame::PrivacyPolicyPanel)
      .field("allButtons", &MainMenuGame::allButtons)
      .field("allButtonsSceneobject", &MainMenuGame::allButtonsSceneobject)
      .field("nextButton", &MainMenuGame::nextButton)
      .field("backButton", &MainMenuGame::backButton)
      .field("NotEnoughCoins", &MainMenuGame::NotEnoughCoins)
      .field("UnlockedImage", &MainMenuGame::UnlockedImage)
      .field("Selected", &MainMenuGame::Selected)
      .field("LockIcon", &MainMenuGame::LockIcon)
      .field("UnlockButton", &MainMenuGame::UnlockButton)
      .field("SelectButton", &MainMenuGame::SelectButton)
      .field("BikeMaterialNumber", &MainMenuGame::BikeMaterialNumber)
      .field("nextMaterial", &MainMenuGame::nextMaterial)
      .field("backMaterial", &MainMenuGame::backMaterial)
      .field("SelectBike", &MainMenuGame::SelectBike)
      .field("PurchaseRateText", &MainMenuGame::PurchaseRateText)
      .field("PurchaseRate", &MainMenuGame::PurchaseRate)
      .field("isInternetAvailable", &MainMenuGame::isInternetAvailable)
      .field("Sparkles_Particles", &MainMenuGame::Sparkles_Particles)
      .field("Storm_Particles", &MainMenuGame::Storm_Particles);

  // The strings are the names the methods are called by, so they must keep their exact spelling,
  // NextBack_FUnc included, even if a method is renamed. Sequences and methods with a parameter
  // are listed like the plain ones. The engine steps have no entry, as they are virtual overrides.
  t.op("SoundOn", &MainMenuGame::SoundOn)
      .op("SoundOff", &MainMenuGame::SoundOff)
      .op("VibrationOn", &MainMenuGame::VibrationOn)
      .op("VibrationOff", &MainMenuGame::VibrationOff)
      .op("MusicOn", &MainMenuGame::MusicOn)
      .op("MusicOff", &MainMenuGame::MusicOff)
      .op("TimeDelay", &MainMenuGame::TimeDelay)
      .op("OnAccept", &MainMenuGame::OnAccept)
      .op("PlayButtonClicked_Func", &MainMenuGame::PlayButtonClicked_Func)
      .op("IconAdCanvasActivator", &MainMenuGame::IconAdCanvasActivator)
      .op("ExitSound", &MainMenuGame::ExitSound)
      .op("Quit", &MainMenuGame::Quit)
      .op("MoreGames", &MainMenuGame::MoreGames)
      .op("PrivacyPolicy", &MainMenuGame::PrivacyPolicy)
      .op("VisitSite", &MainMenuGame::VisitSite)
      .op("RateUs", &MainMenuGame::RateUs)
      .op("TapSound_Func", &MainMenuGame::TapSound_Func)
      .op("LobbySound_Func", &MainMenuGame::LobbySound_Func)
      .op("BikeSelectSound_Func", &MainMenuGame::BikeSelectSound_Func)
      .op("ChangeBikeSound_Func", &MainMenuGame::ChangeBikeSound_Func)
      .op("NextBack_FUnc", &MainMenuGame::NextBack_FUnc)
      .op("BG_Handler", &MainMenuGame::BG_Handler)
      .op("BG_Co", &MainMenuGame::BG_Co)
      .op("LevelUnlockingSystem", &MainMenuGame::LevelUnlockingSystem)
      .op("OnLevelClick", &MainMenuGame::OnLevelClick)
      .op("NextLevelInterface", &MainMenuGame::NextLevelInterface)
      .op("SelectButtonForGameplay", &MainMenuGame::SelectButtonForGameplay)
      .op("BallSelectionInterface", &MainMenuGame::BallSelectionInterface)
      .op("LevelSelectionBackPressed", &MainMenuGame::LevelSelectionBackPressed)
      .op("SelectButtonForGameplay_Co", &MainMenuGame::SelectButtonForGameplay_Co)
      .op("SelectLevel", &MainMenuGame::SelectLevel)
      .op("UnlockLevel", &MainMenuGame::UnlockLevel)
      .op("WatchAdToUnlockLevel", &MainMenuGame::WatchAdToUnlockLevel)
      .op("WatchAdCompleteWatchAdOnOtherLevel", &MainMenuGame::WatchAdCompleteWatchAdOnOtherLevel)
      .op("RewardCancel", &MainMenuGame::RewardCancel)
      .op("LevelSelected", &MainMenuGame::LevelSelected)
      .op("BikeSelect", &MainMenuGame::BikeSelect)
      .op("UnlockBike", &MainMenuGame::UnlockBike)
      .op("NotEnoughCoins_Co", &MainMenuGame::NotEnoughCoins_Co)
      .op("Unlocked_CO", &MainMenuGame::Unlocked_CO)
      .op("WatchAdFunc", &MainMenuGame::WatchAdFunc)
      .op("Access", &MainMenuGame::Access)
      .op("FailedReward", &MainMenuGame::FailedReward)
      .op("OneTimePlayerPref", &MainMenuGame::OneTimePlayerPref);
}

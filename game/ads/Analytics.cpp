/*
 * Turns game moments into calls on the analytics service and keeps no state of its own. Level
 * starts, completions and failures are each sent twice, first as a progression event and then as a
 * design event made by LogEvent(). Screens, ad outcomes and the end of a session go out as single
 * calls.
 */
#include "game/ads/Analytics.hpp"

#include "platform/services/analytics_sdk.hpp"

namespace {

// Fixed first two parts of every progression event; only the status and the level number vary.
constexpr const char* kProgressionWorld = "GamePlay";
constexpr const char* kProgressionStage = "Level";

void progression(services::ProgressionStatus status, int levelNo) {
  services::analytics_sdk().progression_event(status, kProgressionWorld, kProgressionStage,
                                              levelNo);
}

}  // namespace

void Analytics::initialize(int /*val*/) {
  services::analytics_sdk().initialize();
}

void Analytics::LogScreen(const std::string& screenName) {
  services::analytics_sdk().design_event("screenName:" + screenName);
}

// Joins the three parts with colons, so a colon inside a category or name would read as an extra
// part.
void Analytics::LogEvent(const std::string& eventCategory, const std::string& eventName,
                         float value) {
  services::analytics_sdk().design_event(eventCategory + ":" + eventName + ":" +
                                         services::decimal_text(value));
}

void Analytics::LogLevelStart(int levelNo) {
  // For level 3 this sends Start with GamePlay, Level and 3; the next line sends a design event
  // that begins "LevelStart:levelNumber:" and ends with 3 as decimal_text() writes it.
  progression(services::ProgressionStatus::Start, levelNo);
  LogEvent("LevelStart", "levelNumber", static_cast<float>(levelNo));
}

// The vehicle screen reports a level start in exactly the same shape.
void Analytics::LogLevelBikeSelection(int levelNo) {
  LogLevelStart(levelNo);
}

void Analytics::LogLevelComplete(int levelNo) {
  progression(services::ProgressionStatus::Complete, levelNo);
  LogEvent("LevelComplete", "levelNumber", static_cast<float>(levelNo));
}

void Analytics::LogLevelFail(int levelNo) {
  progression(services::ProgressionStatus::Fail, levelNo);
  LogEvent("LevelFail", "levelNumber", static_cast<float>(levelNo));
}

// The number travels as text in the ad event's last argument, with the scene before it;
// rewardGivenToUser() uses the same layout, so the two outcomes differ only in their action.
void Analytics::rewardedVideoFailed(const std::string& scene, int value) {
  services::analytics_sdk().ad_event(services::AnalyticsAdAction::FailedShow,
                                     services::AnalyticsAdType::RewardedVideo, scene,
                                     std::to_string(value));
}

void Analytics::rewardGivenToUser(const std::string& scene, int value) {
  services::analytics_sdk().ad_event(services::AnalyticsAdAction::RewardReceived,
                                     services::AnalyticsAdType::RewardedVideo, scene,
                                     std::to_string(value));
}

void Analytics::GameOver() {
  services::analytics_sdk().end_session();
}

#pragma once
// The analytics SDK the game's Analytics wrapper talks to: design events (a free-form identifier),
// progression events, ad events and the end of a session. The installed SDK defaults to the local
// one, which records every event in the engine's trace (kind "analytics") and, once opened on a
// data folder, appends it as one JSON line to analytics.jsonl there.
#include <string>
#include <string_view>

namespace services {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AnalyticsAdAction { FailedShow, RewardReceived };
enum class AnalyticsAdType { RewardedVideo };

// The texts the events carry: "start", "complete", "fail"; "failed_show", "reward_received";
// "rewarded_video".
const char* to_string(ProgressionStatus status);
const char* to_string(AnalyticsAdAction action);
const char* to_string(AnalyticsAdType type);

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  virtual void initialize() = 0;
  virtual void design_event(std::string_view event_id) = 0;
  virtual void progression_event(ProgressionStatus status, std::string_view progression1,
                                 std::string_view progression2, int score) = 0;
  virtual void ad_event(AnalyticsAdAction action, AnalyticsAdType type, std::string_view sdk_name,
                        std::string_view placement) = 0;
  virtual void end_session() = 0;
};

// The installed SDK: the local one unless a test or frontend installs another.
AnalyticsSdk& analytics_sdk();
// Installs `sdk` (not owned); nullptr puts the local SDK back.
void set_analytics_sdk(AnalyticsSdk* sdk);

// The shortest decimal text that reads back as `value`: whole numbers have no decimal point
// (1 -> "1", 2.5 -> "2.5", -0 -> "0"), and large values are written out in full, never with an
// exponent, because the text becomes part of an event identifier.
std::string decimal_text(float value);

}  // namespace services

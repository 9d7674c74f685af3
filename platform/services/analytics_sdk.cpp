/*
 * Holds the one pointer that decides which analytics SDK the game reaches, and turns event enums
 * and numbers into the texts the events carry. While no SDK is installed, calls go to the single
 * LocalAnalytics instance.
 */
#include "platform/services/analytics_sdk.hpp"

#include <charconv>
#include <cmath>

#include "platform/services/local_analytics.hpp"

namespace services {
namespace {
AnalyticsSdk* g_installed_analytics = nullptr;
}  // namespace

const char* to_string(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "unknown";
}

const char* to_string(AnalyticsAdAction action) {
  switch (action) {
    case AnalyticsAdAction::FailedShow:
      return "failed_show";
    case AnalyticsAdAction::RewardReceived:
      return "reward_received";
  }
  return "unknown";
}

const char* to_string(AnalyticsAdType type) {
  switch (type) {
    case AnalyticsAdType::RewardedVideo:
      return "rewarded_video";
  }
  return "unknown";
}

AnalyticsSdk& analytics_sdk() {
  return g_installed_analytics ? *g_installed_analytics : LocalAnalytics::instance();
}
// Only the pointer is kept, so an installed SDK must stay alive until another one or nullptr
// replaces it.
void set_analytics_sdk(AnalyticsSdk* sdk) {
  g_installed_analytics = sdk;
}

std::string decimal_text(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0.0f) return "0";  // also -0, which would print a sign
  // Fixed notation with no precision asks for the shortest digits that read back as `value`.
  char buffer[64];
  // The largest float needs 39 digits and 1e-45 needs 47 characters, so both fit with a sign.
  // to_chars writes no terminator, hence the string built from the range.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

}  // namespace services

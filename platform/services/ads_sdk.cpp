/*
 * Picks the ads SDK in use and turns ad formats and ad objects into text.
 */
#include "platform/services/ads_sdk.hpp"

#include <nlohmann/json.hpp>

#include "platform/services/simulated_ads.hpp"

namespace services {
namespace {
AdsSdk* g_installed_ads = nullptr;
}  // namespace

const char* to_string(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
  }
  return "";
}

AdsSdk& ads_sdk() {
  // Chosen anew on each call, so a reference kept from before set_ads_sdk still points at the
  // earlier SDK.
  return g_installed_ads ? *g_installed_ads : SimulatedAdNetwork::instance();
}
void set_ads_sdk(AdsSdk* sdk) {
  g_installed_ads = sdk;
}

std::string describe_ad(const AdObject* ad) {
  // The bare word is valid JSON, like the object text below.
  if (!ad) return "null";
  return nlohmann::json{
      {"format", to_string(ad->format())}, {"unit", ad->unit_id()}, {"loaded", ad->is_loaded()}}
      .dump();
}

}  // namespace services

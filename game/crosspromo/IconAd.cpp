/*
 * Carries out a tap on a promoted icon and exposes the record's fields by name. The three steps of
 * a tap are independent, so one that cannot run does not stop the next.
 */
#include "game/crosspromo/IconAd.hpp"

#include "game/ads/Analytics.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/engine/net/network.hpp"

void IconAd::CallIcon() const {
  Analytics::LogEvent("Loading", "IconAdClick", 1);
  std::string host = engine::Settings::get_string("StoreWebHost");
  // Without a host there is no address to open, but the event has already been logged and the hit
  // link below is still sent.
  if (host.empty())
    engine::Log::warning("The store page can't be opened: the setting StoreWebHost is empty");
  else
    engine::Application::open_url(StoreAddress(host, bundle_id));
  // The answer is ignored; an address that is not http or https is not contacted at all.
  if (engine::Network::fetchable(hit_link)) engine::Network::send(hit_link);
}

// myTexture is not listed, so of the picture only spriteRunTime is visible by name.
void IconAd::describe(engine::StructBuilder<IconAd>& s) {
  s.field("id", &IconAd::id)
      .field("bundle_id", &IconAd::bundle_id)
      .field("image_url", &IconAd::image_url)
      .field("active", &IconAd::active)
      .field("image_link", &IconAd::image_link)
      .field("hit_link", &IconAd::hit_link)
      .field("ready", &IconAd::ready)
      .field("spriteRunTime", &IconAd::spriteRunTime);
}

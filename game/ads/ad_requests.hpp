#pragma once
// How game code asks the shared ad manager for an ad. The manager lives in "MainMenu" and survives
// every later load; a scene run on its own (a test, a tool) has none.
#include "game/ads/MobAdsNetwork.hpp"
#include "platform/engine/core/handle.hpp"

// The shared ad manager, or null.
inline MobAdsNetwork* ad_manager() {
  return MobAdsNetwork::instance.get().get();
}

// Asks the shared ad manager for a rewarded video. The callbacks reach `owner` only while it
// still exists (the video may end after its scene was left); with no manager at all there is no
// video, so `fail` runs at once, as the manager itself does when no video is ready.
template <class Owner>
void request_rewarded(Owner& owner, void (Owner::*success)(), void (Owner::*fail)()) {
  MobAdsNetwork* manager = ad_manager();
  if (!manager) {
    (owner.*fail)();
    return;
  }
  engine::Handle<Owner> self(&owner);
  manager->ShowRewardedAd(
      [self, success] {
        if (Owner* o = self.get()) (o->*success)();
      },
      [self, fail] {
        if (Owner* o = self.get()) (o->*fail)();
      });
}

/*
 * Keeps an icon's image and button off while it polls the shared feed loader for its record, then
 * shows it. on_enable starts CheckForIconAd, which starts a WaitForAdsToBeFetched look every
 * second until showingAd is set. A successful look stores the record's position in tempIndex,
 * which ShowAdIcon and onclick both use to find the record again.
 */
#include "game/crosspromo/ZelIconAds.hpp"

#include "game/crosspromo/ServerIconAD.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/runtime.hpp"

namespace {

const IconAd* record_at(int position) {
  ServerIconAD* feed = ServerIconAD::serverAdInstance.get().get();
  if (!feed || position < 0 || static_cast<std::size_t>(position) >= feed->fetchedAds.size())
    return nullptr;
  return &feed->fetchedAds[static_cast<std::size_t>(position)];
}

void switch_on(engine::Component* c, bool enabled) {
  if (c) c->set_enabled(enabled);
}

}  // namespace

void ZelIconAds::on_enable() {
  if (showingAd) return;
  switch_on(object().get_component<engine::Image>(), false);
  switch_on(object().get_component<engine::Button>(), false);
  start_sequence(CheckForIconAd());
}

engine::TimedSequence ZelIconAds::CheckForIconAd() {
  start_sequence(WaitForAdsToBeFetched());
  co_await engine::Seconds(1);
  if (!showingAd) start_sequence(CheckForIconAd());
}

engine::TimedSequence ZelIconAds::WaitForAdsToBeFetched() {
  co_await engine::Seconds(0.5);
  ServerIconAD* feed = ServerIconAD::serverAdInstance.get().get();
  if (!feed || !feed->adsFetched) co_return;
  // Ids should be unique; when several records match, the last in feed order is the one shown.
  int found = -1;
  for (std::size_t i = 0; i < feed->fetchedAds.size(); ++i) {
    const IconAd& ad = feed->fetchedAds[i];
    // With records of id 3, 5 and 3, all active and ready, indexOfAd 3 gives found = 2.
    if (ad.id == indexOfAd && ad.active && ad.ready) found = static_cast<int>(i);
  }
  if (found < 0) co_return;
  tempIndex = found;
  ShowAdIcon();
}

void ZelIconAds::ShowAdIcon() {
  const IconAd* ad = record_at(tempIndex);
  // Checked again because ShowAdIcon is also registered as an op and can run without a look before
  // it.
  if (!ad || !ad->ready) return;
  showingAd = true;
  auto* image = object().get_component<engine::Image>();
  auto* button = object().get_component<engine::Button>();
  if (image) image->sprite = ad->spriteRunTime;
  if (button && !listening_) {
    listening_ = true;
    button->clicked.connect(*this, [this] { onclick(); });
  }
  switch_on(image, true);
  switch_on(button, true);
  if (engine::SceneObject* child = object().child(0)) child->set_active(true);
  // record_at returned a record, so the loader exists here.
  auto& attached = ServerIconAD::serverAdInstance->attachedObjects;
  // Icons of earlier menus are gone; their entries would only pile up.
  std::erase_if(attached, [](const engine::ObjectRef& o) { return !o; });
  attached.push_back(object().handle());
}

void ZelIconAds::onclick() {
  if (!showingAd) return;
  if (const IconAd* ad = record_at(tempIndex)) ad->CallIcon();
}

void ZelIconAds::describe(engine::TypeBuilder<ZelIconAds>& t) {
  t.field("indexOfAd", &ZelIconAds::indexOfAd)
      .field("showingAd", &ZelIconAds::showingAd)
      .field("tempIndex", &ZelIconAds::tempIndex);
  t.op("ShowAdIcon", &ZelIconAds::ShowAdIcon).op("onclick", &ZelIconAds::onclick);
}

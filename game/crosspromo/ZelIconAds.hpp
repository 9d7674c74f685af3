#pragma once
// One cross-promotion icon of the menu, on an element with an image and a button whose first child
// is shown with the icon. It stays hidden and untappable until the feed has a ready, active record
// with the icon's id, then shows that record's picture and opens its store page when tapped.
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"

class ZelIconAds : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ZelIconAds";

  int indexOfAd = 0;  // the record id shown (not a position in the list)
  bool showingAd = false;
  int tempIndex = 0;  // position in the feed's list of the record shown

  void on_enable() override;

  engine::TimedSequence CheckForIconAd();
  engine::TimedSequence WaitForAdsToBeFetched();
  void ShowAdIcon();
  void onclick();

  static void describe(engine::TypeBuilder<ZelIconAds>& t);

 private:
  bool listening_ = false;  // onclick is registered on the button once, however often it shows
};

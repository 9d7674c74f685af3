#pragma once
// The run's single cross-promotion feed loader: fetches the feed once per run, lists its records
// in feed order and downloads each record's picture. The menu's icons (ZelIconAds) read it.
#include <string>
#include <vector>

#include "game/crosspromo/IconAd.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"
#include "platform/engine/core/statics.hpp"

class ServerIconAD : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ServerIconAD";
  static inline engine::Static<engine::Handle<ServerIconAD>> serverAdInstance{
      "ServerIconAD.serverAdInstance"};
  // The longest wait between two attempts, in seconds of game time.
  static constexpr int kLongestWait = 10;

  std::vector<IconAd> fetchedAds;
  bool adsFetched = false;
  // Seconds before the next attempt after an offline or failed one; grows by 1 up to 10.
  int waitTime = 1;
  // The feed address: the setting "fetchURL" when it is set, otherwise the scene's value.
  std::string fetchURL;
  // 0 and 1: the menu's icon placements; 2: the pop-up's.
  std::vector<engine::ObjectRef> iconsPlacements;
  std::vector<engine::ObjectRef> attachedObjects;

  void on_create() override;

  engine::TimedSequence GetRequest(std::string uri);
  engine::TimedSequence GetTextureForAds(std::size_t position);
  void EnableMenuIconAd();
  void DisableMenuIconAd();
  void EnablePopupIconAd();
  void DisablePopupIconAd();

  static void describe(engine::TypeBuilder<ServerIconAD>& t);

 private:
  // Waits waitTime seconds, lengthens the next wait, and starts the next attempt.
  engine::TimedSequence RetryLater(std::string uri);
  void SetPlacements(std::size_t first, std::size_t last, bool active);
};

#pragma once
// A menu scene holding the ad manager (and whatever a test adds), loaded into an engine whose
// scenes are small documents, with helpers to read the ad network's trace.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/ads/MobAdsNetwork.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/services/simulated_ads.hpp"
#include "tests/support/test_engine.hpp"

namespace ads_test {

class AdsTest : public cafe_test::EngineTest {
 public:
  AdsTest();

  // The "Menu" scene: the manager with three interstitial units A, B, C and a package name.
  static nlohmann::json manager_object(nlohmann::json fields = nlohmann::json::object());
  void set_scene(const std::string& name, nlohmann::json objects);
  void load(const std::string& scene);
  // Loads "Menu" and runs its first frame.
  MobAdsNetwork& start_menu();
  MobAdsNetwork& manager();
  // Initializes online and lets the first loads finish.
  MobAdsNetwork& start_initialized();

  services::SimulatedAdNetwork& net() { return services::SimulatedAdNetwork::instance(); }
  void set_online(bool online);

  std::uint64_t mark() const { return engine_->trace().next_seq(); }
  // "ad" events since `since`, optionally only those of one op and format.
  std::vector<nlohmann::json> ad_events(std::uint64_t since, const std::string& op = "",
                                        const std::string& format = "") const;
  // The units loaded since `since` for a format, in order.
  std::vector<std::string> loaded_units(std::uint64_t since, const std::string& format) const;
  int count(const std::string& text) const;
  void advance(double s) { seconds(s); }
  void set_behaviour(const services::AdBehaviour& b) { net().set_behaviour(b); }
  // Changes one part of the network's behaviour.
  void set_show(services::AdBehaviour::Show show);
  void set_fill(bool fill);

  std::map<std::string, nlohmann::json> scenes_;
};

}  // namespace ads_test

/*
 * Runs ad manager tests on an engine whose scenes are JSON documents held in a map. The builder
 * looks a scene up when it is loaded, so a test can replace a document at any point before that
 * load. Starting goes in steps: load the menu, run its first frame, then initialize and wait for
 * the first loads. Results are read back from the engine's trace, counted from a sequence number
 * the test took earlier.
 */
#include "tests/game/ads_fixture.hpp"

#include <algorithm>
#include <stdexcept>

#include "game/register.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/engine/data/settings.hpp"

namespace ads_test {

using nlohmann::json;

// Settings are cleared because they outlast an engine and could carry over from an earlier test.
// The base fixture's engine is released before its replacement is built.
AdsTest::AdsTest() {
  game::register_all();
  engine::Settings::clear();
  engine_.reset();
  engine::EngineConfig config;
  config.build_scenes = {"Menu", "Other"};
  // The builder captures this fixture and reads scenes_ at load time, which is why the scenes can
  // be filled in after the engine exists. An unknown scene name throws.
  config.builder = [this](engine::Engine& e, const std::string& name) {
    auto problems = engine::build_scene_document(e, scenes_.at(name), name);
    if (!problems.empty()) throw std::runtime_error(problems.front());
  };
  engine_ = std::make_unique<engine::Engine>(std::move(config));
  set_scene("Menu", json::array({manager_object()}));
  set_scene("Other", json::array({{{"name", "Nothing"}, {"components", json::array()}}}));
}

// Given fields replace defaults key by key: passing just InterstitialIds swaps the whole list and
// keeps the package name.
json AdsTest::manager_object(json fields) {
  json defaults = {{"PackageName", "com.test.cafe"}, {"InterstitialIds", {"A", "B", "C"}}};
  defaults.update(fields);
  return {{"name", "MobAdsNetwork"},
          {"components", json::array({{{"type", "MobAdsNetwork"}, {"fields", defaults}}})}};
}

void AdsTest::set_scene(const std::string& name, json objects) {
  scenes_[name] = {{"name", name}, {"objects", std::move(objects)}};
}

void AdsTest::load(const std::string& scene) {
  engine().load_now(scene);
}

MobAdsNetwork& AdsTest::start_menu() {
  load("Menu");
  frames(1);
  return manager();
}

// Throws when there is no manager, so that a null pointer is never turned into a reference.
MobAdsNetwork& AdsTest::manager() {
  MobAdsNetwork* m = MobAdsNetwork::instance.get().get();
  if (!m) throw std::logic_error("no ad manager");
  return *m;
}

MobAdsNetwork& AdsTest::start_initialized() {
  MobAdsNetwork& m = start_menu();
  m.InitializeAds();
  seconds(1);
  return m;
}

void AdsTest::set_online(bool online) {
  engine().set_reachability(online ? engine::Reachability::LocalArea
                                   : engine::Reachability::NotReachable);
}

// An empty op or format matches everything. An event that lacks a field is dropped when that field
// is asked for.
std::vector<json> AdsTest::ad_events(std::uint64_t since, const std::string& op,
                                     const std::string& format) const {
  std::vector<json> out;
  for (auto& e : engine_->trace().since(since)) {
    if (e.kind != "ad") continue;
    if (!op.empty() && e.data.value("op", "") != op) continue;
    if (!format.empty() && e.data.value("format", "") != format) continue;
    out.push_back(e.data);
  }
  return out;
}

std::vector<std::string> AdsTest::loaded_units(std::uint64_t since,
                                               const std::string& format) const {
  std::vector<std::string> units;
  for (auto& e : ad_events(since, "load", format)) units.push_back(e.value("unit", ""));
  return units;
}

void AdsTest::set_show(services::AdBehaviour::Show show) {
  // Reads the behaviour, changes one part and writes it back, so earlier settings such as fill
  // stay in force.
  services::AdBehaviour b = net().behaviour();
  b.show = show;
  net().set_behaviour(b);
}

void AdsTest::set_fill(bool fill) {
  services::AdBehaviour b = net().behaviour();
  b.fill = fill;
  net().set_behaviour(b);
}

int AdsTest::count(const std::string& text) const {
  // Counts lines equal to the whole text; a line that merely contains it does not count.
  return static_cast<int>(std::count(log_lines().begin(), log_lines().end(), text));
}

}  // namespace ads_test

// The values a run keeps for the platform's services (the rate pop-up, the minimap, the ad
// network, the random sequence): read and written by name as JSON text, started fresh in every
// new engine, and never shared by two engines alive in one process (a scene check builds into
// an engine of its own while the game runs).
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/random.hpp"
#include "platform/services/device.hpp"
#include "platform/services/register.hpp"
#include "platform/services/simulated_ads.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;

std::string read_value(engine::Engine& e, const std::string& name) {
  const engine::NamedValue* entry = engine::NamedValues::find(name);
  if (!entry) throw std::runtime_error("no run value " + name);
  return entry->read(e);
}
bool write_value(engine::Engine& e, const std::string& name, const std::string& text) {
  return engine::NamedValues::find(name)->write(e, text);
}

std::vector<int> draws(int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(engine::Random::range(0, 1000000));
  return out;
}

// What each moved name reads in a new run, after the service changed it, and what it refuses.
const struct NamedCase {
  const char* name;
  const char* initial;
  const char* written;  // a value that is accepted; nullptr when the value is read-only
  std::vector<const char*> refused;
} kNamed[] = {
    {"RatePopup.counted", "0", "2", {"\"two\"", "1.5", "4294967298", "true"}},
    {"RatePopup.showing", "false", "true", {"1", "\"yes\""}},
    {"RatePopup.daysAhead", "0", "3", {"\"three\"", "2.5"}},
    {"Minimap.target", "null", nullptr, {"\"Player\"", "null"}},
    {"SimulatedAdNetwork.behaviour",
     R"({"fill":true,"load_seconds":0.5,"show":"reward"})",
     R"({"fill":false,"load_seconds":0.5,"show":"manual"})",
     {R"({"show":"sometimes"})", "3"}},
    {"Random", "1", nullptr, {"5"}},
};

class RunValuesTest : public cafe_test::EngineTest {
 protected:
  RunValuesTest() { services::register_services(); }
};

TEST_F(RunValuesTest, EachNameReadsAndWritesItsRunsValueAsJsonText) {
  for (const NamedCase& v : kNamed) {
    SCOPED_TRACE(v.name);
    ASSERT_NE(engine::NamedValues::find(v.name), nullptr);
    EXPECT_EQ(json::parse(read_value(*engine_, v.name)), json::parse(v.initial));
    if (v.written) {
      EXPECT_TRUE(write_value(*engine_, v.name, v.written));
      EXPECT_EQ(json::parse(read_value(*engine_, v.name)), json::parse(v.written));
    }
    const std::string kept = read_value(*engine_, v.name);
    for (const char* text : v.refused) {
      SCOPED_TRACE(text);
      EXPECT_FALSE(write_value(*engine_, v.name, text));
      EXPECT_EQ(read_value(*engine_, v.name), kept) << "a refused write changes nothing";
    }
  }
  EXPECT_EQ(engine::NamedValues::find("RatePopup.Counted"), nullptr) << "names match exactly";
}

TEST_F(RunValuesTest, TheServicesActOnWhatIsWrittenAndReportWhatTheyDid) {
  // Three events counted by the game ask for the dialog; the protocol reads the count.
  for (int i = 0; i < 3; ++i) services::RatePopup::count_custom_event();
  services::RatePopup::ask_to_show();
  EXPECT_TRUE(services::RatePopup::showing());
  EXPECT_EQ(read_value(*engine_, "RatePopup.counted"), "3");
  // Days the protocol lets pass move the package's today.
  const int today = services::RatePopup::today();
  ASSERT_TRUE(write_value(*engine_, "RatePopup.daysAhead", "4"));
  EXPECT_EQ(services::RatePopup::today(), today + 4);
  ASSERT_TRUE(write_value(*engine_, "RatePopup.showing", "false"));
  EXPECT_FALSE(services::RatePopup::showing());

  auto& player = engine_->create_object("Player");
  services::Minimap::set_target(player.handle());
  EXPECT_EQ(read_value(*engine_, "Minimap.target"), "\"Player\"");
  engine_->destroy(player);
  frames(1);
  EXPECT_EQ(read_value(*engine_, "Minimap.target"), "null") << "a destroyed target reads empty";

  ASSERT_TRUE(write_value(*engine_, "SimulatedAdNetwork.behaviour", R"({"fill":false})"));
  EXPECT_FALSE(services::SimulatedAdNetwork::instance().behaviour().fill);

  // The starting number a run is given, and one chosen during the run, read back and replay alike.
  engine::EngineConfig seeded;
  seeded.random_seed = 5;
  std::vector<int> from_config;
  {
    engine::Engine run(seeded);
    EXPECT_EQ(read_value(run, "Random"), "5");
    from_config = draws(4);
  }
  engine::Random::seed(5);
  EXPECT_EQ(read_value(*engine_, "Random"), "5");
  EXPECT_EQ(draws(4), from_config);
}

TEST_F(RunValuesTest, TwoEnginesAliveAtOnceKeepTheirOwnValues) {
  engine::Engine& game = *engine_;
  for (const NamedCase& v : kNamed) {
    if (v.written) {
      ASSERT_TRUE(write_value(game, v.name, v.written)) << v.name;
    }
  }
  auto& player = game.create_object("Player");
  services::Minimap::set_target(player.handle());
  const std::vector<int> game_first = draws(3);

  std::vector<int> check_draws;
  {
    engine::Engine check;  // a scene check while the game runs: the current engine until it ends
    for (const NamedCase& v : kNamed) {
      SCOPED_TRACE(v.name);
      EXPECT_EQ(json::parse(read_value(check, v.name)), json::parse(v.initial));
    }
    EXPECT_FALSE(services::RatePopup::showing());
    EXPECT_FALSE(services::Minimap::target());
    services::RatePopup::count_custom_event();
    services::Minimap::set_target(check.create_object("Other").handle());
    check_draws = draws(4);
  }

  for (const NamedCase& v : kNamed) {
    SCOPED_TRACE(v.name);
    if (v.written) {
      EXPECT_EQ(json::parse(read_value(game, v.name)), json::parse(v.written));
    }
  }
  EXPECT_EQ(services::Minimap::target().get(), &player);
  EXPECT_EQ(services::SimulatedAdNetwork::instance().behaviour().show,
            services::AdBehaviour::Show::Manual);
  // Both started from seed 1, and the check's draws did not move the game's sequence on.
  EXPECT_EQ(std::vector<int>(check_draws.begin(), check_draws.begin() + 3), game_first);
  EXPECT_EQ(draws(1).front(), check_draws[3]);
}

}  // namespace

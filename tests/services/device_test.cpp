// The local rate-the-app package and vibration: the dialog is offered at the third counted event,
// after "Later" only once more events and days have passed, never after a rating or "No", and
// never twice at once; vibrations reach the device's handler and the trace.
#include "platform/services/device.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/services/register.hpp"
#include "tests/support/test_engine.hpp"

namespace {

class DeviceTest : public cafe_test::EngineTest {
 protected:
  DeviceTest() { services::register_services(); }
  // The "rate" ops since the start of the test.
  std::vector<std::string> rate_ops() const {
    std::vector<std::string> out;
    for (auto& e : engine_->trace().since(0))
      if (e.kind == "rate") out.push_back(e.data.value("op", ""));
    return out;
  }
};

TEST_F(DeviceTest, TheRateDialogAsksAtTheThirdEventThenWaitsEventsAndDaysAfterLater) {
  using services::RatePopup;
  // Asking before anything was counted shows nothing.
  RatePopup::ask_to_show();
  EXPECT_FALSE(RatePopup::showing());
  struct Step {
    const char* what;
    int counts;       // events counted before this ask
    int days_passed;  // days let pass before this ask
    bool later_before;
    bool shows;
  } steps[] = {
      {"the first event", 1, 0, false, false},
      {"the second", 1, 0, false, false},
      {"the third", 1, 0, false, true},
      {"three more while it is up: no second dialog", 3, 0, false, true},
      {"Later, then one event on the same day", 1, 0, true, false},
      {"enough events but no day passed", 5, 0, false, false},
      {"the days have passed too", 0, RatePopup::kLaterDays, false, true},
      {"Later, then the days pass with too few events", 1, RatePopup::kLaterDays, true, false},
      {"and then the events", RatePopup::kLaterEvents, 0, false, true},
  };
  int days = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.later_before) RatePopup::dismiss();
    for (int i = 0; i < s.counts; ++i) RatePopup::count_custom_event();
    days += s.days_passed;
    ASSERT_TRUE(
        engine::NamedValues::find("RatePopup.daysAhead")->write(*engine_, std::to_string(days)));
    RatePopup::ask_to_show();
    EXPECT_EQ(RatePopup::showing(), s.shows);
  }
  const auto ops = rate_ops();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "show"), 3);
}

TEST_F(DeviceTest, AfterARatingOrNoTheDialogNeverAsksAgainInThisRunOrTheNext) {
  using services::RatePopup;
  const auto folder =
      std::filesystem::temp_directory_path() / ("cafe-rate-memory-" + std::to_string(::getpid()));
  // Counts, asks and answers "Later" at each ask, letting the days pass; how often it showed.
  auto counted_asks = [this](int counts) {
    int shown = 0;
    for (int i = 0; i < counts; ++i) {
      RatePopup::count_custom_event();
      engine::NamedValues::find("RatePopup.daysAhead")
          ->write(*engine_, std::to_string(RatePopup::kLaterDays * (i + 1)));
      RatePopup::ask_to_show();
      if (RatePopup::showing()) ++shown;
      RatePopup::dismiss();
    }
    return shown;
  };
  const struct {
    const char* answer;
    void (*give)();
  } answers[] = {{"Rate", RatePopup::rated}, {"No", RatePopup::declined}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.answer);
    std::filesystem::remove_all(folder);
    {
      engine::PreferenceStore store(folder);
      engine::EngineConfig config;
      config.prefs = &store;
      engine_.reset();  // one engine at a time is the current one
      engine_ = std::make_unique<engine::Engine>(config);
      for (int i = 0; i < RatePopup::kFirstAskAfter; ++i) RatePopup::count_custom_event();
      RatePopup::ask_to_show();
      ASSERT_TRUE(RatePopup::showing());
      a.give();
      EXPECT_FALSE(RatePopup::showing()) << "the answer closes the dialog";
      EXPECT_EQ(counted_asks(30), 0) << "asked again in the same run";
      engine_.reset();
      ASSERT_TRUE(store.flush());
    }
    {
      // A later run over the same data folder: the store remembers the answer.
      engine::PreferenceStore store(folder);
      engine::EngineConfig config;
      config.prefs = &store;
      engine_ = std::make_unique<engine::Engine>(config);
      EXPECT_EQ(counted_asks(30), 0) << "asked again in a later run";
      engine_.reset();
    }
  }
  // A fresh folder (a new player) is asked again; "Later" keeps it asking, at its pace.
  engine_ = std::make_unique<engine::Engine>();
  EXPECT_EQ(counted_asks(RatePopup::kFirstAskAfter), 1);
  EXPECT_EQ(counted_asks(RatePopup::kLaterEvents), 1);
  std::filesystem::remove_all(folder);
}

TEST_F(DeviceTest, TheCountOfEventsOutlivesTheRunThatCountedThem) {
  using services::RatePopup;
  const auto folder =
      std::filesystem::temp_directory_path() / ("cafe-rate-count-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  for (int run = 0; run < RatePopup::kFirstAskAfter; ++run) {
    engine::PreferenceStore store(folder);
    engine::EngineConfig config;
    config.prefs = &store;
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(config);
    RatePopup::count_custom_event();  // one completed level per run
    RatePopup::ask_to_show();
    EXPECT_EQ(RatePopup::showing(), run + 1 == RatePopup::kFirstAskAfter) << "run " << run;
    engine_.reset();
    ASSERT_TRUE(store.flush());
  }
  std::filesystem::remove_all(folder);
}

TEST_F(DeviceTest, AVibrationReachesTheRunsListenersAndTheTrace) {
  std::vector<int> felt;
  {
    engine::ScopedConnection listening =
        services::Vibration::felt().connect([&](int ms) { felt.push_back(ms); });
    services::Vibration::vibrate(300);
    services::Vibration::vibrate(40);
  }
  services::Vibration::vibrate(7);  // nobody listens any more; the trace still hears it
  EXPECT_EQ(felt, (std::vector<int>{300, 40}));
  std::vector<int> traced;
  for (auto& e : engine_->trace().since(0))
    if (e.kind == "vibrate") traced.push_back(e.data.value("ms", 0));
  EXPECT_EQ(traced, (std::vector<int>{300, 40, 7}));
  // A new run starts with nobody listening.
  services::Vibration::felt().connect([&](int ms) { felt.push_back(ms); });
  engine_.reset();
  engine_ = std::make_unique<engine::Engine>();
  services::Vibration::vibrate(5);
  EXPECT_EQ(felt.size(), 2u);
}

}  // namespace

// The local rate-the-app package and vibration: the dialog is offered at every third counted
// event and never twice at once; vibrations reach the device's handler and the trace.
#include "platform/services/device.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/core/trace.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "tests/support/test_engine.hpp"

namespace {

class DeviceTest : public cafe_test::EngineTest {
 protected:
  // The "rate" ops since the start of the test.
  std::vector<std::string> rate_ops() const {
    std::vector<std::string> out;
    for (auto& e : engine_->trace().since(0))
      if (e.kind == "rate") out.push_back(e.data.value("op", ""));
    return out;
  }
};

TEST_F(DeviceTest, TheRateDialogShowsAtEveryThirdCountAndNeverTwiceAtOnce) {
  using services::RatePopup;
  // Asking before anything was counted shows nothing.
  RatePopup::ask_to_show();
  EXPECT_FALSE(RatePopup::showing());
  struct Step {
    int counts;  // events counted before this ask
    bool dismiss_before;
    bool shows;
  } steps[] = {
      {1, false, false},  // 1
      {1, false, false},  // 2
      {1, false, true},   // 3
      {3, false, true},   // 6, but the dialog from 3 is still up: no second one
      {3, true, true},    // 9, after the player answered
      {1, true, false},   // 10
  };
  int step = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(step++));
    if (s.dismiss_before) RatePopup::dismiss();
    for (int i = 0; i < s.counts; ++i) RatePopup::count_custom_event();
    RatePopup::ask_to_show();
    EXPECT_EQ(RatePopup::showing(), s.shows);
  }
  const auto ops = rate_ops();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "show"), 2) << "shown at 3 and at 9";
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "count"), 10);

  // A new run starts with nothing counted and no dialog.
  engine_.reset();
  engine_ = std::make_unique<engine::Engine>();
  EXPECT_FALSE(RatePopup::showing());
  RatePopup::count_custom_event();
  RatePopup::count_custom_event();
  RatePopup::ask_to_show();
  EXPECT_FALSE(RatePopup::showing());
}

TEST_F(DeviceTest, AfterThePlayerRatedTheDialogNeverAsksAgainInThisRunOrTheNext) {
  using services::RatePopup;
  const auto folder =
      std::filesystem::temp_directory_path() / ("cafe-rate-memory-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  auto counted_asks = [](int counts) {
    int shown = 0;
    for (int i = 0; i < counts; ++i) {
      RatePopup::count_custom_event();
      RatePopup::ask_to_show();
      if (RatePopup::showing()) ++shown;
      RatePopup::dismiss();
    }
    return shown;
  };
  {
    engine::PreferenceStore store(folder);
    engine::EngineConfig config;
    config.prefs = &store;
    engine_.reset();  // one engine at a time is the current one
    engine_ = std::make_unique<engine::Engine>(config);
    // "Later" keeps the package asking at every third count.
    EXPECT_EQ(counted_asks(6), 2);
    EXPECT_FALSE(RatePopup::has_rated());
    for (int i = 0; i < 3; ++i) RatePopup::count_custom_event();
    RatePopup::ask_to_show();
    ASSERT_TRUE(RatePopup::showing());
    RatePopup::rated();
    EXPECT_FALSE(RatePopup::showing()) << "rating answers the dialog";
    EXPECT_EQ(store.get_int(RatePopup::kRatedKey), 1);
    EXPECT_EQ(counted_asks(9), 0) << "asked again in the same run";
    engine_.reset();
    ASSERT_TRUE(store.flush());
  }
  {
    // A later run over the same data folder: the store remembers the rating.
    engine::PreferenceStore store(folder);
    engine::EngineConfig config;
    config.prefs = &store;
    engine_.reset();  // one engine at a time is the current one
    engine_ = std::make_unique<engine::Engine>(config);
    EXPECT_TRUE(RatePopup::has_rated());
    EXPECT_EQ(counted_asks(9), 0) << "asked again in a later run";
    engine_.reset();
  }
  // A fresh folder (a new player) is asked again.
  engine_.reset();
  engine_ = std::make_unique<engine::Engine>();
  EXPECT_EQ(counted_asks(3), 1);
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

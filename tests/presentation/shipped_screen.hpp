#pragma once
// The shipped game in a headless session whose interface is laid out as a window of a given size
// lays it out, for the tests of what the screen shows without opening a window.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/automation/protocol/locate.hpp"
#include "apps/presentation/view/ui_layout.hpp"
#include "platform/engine/components/ui.hpp"
#include "tests/support/session_fixture.hpp"

namespace cafe_test {

class ShippedScreenTest : public ::testing::Test {
 protected:
  // A fresh run, laid out on the interface units of a window of `width` x `height` pixels.
  void open_screen(const std::string& name, int width = 960, int height = 540) {
    run_ = std::make_unique<game_test::FreshSession>(name);
    const glm::vec2 units = cafe_app::screen_units({width, height});
    engine::Screen::set_size(static_cast<int>(std::lround(units.x)),
                             static_cast<int>(std::lround(units.y)));
  }
  void TearDown() override { run_.reset(); }

  // A protocol request that must succeed.
  nlohmann::json ask(const nlohmann::json& request) {
    nlohmann::json r = run_->session().handle(request);
    EXPECT_TRUE(r.value("ok", false)) << request.dump() << " -> " << r.dump();
    return r;
  }
  runner::Session& session() { return run_->session(); }
  cafe_app::UiFrame current_ui() { return runner::headless_ui(session().engine()); }
  glm::vec2 screen_size() const {
    return {static_cast<float>(engine::Screen::width()),
            static_cast<float>(engine::Screen::height())};
  }

  std::unique_ptr<game_test::FreshSession> run_;
};

}  // namespace cafe_test

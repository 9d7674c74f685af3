// A protocol request that runs the game's code (click, press, call) is refused with
// "game_code_failed" when that code throws, whatever it throws and wherever: in the button's own
// call or in a sequence the call starts. The engine counts these failures; the runner never
// reads the log to find them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "apps/automation/session/runner.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/runtime.hpp"

namespace {

using nlohmann::json;

class Thrower : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Thrower";
  void ThrowsError() { throw std::runtime_error("the till is empty"); }
  void ThrowsNumber() { throw 7; }  // no std::exception: nothing to read but the fact
  void StartsFailingSequence() { start_sequence(Fails(true)); }
  void StartsSequenceThrowingNumber() { start_sequence(Fails(false)); }
  void Calm() {}
  engine::TimedSequence Fails(bool with_error) {
    if (with_error) throw std::runtime_error("the queue ran dry");
    throw 7;
    co_return;
  }
  static void describe(engine::TypeBuilder<Thrower>& t) {
    t.op("ThrowsError", &Thrower::ThrowsError)
        .op("ThrowsNumber", &Thrower::ThrowsNumber)
        .op("StartsFailingSequence", &Thrower::StartsFailingSequence)
        .op("StartsSequenceThrowingNumber", &Thrower::StartsSequenceThrowingNumber)
        .op("Calm", &Thrower::Calm);
  }
};

// A menu with one button per way of failing, and one that does not fail.
json thrower_menu() {
  json objects = json::array(
      {{{"id", "Till"}, {"name", "Till"}, {"components", json::array({{{"type", "Thrower"}}})}}});
  json buttons = json::array();
  for (const char* op : {"ThrowsError", "ThrowsNumber", "StartsFailingSequence",
                         "StartsSequenceThrowingNumber", "Calm"}) {
    buttons.push_back(
        {{"name", op},
         {"components", json::array({{{"type", "Button"},
                                      {"fields",
                                       {{"onClick", json::array({{{"target", "Till"},
                                                                  {"component", "Thrower"},
                                                                  {"op", op}}})}}}}})}});
  }
  objects.push_back({{"id", "Canvas"},
                     {"name", "Canvas"},
                     {"components", json::array({{{"type", "Canvas"}}})},
                     {"children", buttons}});
  return {{"name", "MainMenu"}, {"objects", objects}};
}

class GameCodeFailureTest : public testing::Test {
 protected:
  GameCodeFailureTest() {
    engine::Registry::instance().add<Thrower>();
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("cafe-game-code-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_ / "content" / "scenes");
    write("content/build.json", R"({"scenes": ["MainMenu"]})");
    write("content/settings.json", "{}");
    write("content/scenes/MainMenu.json", thrower_menu().dump());
    runner::Options options;
    options.content = folder_ / "content";
    options.data = folder_ / "data";
    options.echo_log = false;
    session_ = std::make_unique<runner::Session>(options);
  }
  ~GameCodeFailureTest() override {
    session_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name) << text;
  }
  std::filesystem::path folder_;
  std::unique_ptr<runner::Session> session_;
};

TEST_F(GameCodeFailureTest, EveryWayTheGamesCodeThrowsRefusesTheRequestThatRanIt) {
  const struct {
    const char* button;
    const char* said;  // what the failure's text names
  } cases[] = {
      {"ThrowsError", "the till is empty"},
      {"ThrowsNumber", "unknown exception in ThrowsNumber of Thrower on Till"},
      {"StartsFailingSequence", "the queue ran dry"},
      // A sequence that throws something that is no std::exception once went unreported.
      {"StartsSequenceThrowingNumber", "unknown exception in a sequence of Thrower on Till"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const json click = session_->handle({{"cmd", "click"}, {"object", c.button}});
    EXPECT_EQ(click["ok"], false) << click;
    EXPECT_EQ(click["code"], "game_code_failed") << click;
    EXPECT_NE(click.value("error", "").find(c.said), std::string::npos) << click;
    // The same failure through the button's call, and the run goes on.
    const json call =
        session_->handle({{"cmd", "press"}, {"op", std::string("Thrower.") + c.button}});
    EXPECT_EQ(call["code"], "game_code_failed") << call;
    EXPECT_EQ(session_->handle({{"cmd", "frames"}, {"n", 2}})["ok"], true);
  }
  const json calm = session_->handle({{"cmd", "click"}, {"object", "Calm"}});
  EXPECT_EQ(calm["ok"], true) << "an earlier failure is not blamed on a later call: " << calm;
  EXPECT_EQ(session_->engine().code_failures().count, 8u);
}

}  // namespace

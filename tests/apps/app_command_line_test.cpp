// The run's shared options mean and check the same on cafe-sim's command line and the window's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "apps/automation/session/runner.hpp"
#include "apps/cafe/window/cafe_command_line.hpp"

namespace {

using testing::HasSubstr;

// One command line given to both parsers. `refusal` need only be part of cafe-sim's message, so a
// row can leave out the tail; the window's message is then compared with cafe-sim's in full.
struct SharedOptionCase {
  std::vector<std::string> args;
  const char* refusal;  // null: taken
};

// The run's options as each command line read them, or the message it refused them with.
struct Parsed {
  std::optional<runner::Options> options;
  std::string refusal;
};

Parsed by_cafe_sim(const std::vector<std::string>& args) {
  try {
    // Only std::invalid_argument counts as a refusal; an exception of another type leaves the
    // helper and fails the test.
    return {runner::parse_command_line(args).options, ""};
  } catch (const std::invalid_argument& e) {
    return {std::nullopt, e.what()};
  }
}

Parsed by_window(const std::vector<std::string>& args) {
  try {
    // The window's parser keeps the shared options inside its frontend options; only that part is
    // compared with cafe-sim's result.
    return {cafe_app::parse_cafe_command_line(args).frontend.run, ""};
  } catch (const std::invalid_argument& e) {
    return {std::nullopt, e.what()};
  }
}

TEST(SharedCommandLine, BothProgramsTakeAndRefuseTheRunsOptionsAlike) {
  const SharedOptionCase cases[] = {
      {{"--seed", "42"}, nullptr},
      // A seed is any 64-bit number: the window once stopped at 2^31 - 1.
      {{"--seed", "18446744073709551615"}, nullptr},
      {{"--seed", "-1"}, "--seed needs a whole number, got '-1'"},
      {{"--seed", "7x"}, "--seed needs a whole number, got '7x'"},
      {{"--seed", ""}, "--seed needs a whole number, got ''"},
      {{"--seed"}, "--seed needs a value"},
      {{"--net-latency", "250"}, nullptr},
      {{"--net-latency", "60001"}, "--net-latency needs whole milliseconds from 0 to 60000"},
      {{"--content", "/c", "--data", "/d", "--settings", "s.json", "--trace", "t.jsonl"}, nullptr},
      {{"--data"}, "--data needs a value"},
      {{"--bogus"}, "unknown option '--bogus'"},
  };
  for (const auto& c : cases) {
    const Parsed sim = by_cafe_sim(c.args), window = by_window(c.args);
    const std::string shown = testing::PrintToString(c.args);
    if (!c.refusal) {
      // ASSERT, since the lines below dereference both optionals: a row that is wrongly refused
      // ends the test here and prints the parser's message.
      ASSERT_TRUE(sim.options) << shown << ": " << sim.refusal;
      ASSERT_TRUE(window.options) << shown << ": " << window.refusal;
      EXPECT_EQ(sim.options->seed, window.options->seed) << shown;
      EXPECT_EQ(sim.options->content, window.options->content) << shown;
      EXPECT_EQ(sim.options->data, window.options->data) << shown;
      EXPECT_EQ(sim.options->settings_file, window.options->settings_file) << shown;
      EXPECT_EQ(sim.options->trace_file, window.options->trace_file) << shown;
      EXPECT_EQ(sim.options->net_latency_seconds, window.options->net_latency_seconds) << shown;
    } else {
      // If cafe-sim wrongly takes the arguments, its refusal stays empty and contains none of the
      // expected texts, so the row fails here too.
      EXPECT_THAT(sim.refusal, HasSubstr(c.refusal)) << shown;
      EXPECT_EQ(sim.refusal, window.refusal) << shown;
    }
  }
  // The loop proves only that the two parsers agree, so a mistake they share would pass it. These
  // lines pin the values themselves: 2^64 - 1 survives whole, and 250 ms becomes 0.25 s, which a
  // double holds exactly, so plain EXPECT_EQ works.
  EXPECT_EQ(by_window({"--seed", "18446744073709551615"}).options->seed, 18446744073709551615ull);
  EXPECT_EQ(by_cafe_sim({"--net-latency", "250"}).options->net_latency_seconds, 0.25);
}

TEST(SharedCommandLine, TheWindowKeepsItsOwnOptionsAndTheirBounds) {
  const auto c = cafe_app::parse_cafe_command_line(
      {"--size", "1280x720", "--automation-port", "0", "--net-latency", "120", "--mute"});
  EXPECT_EQ(c.frontend.width, 1280);
  EXPECT_EQ(c.frontend.height, 720);
  EXPECT_EQ(c.automation_port, 0);
  // 120 ms is 0.12 s, which has no exact binary form, hence the comparison with a tolerance.
  EXPECT_DOUBLE_EQ(c.net_latency_seconds, 0.12);
  EXPECT_FALSE(c.frontend.sound);
  // 100 is under the lower bound of 160, 65536 is one past the highest port, and "80 " shows that
  // a trailing space is refused rather than trimmed.
  const std::pair<std::vector<std::string>, const char*> refused[] = {
      {{"--size", "100x720"}, "--size needs a whole number from 160 to 8192, got '100'"},
      {{"--size", "1280"}, "--size needs WIDTHxHEIGHT, got '1280'"},
      {{"--automation-port", "65536"}, "--automation-port needs a whole number from 0 to 65535"},
      {{"--automation-port", "80 "}, "--automation-port needs a whole number"},
  };
  for (const auto& [args, message] : refused)
    EXPECT_THAT(by_window(args).refusal, HasSubstr(message)) << testing::PrintToString(args);
}

}  // namespace

// The command-line options every frontend of a run shares (cafe-sim, the window), read by one
// parser so a flag means and checks the same everywhere.
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/automation/session/runner.hpp"

namespace runner {

double parse_net_latency(const std::string& flag, const std::string& text) {
  std::size_t used = 0;
  long ms = -1;
  try {
    ms = std::stol(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (text.empty() || used != text.size() || ms < 0 || ms > kMaxNetLatencyMs)
    throw std::invalid_argument(flag + " needs whole milliseconds from 0 to " +
                                std::to_string(kMaxNetLatencyMs) + ", got '" + text + "'");
  return static_cast<double>(ms) / 1000.0;
}

namespace {

std::uint64_t parse_seed(const std::string& flag, const std::string& text) {
  std::size_t used = 0;
  unsigned long long n = 0;
  try {
    n = std::stoull(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoull reads "-1" as the largest number; a seed is never negative.
  if (text.empty() || used != text.size() || text[0] == '-')
    throw std::invalid_argument(flag + " needs a whole number, got '" + text + "'");
  return n;
}

}  // namespace

bool parse_run_option(const std::vector<std::string>& args, std::size_t& i, Options& options) {
  const std::string& a = args[i];
  if (a == "--content") {
    options.content = option_value(args, i);
  } else if (a == "--data") {
    options.data = option_value(args, i);
  } else if (a == "--settings") {
    options.settings_file = option_value(args, i);
  } else if (a == "--seed") {
    options.seed = parse_seed(a, option_value(args, i));
  } else if (a == "--trace") {
    options.trace_file = option_value(args, i);
  } else if (a == "--record") {
    options.record_file = option_value(args, i);
  } else if (a == "--net-latency") {
    options.net_latency_seconds = parse_net_latency(a, option_value(args, i));
  } else {
    return false;
  }
  return true;
}

}  // namespace runner

/*
 * Reads option values and range-checked whole numbers, reporting bad input as
 * std::invalid_argument.
 */
#include "apps/automation/session/command_line.hpp"

#include <stdexcept>

namespace runner {

// The result refers into args, so args must outlive it.
const std::string& option_value(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
  return args[++i];
}

long long parse_whole_number(const std::string& flag, const std::string& text, long long lo,
                             long long hi) {
  std::size_t used = 0;
  long long n = 0;
  try {
    n = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // "12x" uses two of three characters and is refused; failed conversions use none.
  if (text.empty() || used != text.size() || n < lo || n > hi)
    throw std::invalid_argument(flag + " needs a whole number from " + std::to_string(lo) + " to " +
                                std::to_string(hi) + ", got '" + text + "'");
  return n;
}

}  // namespace runner

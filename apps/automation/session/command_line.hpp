#pragma once
// Reading a program's command line the same way in every program of the project (cafe-sim, the
// window, the feed server): an option's value, and whole numbers checked against their range
// with one wording for the user.
#include <cstddef>
#include <string>
#include <vector>

namespace runner {

// The value that follows the option at args[i] (i moves onto it); throws when there is none.
const std::string& option_value(const std::vector<std::string>& args, std::size_t& i);
// A whole number from lo to hi; throws std::invalid_argument naming the flag.
long long parse_whole_number(const std::string& flag, const std::string& text, long long lo,
                             long long hi);

}  // namespace runner

#pragma once
// `cafe-sim --format FILE...` and `cafe-sim --check-format FILE...`: scene files, fragments and
// templates in the canonical layout (platform/engine/data/scene_format.hpp).
#include <filesystem>
#include <ostream>
#include <vector>

namespace runner {

// Rewrites each file in canonical form (a file already in it is left untouched). A file that
// cannot be read or parsed is reported and left as it is. Returns 1 if any was, else 0.
int format_files(const std::vector<std::filesystem::path>& files, std::ostream& out);

// Names each file that is not in canonical form; changes nothing. Returns 1 if any is not.
int check_format(const std::vector<std::filesystem::path>& files, std::ostream& out);

}  // namespace runner

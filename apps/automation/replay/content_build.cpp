/*
 * Fingerprints a content directory by chaining one FNV-1a hash through the relative name and bytes
 * of its regular files, so a rename changes the input as well as an edit.
 */
#include "apps/automation/replay/content_build.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/engine/core/replay_format.hpp"

namespace runner {

std::string content_build(const std::filesystem::path& content) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(content, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec))
      files.push_back(fs::relative(it->path(), content, ec).generic_string());
  // Directory iteration order is unspecified, and the chained hash depends on order.
  std::sort(files.begin(), files.end());
  std::uint64_t h = engine::replay::fnv1a("content");
  std::vector<char> buffer(std::size_t{1} << 16);
  for (const std::string& name : files) {
    h = engine::replay::fnv1a(name, h);
    // The zero byte marks where the name ends: otherwise "a" holding "bc" and "ab" holding "c"
    // would feed in identical bytes.
    h = engine::replay::fnv1a(std::string_view("\0", 1), h);
    std::ifstream in(content / name, std::ios::binary);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      // The final read usually falls short and sets the fail state, yet gcount() still gives the
      // bytes to hash.
      h = engine::replay::fnv1a(
          std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())), h);
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "content-%016llx", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace runner

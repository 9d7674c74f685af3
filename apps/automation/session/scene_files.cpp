/*
 * Brings scene files to their canonical text, or reports those that differ from it. Both entry
 * points load a file through read, which also works out the canonical text, and then compare the
 * two strings byte for byte. An unreadable file or one that is not JSON is reported and counted,
 * and the loop goes on to the next.
 */
#include "apps/automation/session/scene_files.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/data/scene_format.hpp"

namespace runner {

namespace {

struct Read {
  std::string text;       // the file as it is
  std::string canonical;  // the file as it should be
};

// An empty result means the problem is already printed, so callers only count the file.
std::optional<Read> read(const std::filesystem::path& file, std::ostream& out) {
  std::string problem;
  auto text = engine::read_content_file(file, problem);
  if (!text) {
    out << file.string() << ": " << problem << '\n';
    return std::nullopt;
  }
  Read r{std::move(*text), {}};
  try {
    r.canonical = engine::canonical_scene_text(nlohmann::json::parse(r.text));
  } catch (const nlohmann::json::exception& e) {
    out << file.string() << ": not valid JSON: " << e.what() << '\n';
    return std::nullopt;
  }
  return r;
}

}  // namespace

int format_files(const std::vector<std::filesystem::path>& files, std::ostream& out) {
  int bad = 0;
  for (const auto& file : files) {
    auto r = read(file, out);
    if (!r) {
      ++bad;
      continue;
    }
    if (r->text == r->canonical) continue;
    // Written beside the file and renamed over it, so an interrupted run leaves the old file.
    const auto temporary = std::filesystem::path(file.string() + ".formatting");
    {
      // Binary mode keeps line ends as they are in the canonical text, which the next run compares
      // byte for byte; truncating drops what an interrupted run left. The inner block closes the
      // stream before the rename.
      std::ofstream o(temporary, std::ios::binary | std::ios::trunc);
      o << r->canonical;
      // Flushing brings a write error out here, before the old file is replaced.
      if (!o.flush()) {
        out << file.string() << ": cannot be written\n";
        std::filesystem::remove(temporary);
        ++bad;
        continue;
      }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
      out << file.string() << ": cannot be replaced: " << ec.message() << '\n';
      std::filesystem::remove(temporary);
      ++bad;
      continue;
    }
    out << file.string() << ": formatted\n";
  }
  return bad ? 1 : 0;
}

int check_format(const std::vector<std::filesystem::path>& files, std::ostream& out) {
  int bad = 0;
  for (const auto& file : files) {
    auto r = read(file, out);
    // A failed read falls through to the count without a second message.
    if (r && r->text == r->canonical) continue;
    if (r)
      out << file.string() << ": not in canonical form (cafe-sim --format " << file.string()
          << ")\n";
    ++bad;
  }
  return bad ? 1 : 0;
}

}  // namespace runner

/*
 * Reads whole files as bytes, and walks the .json files under a folder, handing each object to a
 * callback with its file's path.
 */
#include "tests/support/scene_files.hpp"

#include <fstream>
#include <iterator>

namespace cafe_test {

std::string file_text(const std::filesystem::path& file) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void for_each_scene_object(
    const std::filesystem::path& folder,
    const std::function<void(const nlohmann::json&, const std::string&)>& visit) {
  std::function<void(const nlohmann::json&, const std::string&)> walk =
      [&](const nlohmann::json& j, const std::string& file) {
        if (j.is_object()) {
          // Parents come before what they hold: {"a":[{}]} gives two visits, the outer object
          // first.
          visit(j, file);
          for (const auto& [_, v] : j.items()) walk(v, file);
        } else if (j.is_array()) {
          for (const auto& v : j) walk(v, file);
        }
      };
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.path().extension() == ".json") {
      std::ifstream in(e.path());
      walk(nlohmann::json::parse(in), e.path().string());
    }
}

}  // namespace cafe_test

#pragma once
// Reading the shipped scene files as plain JSON, for tests that check what every scene names.
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace cafe_test {

// Calls `visit` with every JSON object (at any depth) of every .json file under `folder`, and
// the file it is in.
// The bytes of a file, as they are ("" when it cannot be read).
std::string file_text(const std::filesystem::path& file);

void for_each_scene_object(
    const std::filesystem::path& folder,
    const std::function<void(const nlohmann::json&, const std::string&)>& visit);

}  // namespace cafe_test

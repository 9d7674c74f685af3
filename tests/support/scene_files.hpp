#pragma once
// Reading the shipped scene files as plain JSON, for tests that check what every scene names.
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace cafe_test {

// Calls `visit` with every JSON object (at any depth) of every .json file under `folder`, and
// the file it is in.
void for_each_scene_object(const std::filesystem::path& folder,
                           const std::function<void(const nlohmann::json&, const std::string&)>& visit);

}  // namespace cafe_test

#pragma once
// A content folder of the tests' own: the build list, the shipped settings and small scenes
// written from the test, with a fresh data folder beside it; removed afterwards.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/cafe/frontend.hpp"

namespace cafe_test {

class AppContent {
 public:
  // `main_menu` is the first scene; the other two build-list scenes are empty unless given.
  explicit AppContent(const nlohmann::json& main_menu, const nlohmann::json& cafe = nullptr);
  ~AppContent();
  const std::filesystem::path& folder() const { return folder_; }
  // A frontend over this content: silent, no vsync, ads resolved through the protocol.
  cafe_app::FrontendOptions options() const;

  // The shipped content folder (for the tests of the real scenes).
  static std::filesystem::path shipped();

 private:
  std::filesystem::path folder_;
};

}  // namespace cafe_test

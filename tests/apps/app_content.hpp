#pragma once
// A content folder of the tests' own: the build list, the shipped settings and small scenes
// written from the test, with a fresh data folder beside it; removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/cafe/window/frontend.hpp"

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
  // A frontend over the shipped content with its data in `data` (made fresh): silent, no vsync,
  // ads resolved by the simulated network on its own.
  static cafe_app::FrontendOptions shipped_options(const std::filesystem::path& data);

 private:
  std::filesystem::path folder_;
};

// Puts a key press or release on SDL's event queue, as the keyboard does.
void push_key(int sdl_keycode, bool down);

// A window over the shipped content with a fresh data folder, and the protocol at hand.
class ShippedWindowTest : public ::testing::Test {
 protected:
  // Opens the window (`width` x `height` pixels) with its data in a folder named after `name`.
  void open_window(const std::string& name, int width = 960, int height = 540);
  void TearDown() override;
  // A protocol request that must succeed.
  nlohmann::json ask(const nlohmann::json& request);

  std::filesystem::path data_;
  std::unique_ptr<cafe_app::Frontend> frontend_;
};

}  // namespace cafe_test

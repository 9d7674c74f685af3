// The desktop window opens at the size it was last closed at, kept in the data folder; a missing
// or unreadable record, or one out of bounds, leaves the size the options ask for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "apps/cafe/window/frontend.hpp"
#include "tests/apps/app_content.hpp"

namespace {

TEST(WindowSize, TheWindowOpensAtTheSizeItWasLastClosedAt) {
  const auto data = std::filesystem::temp_directory_path() /
                    ("cafe-app-window-size-" + std::to_string(::getpid()));
  const struct {
    const char* name;
    const char* record;  // null: none
    int width, height;   // what the window opens at (asked for: 1000 x 600)
  } cases[] = {
      {"no record", nullptr, 1000, 600},
      {"a record", R"({"width": 1100, "height": 640})", 1100, 640},
      {"not JSON", "1100x640", 1000, 600},
      {"too small to play in", R"({"width": 20, "height": 10})", 1000, 600},
      {"not numbers", R"({"width": "wide", "height": 640})", 1000, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cafe_app::FrontendOptions o = cafe_test::AppContent::shipped_options(data);
    o.width = 1000;
    o.height = 600;
    o.remember_window_size = true;
    std::filesystem::create_directories(data);
    if (c.record) std::ofstream(data / "window.json") << c.record;
    {
      cafe_app::Frontend window(o);
      EXPECT_EQ(window.pixels(), glm::ivec2(c.width, c.height));
    }
    // Closing keeps the size it had for the next start.
    std::ifstream in(data / "window.json");
    const auto kept = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(kept.is_object());
    EXPECT_EQ(kept.value("width", 0), c.width);
    EXPECT_EQ(kept.value("height", 0), c.height);
  }
  std::filesystem::remove_all(data);
}

}  // namespace

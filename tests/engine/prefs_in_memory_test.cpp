// Scene validation builds an engine with no preference store: it needs no temporary folder and
// says nothing about one, and no such engine carries values into the next.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/engine/persistence/prefs.hpp"

namespace {

namespace fs = std::filesystem;

class InMemoryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("cafe-in-memory-test-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "tmp");
    fs::create_directories(root_ / "content" / "scenes");
    if (const char* t = getenv("TMPDIR")) saved_tmpdir_ = t;
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    previous_sink_ = engine::Log::set_sink(
        [this](engine::LogLevel, std::string_view text) { log_.emplace_back(text); });
  }
  void TearDown() override {
    engine::Log::set_sink(std::move(previous_sink_));
    if (saved_tmpdir_)
      setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    else
      unsetenv("TMPDIR");
    fs::remove_all(root_);
  }
  std::vector<std::string> left_in_tmp() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "tmp"))
      names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path root_;
  std::optional<std::string> saved_tmpdir_;
  engine::Log::Sink previous_sink_;
  std::vector<std::string> log_;
};

TEST_F(InMemoryStoreTest, ValidatingASceneFileNeedsNoTemporaryFolder) {
  // A temporary "folder" that is a file: any store on disk there would fail and say so.
  const fs::path not_a_folder = root_ / "tmp" / "file";
  std::ofstream(not_a_folder) << "x";
  setenv("TMPDIR", not_a_folder.c_str(), 1);
  const fs::path scene = root_ / "content" / "scenes" / "Small.json";
  std::ofstream(scene) << R"({"objects": [{"name": "Lamp"}, {"name": "Table", "parent": "Lamp"}]})";
  EXPECT_TRUE(engine::SceneLibrary::validate_file(scene).empty());
  std::ofstream(scene)
      << R"({"objects": [{"name": "Lamp", "components": [{"type": "NoSuchThing"}]}]})";
  const auto problems = engine::SceneLibrary::validate_file(scene);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("NoSuchThing"), std::string::npos) << problems[0];
  EXPECT_TRUE(log_.empty()) << log_.front();
  // Each engine without a store starts empty: nothing a check or an earlier run wrote carries over.
  {
    engine::Engine first;
    first.prefs().set_int("Coins", 300);
  }
  engine::Engine next;
  EXPECT_FALSE(next.prefs().has_key("Coins"));
}

}  // namespace

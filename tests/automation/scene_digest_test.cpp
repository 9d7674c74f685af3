// The digest of the built scenes: the shipped content builds exactly the scenes recorded in
// tests/automation/scene-digests.txt, and a digest tells a changed scene from a rewritten file.
#include "apps/automation/content/scene_digest.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "apps/automation/session/runner.hpp"

namespace {

namespace fs = std::filesystem;

// The shipped scenes are the ones recorded. A content change that is meant to change what a
// scene builds (a moved object, a new field) updates the record in the same commit:
//   build/apps/cafe-sim/cafe-sim --digest > tests/automation/scene-digests.txt
// A rewrite that is meant to change nothing (templates, plans, layout) must leave it alone; to
// find what differs, compare `cafe-sim --digest --detail` of the content before and after.
TEST(SceneDigestTest, TheShippedContentBuildsTheRecordedScenes) {
  std::ostringstream now;
  ASSERT_EQ(runner::print_digests(runner::default_content_folder(), false, now), 0) << now.str();
  std::ifstream in("tests/automation/scene-digests.txt");
  ASSERT_TRUE(in) << "tests/automation/scene-digests.txt is missing";
  std::ostringstream recorded;
  recorded << in.rdbuf();
  EXPECT_EQ(now.str(), recorded.str())
      << "the built scenes differ from the record. If the change is meant, run "
         "build/apps/cafe-sim/cafe-sim --digest > tests/automation/scene-digests.txt; if not, "
         "diff `cafe-sim --digest --detail` before and after to find the object";
}

class DigestOfAFixture : public ::testing::Test {
 protected:
  DigestOfAFixture() {
    fs::create_directories(dir_ / "scenes");
    fs::create_directories(dir_ / "templates");
    write("build.json", R"({"scenes": ["Room"]})");
    write("templates/Crate.json", R"({"object": {"name": "Crate", "components": [
        {"type": "BoxCollider", "fields": {"size": [0.8, 0.8, 0.8]}}]}})");
  }
  ~DigestOfAFixture() override { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::trunc) << text;
  }
  std::string digest_of_room(const std::string& objects) {
    write("scenes/Room.json", R"({"objects": [)" + objects + "]}");
    const auto digests = runner::digest_scenes(dir_);
    return digests.at(0).hash;
  }
  fs::path dir_ = fs::temp_directory_path() / ("cafe-digest-" + std::to_string(::getpid()));
};

TEST_F(DigestOfAFixture, ChangesWithWhatIsBuiltAndNotWithHowTheFileWritesIt) {
  const std::string written_out =
      R"({"name": "Crate", "position": [1, 0, 2], "components": [
          {"type": "BoxCollider", "fields": {"size": [0.8, 0.8, 0.8]}}]})";
  const std::string base = digest_of_room(written_out);
  struct Case {
    const char* what;
    std::string objects;
    bool same;
  };
  const Case cases[] = {
      {"the same object from a template",
       R"({"template": "Crate", "name": "Crate", "position": [1, 0, 2]})", true},
      {"rounding noise in a number",
       R"({"name": "Crate", "position": [1.0000000000000002, 0, 2], "components": [
          {"type": "BoxCollider", "fields": {"size": [0.7999999999999998, 0.8, 0.8]}}]})",
       true},
      {"moved by a centimetre",
       R"({"name": "Crate", "position": [1.01, 0, 2], "components": [
          {"type": "BoxCollider", "fields": {"size": [0.8, 0.8, 0.8]}}]})",
       false},
      {"a field changed",
       R"({"name": "Crate", "position": [1, 0, 2], "components": [
          {"type": "BoxCollider", "fields": {"size": [0.8, 0.8, 0.8], "isTrigger": true}}]})",
       false},
      {"renamed", R"({"template": "Crate", "name": "Box", "position": [1, 0, 2]})", false},
      {"switched off",
       R"({"template": "Crate", "name": "Crate", "active": false, "position": [1, 0, 2]})", false},
      {"one more object", written_out + R"(, {"name": "Marker"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(digest_of_room(c.objects) == base, c.same);
  }
}

}  // namespace

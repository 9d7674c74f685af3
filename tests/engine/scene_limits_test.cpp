// The loader's limits, each hostile content folder a row: parent loops named, nesting refused
// by a depth limit (not the stack), includes and scene names kept inside the content folder,
// and every problem a message with the file's name, never a library's raw exception or the
// bytes of a file outside the folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Planted in the file beside the content folder and searched for in the problem messages: finding
// it there means that bytes from outside were read and shown.
constexpr const char* kSecret = "SECRET-OUTSIDE-BYTES";

// A content folder (build.json listing "Main", scenes/Main.json) beside a file outside it.
class ContentFolder {
 public:
  ContentFolder() {
    static int serial = 0;
    // The process id keeps test processes running side by side apart, and the serial keeps apart
    // the folders made one after another within one process.
    root_ = fs::temp_directory_path() /
            ("scene-limits-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(root_ / "content" / "scenes");
    // This is valid JSON with an objects list, so a loader that followed a path out to it would
    // find a readable scene. The refusals must come from the path, not from the contents.
    write("outside.json", std::string("{\"objects\": [], \"x\": \"") + kSecret + "\"}");
    write("content/build.json", R"({"scenes": ["Main"]})");
  }
  ~ContentFolder() { fs::remove_all(root_); }
  void write(const std::string& name, const std::string& text) const {
    fs::create_directories((root_ / name).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // when write returns.
    std::ofstream(root_ / name) << text;
  }
  fs::path content() const { return root_ / "content"; }
  fs::path root() const { return root_; }

 private:
  fs::path root_;
};

// Each step opens an object and its children list, two JSON levels. With the document, its objects
// list and the leaf, a depth of 31 makes 2 + 62 + 1 = 65 levels, just one past the limit of 64.
std::string objects_nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
  s += R"({"name": "Leaf"})";
  for (int i = 0; i < depth; ++i) s += "]}";
  return R"({"objects": [)" + s + "]}";
}

// Each object names the one before it as its parent, so the JSON stays shallow while the object
// tree grows `length` deep. This reaches the limit on objects, which the JSON depth limit can't
// see.
std::string flat_chain(int length) {
  json objects = json::array({{{"id", "O0"}, {"name", "O0"}}});
  for (int i = 1; i < length; ++i)
    objects.push_back({{"id", "O" + std::to_string(i)},
                       {"name", "O" + std::to_string(i)},
                       {"parent", "O" + std::to_string(i - 1)}});
  return json{{"objects", objects}}.dump();
}

std::string including(const std::string& include) {
  return json{{"include", {include}}, {"objects", json::array()}}.dump();
}

class SceneLimitsTest : public cafe_test::EngineTest {};

TEST_F(SceneLimitsTest, HostileScenesAreRefusedWithTheirFileNamed) {
  struct Case {
    const char* name;
    std::function<void(const ContentFolder&)> arrange;  // writes scenes/Main.json and friends
    const char* expected;
  };
  // The text is captured by copy because the returned function runs later, in the loop, when the
  // parameter is long gone.
  auto scene = [](std::string text) {
    return [text](const ContentFolder& c) { c.write("content/scenes/Main.json", text); };
  };
  // In the layer row, 4294967298 is 2^32 + 2: cut to 32 bits it would pass as layer 2, so the
  // range has to be checked on the whole number.
  const Case cases[] = {
      {"an object that is its own parent",
       scene(R"({"objects": [{"id": "Self", "name": "Self", "parent": "Self"}]})"),
       "object 'Self': is its own parent"},
      {"two objects that parent each other",
       scene(R"({"objects": [{"id": "A", "name": "A", "parent": "B"},
                             {"id": "B", "name": "B", "parent": "A"}]})"),
       "object 'B': parent loop: 'B' -> 'A' -> 'B'"},
      {"children nested 20,000 deep", scene(objects_nested(20000)), "nested deeper than 64 levels"},
      {"children nested 31 deep", scene(objects_nested(31)), "nested deeper than 64 levels"},
      {"a flat parent chain 100 objects deep", scene(flat_chain(100)),
       "is nested deeper than 64 objects"},
      {"an include with ..", scene(including("../../outside.json")),
       "include '../../outside.json': must be a path inside the scene's folder (no '..')"},
      {"an absolute include",
       [](const ContentFolder& c) {
         // The absolute path depends on the folder made for this row, so it can't be written into
         // the table as fixed text.
         c.write("content/scenes/Main.json", including((c.root() / "outside.json").string()));
       },
       "must be a relative path inside the scene's folder"},
      {"an include that is a folder",
       [](const ContentFolder& c) {
         fs::create_directories(c.content() / "scenes" / "Part");
         c.write("content/scenes/Main.json", including("Part"));
       },
       "Part: is a folder, not a file"},
      {"an include that is a FIFO",
       [](const ContentFolder& c) {
         ::mkfifo((c.content() / "scenes" / "pipe.json").c_str(), 0600);
         // Opening a FIFO for reading waits until somebody opens it for writing. The loader has to
         // find out what kind of file it is before it opens it, or this row would hang.
         c.write("content/scenes/Main.json", including("pipe.json"));
       },
       "pipe.json: is not a regular file"},
      {"an include through a link that leads outside",
       [](const ContentFolder& c) {
         // The include's own text is a plain relative name without '..', so the refusal can only
         // come from following where the link leads.
         fs::create_symlink(c.root() / "outside.json", c.content() / "scenes" / "link.json");
         c.write("content/scenes/Main.json", including("link.json"));
       },
       "include 'link.json': leads outside the scene's folder"},
      {"a scene file that is a folder",
       [](const ContentFolder& c) { fs::create_directories(c.content() / "scenes" / "Main.json"); },
       "Main.json: is a folder, not a file"},
      {"a template named by a path that leads outside",
       scene(R"({"objects": [{"template": "../../outside", "name": "X"}]})"),
       "instance 'X' of template '../../outside': a template name is letters, digits"},
      {"a layer past 32 bits", scene(R"({"objects": [{"name": "L", "layer": 4294967298}]})"),
       "\"layer\" must be an integer 0..31"},
      {"fields of the wrong shape",
       scene(R"({"objects": [{"name": "T", "components": [{"type": "Text", "fields": 3}]}]})"),
       "Main.json: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ContentFolder folder;
    c.arrange(folder);
    const fs::path file = folder.content() / "scenes" / "Main.json";
    std::vector<std::string> problems;
    // A bad file must come back as a list of problems. An exception escaping from the JSON or file
    // system library fails the row here.
    ASSERT_NO_THROW(problems = engine::SceneLibrary::validate_file(file));
    ASSERT_FALSE(problems.empty()) << "accepted";
    std::string all;
    for (auto& p : problems) {
      EXPECT_THAT(p, HasSubstr("Main.json")) << "every problem names its file";
      // The expected text is looked for in all problems joined, as a bad file may give several and
      // their order is not part of the test.
      all += p + "\n";
    }
    EXPECT_THAT(all, HasSubstr(c.expected));
    EXPECT_THAT(all, Not(HasSubstr(kSecret))) << "bytes of a file outside the folder were shown";
  }
}

TEST_F(SceneLimitsTest, ABuildListOfWrongTypesOrUnsafeNamesIsRefusedNamingBuildJson) {
  struct Case {
    const char* name;
    const char* build;
    const char* expected;
  } cases[] = {
      {"a number for a scene", R"({"scenes": ["Main", 3]})",
       "scenes[1]: a scene is named by a text, not 3"},
      {"a path for a scene", R"({"scenes": ["../outside"]})",
       "'../outside' is not a plain scene name"},
      {"a folder in the name", R"({"scenes": ["sub/Main"]})",
       "'sub/Main' is not a plain scene name"},
      {"an empty name", R"({"scenes": [""]})", "'' is not a plain scene name"},
      {"no list", R"({"scenes": "Main"})", "needs \"scenes\""},
      {"not an object", R"(["Main"])", "needs \"scenes\""},
      {"not JSON", R"({"scenes": [)", "not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ContentFolder folder;
    folder.write("content/build.json", c.build);
    // A sound scene is in place, so the build list is the one fault in the folder.
    folder.write("content/scenes/Main.json", R"({"objects": []})");
    // A SceneError is the one outcome that passes: a normal return and any other standard
    // exception each add a failure of their own.
    try {
      engine::SceneLibrary library(folder.content());
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
      EXPECT_THAT(e.what(), HasSubstr("build.json"));
      EXPECT_THAT(e.what(), HasSubstr(c.expected));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "a raw exception: " << e.what();
    }
  }
}

TEST_F(SceneLimitsTest, OnlyScenesOfTheBuildListAreEverRead) {
  ContentFolder folder;
  folder.write("content/scenes/Main.json", R"({"objects": [{"name": "Here"}]})");
  engine::SceneLibrary library(folder.content());
  engine::EngineConfig config;
  config.build_scenes = library.build_list();
  // The builder keeps a reference to the library. The library is declared before the engine and so
  // is destroyed after it.
  config.builder = [&library](engine::Engine& e, const std::string& s) { library.build(e, s); };
  engine::Engine own(std::move(config));
  own.load_now("../outside");
  EXPECT_EQ(own.live_objects(), 0u);
  EXPECT_TRUE(
      logged("Scene '../outside' couldn't be loaded: '../outside' is not in the build list"));
  // The same engine goes on to load a listed scene, so a refused name leaves it in working order.
  own.load_now("Main");
  EXPECT_EQ(own.live_objects(), 1u);
}

}  // namespace

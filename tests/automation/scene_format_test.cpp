// The canonical layout of scene files: every shipped scene, fragment and template keeps exactly
// what it loads to, formatting twice changes nothing, and --format / --check-format touch and
// report only what they should.
#include "platform/engine/data/scene_format.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "apps/automation/content/scene_digest.hpp"
#include "apps/automation/session/runner.hpp"
#include "apps/automation/session/scene_files.hpp"
#include "game/register.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/scene_loader.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> content_files(const fs::path& content) {
  std::vector<fs::path> files;
  for (const char* folder : {"scenes", "templates"})
    for (auto& entry : fs::recursive_directory_iterator(content / folder))
      if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The document with every number that has a point as the game keeps it (single precision): what
// formatting keeps exactly.
json as_kept(const json& v) {
  if (v.is_number_float()) return static_cast<double>(static_cast<float>(v.get<double>()));
  if (!v.is_structured()) return v;
  json out = v;
  for (auto it = out.begin(); it != out.end(); ++it) *it = as_kept(*it);
  return out;
}

// Every object of a built scene, in order, with its place, flags and every field's value.
std::vector<std::string> snapshot(const fs::path& scene_file) {
  engine::Engine scratch;
  engine::Engine::BuildScope never_woken(scratch);
  auto problems =
      engine::build_scene_document(scratch, json::parse(text_of(scene_file)), scene_file.string());
  std::vector<std::string> lines = problems;
  scratch.for_each_object(
      [&](engine::SceneObject& o) { lines.push_back(runner::object_line(o) + " " + o.origin()); });
  return lines;
}

TEST(SceneFormatTest, EveryShippedFileKeepsItsContentInShortLinesAndFormatsOnce) {
  const auto files = content_files(runner::default_content_folder());
  ASSERT_GT(files.size(), 5u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const json doc = json::parse(text_of(file));
    const std::string text = engine::canonical_scene_text(doc);
    const json again = json::parse(text);
    // dump() tells 2 from 2.0 and keeps every digit, so this is the same content exactly, at
    // the precision the game reads numbers in.
    EXPECT_EQ(as_kept(again).dump(), as_kept(doc).dump());
    EXPECT_EQ(engine::canonical_scene_text(again), text)
        << "formatting a formatted file changes it";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.size() <= 100) continue;
      // Only a single long value may run over: one key and a text or number, nothing nested.
      std::string item = line.substr(line.find_first_not_of(' '));
      if (item.back() == ',') item.pop_back();
      const json one = json::parse("{" + item + "}", nullptr, false);
      EXPECT_TRUE(one.is_object() && one.size() == 1 && one.begin()->is_primitive()) << line;
    }
  }
}

// Shipped files stay in the layout the inspector and `cafe-sim --format` write, so an edit made
// in the window or by a tool shows only what it changed in a diff.
TEST(SceneFormatTest, EveryShippedFileIsInTheCanonicalLayout) {
  for (const auto& file : content_files(runner::default_content_folder())) {
    const std::string text = text_of(file);
    EXPECT_EQ(engine::canonical_scene_text(json::parse(text)), text)
        << file.string() << " is not in the canonical layout: run tools/check-format.sh --fix";
  }
}

TEST(SceneFormatTest, AFormattedCopyOfTheContentBuildsTheSameScenes) {
  game::register_all();
  const fs::path original = runner::default_content_folder();
  const fs::path copy = fs::temp_directory_path() / ("cafe-format-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(original, copy, fs::copy_options::recursive);
  std::ostringstream said;
  ASSERT_EQ(runner::format_files(content_files(copy), said), 0) << said.str();
  engine::SceneLibrary library(original);
  for (const auto& scene : library.build_list()) {
    SCOPED_TRACE(scene);
    const auto before = snapshot(library.file_of(scene));
    const auto after = snapshot(copy / "scenes" / (scene + ".json"));
    ASSERT_GT(before.size(), 3u);
    EXPECT_EQ(after, before);
  }
  std::ostringstream checked;
  EXPECT_EQ(runner::check_format(content_files(copy), checked), 0) << checked.str();
  fs::remove_all(copy);
}

TEST(SceneFormatTest, ANumberIsWrittenInTheFewestDigitsThatReadBackToItsValue) {
  const struct {
    const char* written;
    const char* formatted;
  } cases[] = {
      {"0.7999999999999998", "0.8"},   // rounding noise of a program's arithmetic
      {"0.30000000000000004", "0.3"},  //
      {"1234.5678", "1234.5678"},      // digits that matter stay as written
      {"0.0675", "0.0675"},            //
      {"-2.25", "-2.25"},              //
      {"2.0", "2.0"},                  // a fraction stays a fraction
      {"100.0", "100.0"},              // never 1e+02
      {"-0.0", "-0.0"},                //
      {"12345678.9", "12345679.0"},    // beyond single precision: the value the game reads
      {"1.5e-07", "1.5e-07"},          // tiny values keep their exponent
      {"2", "2"},                      // whole numbers as they are
      {"-7", "-7"},                    //
      {"1e300", "1e+300"},             // no single-precision value: left to the library
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string text =
        engine::canonical_scene_text(json::parse(std::string("[") + c.written + "]"));
    EXPECT_EQ(text, std::string("[") + c.formatted + "]\n");
    const json back = json::parse(text)[0];
    if (back.is_number_float()) {
      EXPECT_EQ(static_cast<float>(back.get<double>()),
                static_cast<float>(json::parse(c.written).get<double>()));
    }
  }
}

// A template instance that adds nothing but values reads as a table row; one that adds
// components, or whose single value needs a line of its own, stays a block.
TEST(SceneFormatTest, AnInstanceIsPackedIntoLinesOfWholeKeysWhenItAddsNoComponents) {
  const std::string long_name(90, 'x');
  const struct {
    const char* what;
    json instance;
    std::string text;
  } cases[] = {
      {"one line",
       {{"name", "Crate 1"}, {"template", "SolidBox"}, {"position", {1, 0, 2}}},
       R"(    {"template": "SolidBox", "name": "Crate 1", "position": [1, 0, 2]})"},
      {"as many keys to a line as fit, each whole",
       {{"template", "Box"},
        {"name", "Lobby South Wall 1 Band A"},
        {"parent", "Level 14 Area"},
        {"position", {0.0, 1.0, -0.106}},
        {"params", {{"material", "Rescue_Band_Mat"}, {"size", {6, 0.14, 0.012}}}}},
       "    {\"template\": \"Box\", \"name\": \"Lobby South Wall 1 Band A\", "
       "\"parent\": \"Level 14 Area\",\n"
       "     \"position\": [0.0, 1.0, -0.106],\n"
       "     \"params\": {\"material\": \"Rescue_Band_Mat\", \"size\": [6, 0.14, 0.012]}}"},
      {"components of its own: a block",
       {{"template", "SolidBox"}, {"name", "Door"}, {"components", {{{"type", "Lock"}}}}},
       "    {\n      \"template\": \"SolidBox\",\n      \"name\": \"Door\",\n"
       "      \"components\": [{\"type\": \"Lock\"}]\n    }"},
      {"a key too long for any line: a block",
       {{"template", "Box"}, {"name", long_name}},
       "    {\n      \"template\": \"Box\",\n      \"name\": \"" + long_name + "\"\n    }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = engine::canonical_scene_text({{"objects", {c.instance}}});
    EXPECT_EQ(text, "{\n  \"objects\": [\n" + c.text + "\n  ]\n}\n");
    EXPECT_EQ(json::parse(text)["objects"][0], c.instance);
  }
}

TEST(SceneFormatTest, KnownKeysComeInTheirOrderAndEveryObjectIsABlock) {
  const json doc =
      json::parse(R"({"objects": [{"components": [{"fields": {"b": 1, "a": [1, 2]}, "type": "T"}],
    "name": "A", "id": "a", "children": [{"name": "C"}], "position": [0, 1.5, 2]}], "name": "S",
    "materials": [{"id": "M", "color": "#ffffffff"}]})");
  EXPECT_EQ(engine::canonical_scene_text(doc), R"({
  "name": "S",
  "materials": [{"color": "#ffffffff", "id": "M"}],
  "objects": [
    {
      "id": "a",
      "name": "A",
      "position": [0, 1.5, 2],
      "components": [{"type": "T", "fields": {"a": [1, 2], "b": 1}}],
      "children": [
        {
          "name": "C"
        }
      ]
    }
  ]
}
)");
}

TEST(SceneFormatTest, FormatRewritesOnlyWhatIsNotCanonicalAndLeavesBrokenFilesAlone) {
  const fs::path dir =
      fs::temp_directory_path() / ("cafe-format-files-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path messy = dir / "messy.json", broken = dir / "broken.json";
  std::ofstream(messy) << R"({"objects":[{"name":"A","id":"a"}],"name":"S"})";
  std::ofstream(broken) << R"({"objects": [)";
  std::ostringstream out;
  EXPECT_EQ(runner::check_format({messy}, out), 1);
  EXPECT_NE(out.str().find("messy.json: not in canonical form"), std::string::npos) << out.str();
  EXPECT_EQ(text_of(messy), R"({"objects":[{"name":"A","id":"a"}],"name":"S"})")
      << "a check changes nothing";

  out.str("");
  EXPECT_EQ(runner::format_files({messy, broken}, out), 1) << "the broken file is a failure";
  EXPECT_NE(out.str().find("messy.json: formatted"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("broken.json: not valid JSON"), std::string::npos) << out.str();
  EXPECT_EQ(text_of(broken), R"({"objects": [)");
  EXPECT_EQ(text_of(messy), engine::canonical_scene_text(
                                json::parse(R"({"objects":[{"name":"A","id":"a"}],"name":"S"})")));
  EXPECT_FALSE(fs::exists(dir / "messy.json.formatting"));

  out.str("");
  EXPECT_EQ(runner::format_files({messy}, out), 0);
  EXPECT_EQ(out.str(), "") << "a canonical file is left as it is";
  EXPECT_EQ(runner::check_format({messy}, out), 0);
  fs::remove_all(dir);
}

}  // namespace

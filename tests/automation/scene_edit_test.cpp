// Writing a field of a built object back into the scene file that placed it: the right file and
// place (a component's fields, a template instance's "set"), the canonical layout, and a scene
// that loads with the new value; edits that cannot be written, or would break the scene, leave
// every file as it was.
#include "apps/automation/content/scene_edit.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game/register.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/scene_format.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "tests/support/scene_files.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A scene with an include, a flat parent, two objects of one path, and a template instance
// whose template holds an instance of another template. Written in a hand layout, not the
// canonical one, so a write-back that formats shows.
class SceneEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::register_all();
    content_ = fs::temp_directory_path() / ("cafe-scene-edit-" + std::to_string(::getpid()));
    fs::remove_all(content_);
    write("scenes/Main.json", R"({"name": "Main", "include": ["Main/more.json"],
      "materials": [{"id": "Glass", "color": [1, 1, 1, 0.5]}],
      "objects": [
        {"name": "Main Camera", "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
        {"id": "Panel", "name": "Panel", "children": [
          {"name": "Label", "components": [{"type": "Text", "fields": {"text": "Hi", "fontSize": 20}}]}]},
        {"id": "List", "name": "List", "children": [
          {"id": "Row1", "name": "Row", "components": [{"type": "Text"}]},
          {"id": "Row2", "name": "Row", "components": [{"type": "Text"}]}]},
        {"template": "Lamp", "id": "Lamp 1", "position": [1, 0, 0], "names": {"Bulb": "Globe"},
         "set": {"Light.intensity": 1.5, "Lamp Tag/Text.text": "old"}},
        {"template": "Hatch", "name": "Back", "components": [{"type": "Text", "fields": {"text": "x"}}]}]})");
    write("scenes/Main/more.json", R"({"objects": [
        {"name": "Sign", "parent": "Panel", "components": [{"type": "Text", "fields": {"text": "Open"}}]}]})");
    write("templates/Lamp.json", R"({"name": "a lamp with a switch", "object": {"name": "Lamp",
        "components": [{"type": "Light", "fields": {"type": "Point", "intensity": 1}}],
        "children": [
          {"name": "Bulb", "components": [{"type": "MeshRenderer", "fields": {"mesh": "sphere", "material": "Glass"}}]},
          {"name": "{name} Tag", "components": [{"type": "Text", "fields": {"text": "lamp"}}]},
          {"name": "{name} Cap", "components": [{"type": "Text", "fields": {"text": "cap"}}]},
          {"template": "Switch", "name": "Switch"}]}})");
    write("templates/Hatch.json", R"({"object": {"name": "Hatch", "children": [
        {"name": "Leaf", "components": [{"type": "MeshRenderer", "fields": {"mesh": "box"}}]}]}})");
    write("templates/Switch.json", R"({"object": {"name": "Switch", "children": [
        {"name": "Knob", "components": [{"type": "Text", "fields": {"text": "on"}}]}]}})");
  }
  void TearDown() override { fs::remove_all(content_); }

  void write(const std::string& name, const std::string& text) {
    fs::create_directories((content_ / name).parent_path());
    std::ofstream(content_ / name, std::ios::binary) << text;
  }
  fs::path scene() const { return content_ / "scenes" / "Main.json"; }

  // The value the field has once the scene file is built again.
  json built_value(const runner::FieldAddress& a) {
    engine::Engine scratch;
    engine::Engine::BuildScope never_woken(scratch);
    auto problems = engine::build_scene_document(
        scratch, json::parse(cafe_test::file_text(scene())), scene().string());
    EXPECT_TRUE(problems.empty()) << problems.front();
    json found;
    scratch.for_each_object([&](engine::SceneObject& o) {
      if (o.path() != a.object_path) return;
      std::size_t seen = 0;
      for (auto& c : o.components())
        if (c->type() && c->type()->name == a.component && seen++ == a.component_index) {
          const engine::FieldInfo* f = c->type()->find_field(a.field);
          found = engine::encode_value(f->type, f->of(c->type()->self(*c)));
        }
    });
    return found;
  }

  fs::path content_;
};

TEST_F(SceneEditTest, AFieldIsWrittenWhereItsObjectIsWrittenAndLoadsWithTheNewValue) {
  struct Case {
    runner::FieldAddress address;
    json value;
    const char* file;         // relative to the content folder
    const char* written_key;  // the key the value is written under
  };
  const std::vector<Case> cases = {
      {{"Main Camera", "Camera", 0, "fieldOfView"}, 75.5, "scenes/Main.json", "fieldOfView"},
      {{"Panel/Label", "Text", 0, "text"}, "Hello", "scenes/Main.json", "text"},
      {{"Panel/Label", "Text", 0, "color"},
       json::array({1, 0.5, 0, 1}),
       "scenes/Main.json",
       "color"},
      // Written at the root of a fragment under "parent": found at its place in the scene.
      {{"Panel/Sign", "Text", 0, "text"}, "Closed", "scenes/Main/more.json", "text"},
      // A template instance's root and its part: the instance's "set".
      {{"Lamp", "Light", 0, "intensity"}, 2.25, "scenes/Main.json", "Light.intensity"},
      // A part the instance names: under the template's name.
      {{"Lamp/Globe", "MeshRenderer", 0, "size"},
       json::array({0.5, 0.5, 0.5}),
       "scenes/Main.json",
       "Bulb/MeshRenderer.size"},
      // A part named after its instance ("{name} Cap"): under the name the template writes,
      // or under the built name where the instance already sets the field so.
      {{"Lamp/Lamp Cap", "Text", 0, "text"}, "brass", "scenes/Main.json", "{name} Cap/Text.text"},
      {{"Lamp/Lamp Tag", "Text", 0, "text"}, "desk lamp", "scenes/Main.json", "Lamp Tag/Text.text"},
      // A component the instance adds to its root: written in the instance's own components.
      {{"Back", "Text", 0, "text"}, "Shut", "scenes/Main.json", "text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.object_path + " " + c.address.component + "." + c.address.field);
    const runner::WriteResult r = runner::write_field(scene(), c.address, c.value);
    ASSERT_TRUE(r.ok()) << r.problems.front();
    EXPECT_EQ(r.file, content_ / c.file);
    const std::string text = cafe_test::file_text(r.file);
    EXPECT_EQ(engine::canonical_scene_text(json::parse(text)), text)
        << "not in the canonical layout";
    EXPECT_NE(text.find(json(c.written_key).dump()), std::string::npos) << text;
    EXPECT_EQ(built_value(c.address), c.value);
    const runner::FieldLookup again = runner::find_field_source(scene(), c.address);
    ASSERT_TRUE(again.source && again.source->written);
    EXPECT_EQ(*again.source->written, c.value);
  }
  // The instance's own override was replaced, not added beside.
  const json main = json::parse(cafe_test::file_text(scene()));
  EXPECT_EQ(main["objects"][3]["set"].size(), 4u) << main["objects"][3].dump();
}

TEST_F(SceneEditTest, AFieldThatCannotBeWrittenLeavesEveryFileAsItWas) {
  struct Case {
    runner::FieldAddress address;
    json value;
    const char* problem;  // a part of what the refusal says
  };
  const std::vector<Case> cases = {
      {{"Nowhere", "Text", 0, "text"}, "x", "not written in the scene files"},
      {{"List/Row", "Text", 0, "text"}, "x", "several objects"},
      {{"Panel/Label", "Camera", 0, "fieldOfView"}, 50, "has no Camera"},
      {{"Lamp/Switch/Knob", "Text", 0, "text"}, "off", "edit that template's file"},
      // Values the scene would refuse: the file is put back.
      {{"Main Camera", "Camera", 0, "fieldOfView"}, "wide", "Camera.fieldOfView"},
      {{"Panel/Label", "Text", 0, "fontSize"}, 1e12, "Text.fontSize"},
      {{"Lamp/Globe", "MeshRenderer", 0, "material"}, "Steel", "unknown material 'Steel'"},
  };
  const std::string main_before = cafe_test::file_text(scene()),
                    more_before = cafe_test::file_text(content_ / "scenes/Main/more.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.object_path + " " + c.address.component + "." + c.address.field);
    const runner::WriteResult r = runner::write_field(scene(), c.address, c.value);
    ASSERT_FALSE(r.ok());
    const bool said = std::any_of(r.problems.begin(), r.problems.end(), [&](const std::string& p) {
      return p.find(c.problem) != std::string::npos;
    });
    EXPECT_TRUE(said) << r.problems.front();
    EXPECT_EQ(cafe_test::file_text(scene()), main_before);
    EXPECT_EQ(cafe_test::file_text(content_ / "scenes/Main/more.json"), more_before);
  }
}

TEST_F(SceneEditTest, TheFilesOfASceneAreItsIncludesAndEveryTemplateItPlaces) {
  auto files = runner::scene_files_of(scene());
  for (auto& f : files) f = f.lexically_normal();
  std::sort(files.begin(), files.end());
  std::vector<fs::path> expected = {
      scene(), content_ / "scenes/Main/more.json", content_ / "templates/Hatch.json",
      content_ / "templates/Lamp.json", content_ / "templates/Switch.json"};
  for (auto& f : expected) f = f.lexically_normal();
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);

  // A scene file that does not parse still concerns itself: mending it is an edit of the scene.
  write("scenes/Main.json", "{\"objects\": [");
  EXPECT_EQ(runner::scene_files_of(scene()), std::vector<fs::path>{scene()});
}

}  // namespace

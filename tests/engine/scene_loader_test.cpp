// Scene files: what a good file builds, and how every kind of broken file is reported (file,
// object and field named) and refused.
#include "platform/engine/data/scene_loader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/data/codec.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// The component the scene files fill in these tests. It has fields of many kinds, two operations
// that note their calls in `heard`, and a record of what `count` held when the component was
// created.
class LoaderProbe : public engine::Component {
 public:
  static constexpr const char* kTypeName = "LoaderProbe";
  int count = 0;
  float speed = 0.0f;
  bool on = false;
  std::string label;
  engine::Color tint;
  glm::vec3 offset{0.0f};
  engine::ObjectRef target;
  // The file names an object, and the loader has to find a Text on it. Naming an object without
  // one is a problem of its own: "'A' has no Text".
  engine::Handle<engine::Text> caption;
  std::shared_ptr<engine::Material> mat;
  std::shared_ptr<engine::Sprite> icon;
  std::vector<engine::ObjectRef> items;
  engine::BoundCalls onUse;
  std::vector<std::string> heard;
  int count_at_create = -1;  // what the field held when the engine created the component

  // Fields must be filled before this runs. With count 7 in the file, 7 here means the right
  // order, 0 means the component was created first, and -1 that it was not created at all.
  void on_create() override { count_at_create = count; }
  void Ping() { heard.push_back("Ping"); }
  void TakeInt(int v) { heard.push_back("TakeInt " + std::to_string(v)); }
  static void describe(engine::TypeBuilder<LoaderProbe>& t) {
    // The names given here are the keys a scene file uses under "fields". `heard` and
    // `count_at_create` are left out, so a file can't set them.
    t.field("count", &LoaderProbe::count)
        .field("speed", &LoaderProbe::speed)
        .field("on", &LoaderProbe::on)
        .field("label", &LoaderProbe::label)
        .field("tint", &LoaderProbe::tint)
        .field("offset", &LoaderProbe::offset)
        .field("target", &LoaderProbe::target)
        .field("caption", &LoaderProbe::caption)
        .field("mat", &LoaderProbe::mat)
        .field("icon", &LoaderProbe::icon)
        .field("items", &LoaderProbe::items)
        .field("onUse", &LoaderProbe::onUse);
    // These are the names a binding gives as "op". Ping takes nothing and TakeInt an int, which
    // lets the broken cases try both an unwanted argument and one of the wrong kind.
    t.op("Ping", &LoaderProbe::Ping).op("TakeInt", &LoaderProbe::TakeInt);
  }
};

class SceneLoaderTest : public cafe_test::EngineTest {
 protected:
  // The constructor runs for every test while the registry is one shared instance, so the same
  // type may be added many times in one process. Without it "LoaderProbe" would be an unknown
  // component type.
  SceneLoaderTest() { engine::Registry::instance().add<LoaderProbe>(); }

  // Runs the loader between begin_build and one of the two ways to close it: end_build for a clean
  // document, abort_build when there are problems. The document is passed in memory. `file` need
  // not exist; it starts each problem line and is the place from which includes and templates are
  // looked up.
  std::vector<std::string> build(const json& doc, const std::string& file = "broken.json") {
    engine().begin_build();
    auto problems = engine::build_scene_document(engine(), doc, file);
    if (problems.empty())
      engine().end_build();
    else
      engine().abort_build();
    return problems;
  }
  // Gives the first object whose path, the names from the root joined by '/', matches exactly, or
  // null when there is none. The walk itself goes on after a hit, hence the test of `found`.
  engine::SceneObject* named(const std::string& path) {
    engine::SceneObject* found = nullptr;
    engine().for_each_object([&](engine::SceneObject& o) {
      if (!found && o.path() == path) found = &o;
    });
    return found;
  }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
  }
};

// An object carrying one LoaderProbe with these fields, plus helpers the references can name.
json probe_scene(json fields, json extra_objects = json::array()) {
  // "A" carries the probe under test and "Label" has a Text, so there is something valid to refer
  // to. Extra objects are added behind them, which leaves these two in place for every case.
  json objects = json::array({
      {{"id", "A"}, {"name", "A"}, {"components", {{{"type", "LoaderProbe"}, {"fields", fields}}}}},
      {{"id", "Label"}, {"name", "Label"}, {"components", {{{"type", "Text"}}}}},
  });
  for (auto& o : extra_objects) objects.push_back(o);
  return {{"name", "T"}, {"objects", objects}};
}

struct BrokenCase {
  const char* name;
  json doc;
  const char* expected;  // the problem line must contain this
};

// GoogleTest finds this function by the argument's type and uses it to print a parameter, so a
// failing case shows its name instead of the raw contents of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.name;
}

class BrokenSceneTest : public SceneLoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSceneTest, ReportsTheProblemWithFileObjectAndField) {
  auto problems = build(GetParam().doc);
  ASSERT_FALSE(problems.empty()) << "the broken scene was accepted";
  EXPECT_THAT(joined(problems), HasSubstr(GetParam().expected));
  // The prefix is checked on every problem and not just on the expected one. It is the default
  // `file` of build().
  for (auto& p : problems) EXPECT_THAT(p, ::testing::StartsWith("broken.json: "));
  // Holds because build() calls abort_build when there are problems; objects made before the fault
  // was found have to go too.
  EXPECT_EQ(engine().live_objects(), 0u) << "a refused scene leaves objects behind";
}

// An object with a name but no id. Two of them under one name leave a reference by that name with
// two answers, which has to be reported rather than settled by picking one.
json twin(const char* name) {
  return {{"name", name}};
}

// Each row breaks one thing, and its name becomes part of the test's name, so it must be letters
// and digits without spaces. List positions in the messages count from 0: in WrongElementType
// "Label" at [0] is a good reference and the 3 at [1] is the fault.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenSceneTest,
    ::testing::Values(
        BrokenCase{
            "UnknownType",
            {{"objects", {{{"id", "A"}, {"name", "A"}, {"components", {{{"type", "Nope"}}}}}}}},
            "broken.json: object 'A': unknown component type 'Nope'"},
        BrokenCase{"UnknownField", probe_scene({{"nope", 1}}),
                   "object 'A' LoaderProbe: unknown field 'nope'"},
        BrokenCase{"WrongValueType", probe_scene({{"count", "many"}}),
                   "object 'A' LoaderProbe.count: expected an integer, got \"many\""},
        BrokenCase{"WrongElementType", probe_scene({{"items", {"Label", 3}}}),
                   "object 'A' LoaderProbe.items[1]: expected an object reference"},
        BrokenCase{"DanglingReference", probe_scene({{"target", "Ghost"}}),
                   "object 'A' LoaderProbe.target: dangling reference 'Ghost'"},
        BrokenCase{"ComponentMissingOnTarget", probe_scene({{"caption", "A"}}),
                   "object 'A' LoaderProbe.caption: 'A' has no Text"},
        BrokenCase{
            "UnknownOpInBinding",
            probe_scene({{"onUse",
                          {{{"target", "A"}, {"component", "LoaderProbe"}, {"op", "Nope"}}}}}),
            "object 'A' LoaderProbe.onUse[0]: unknown operation LoaderProbe.Nope"},
        BrokenCase{"OpWithWrongArgumentKind",
                   probe_scene({{"onUse",
                                 {{{"target", "A"},
                                   {"component", "LoaderProbe"},
                                   {"op", "TakeInt"},
                                   {"arg", "three"}}}}}),
                   "object 'A' LoaderProbe.onUse[0]: LoaderProbe.TakeInt takes int, not a string"},
        BrokenCase{
            "ArgumentToAnOpThatTakesNone",
            probe_scene(
                {{"onUse",
                  {{{"target", "A"}, {"component", "LoaderProbe"}, {"op", "Ping"}, {"arg", 1}}}}}),
            "object 'A' LoaderProbe.onUse[0]: LoaderProbe.Ping takes no argument"},
        BrokenCase{"AmbiguousNameReference",
                   probe_scene({{"target", "Twin"}}, {twin("Twin"), twin("Twin")}),
                   "object 'A' LoaderProbe.target: the reference 'Twin' is ambiguous"},
        BrokenCase{
            "DuplicateId",
            {{"objects", {{{"id", "A"}, {"name", "First"}}, {{"id", "A"}, {"name", "Second"}}}}},
            "object 'A': the id 'A' is used twice"},
        BrokenCase{"DanglingFlatParent",
                   {{"objects", {{{"name", "Orphan"}, {"parent", "Nobody"}}}}},
                   "object 'Orphan': dangling parent 'Nobody'"},
        BrokenCase{"BadInclude",
                   {{"include", {"missing_fragment.json"}}, {"objects", json::array()}},
                   "broken.json: include: missing_fragment.json: cannot be read"},
        BrokenCase{"UnknownMaterial", probe_scene({{"mat", "NoSuchMat"}}),
                   "object 'A' LoaderProbe.mat: unknown material 'NoSuchMat'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneLoaderTest, ReportsEveryProblemNotJustTheFirst) {
  // Three unrelated faults: a wrong value, a dangling reference and an unknown field. The exact
  // count shows both that the loader carries on after a fault and that it reports none of them
  // twice.
  auto problems = build(probe_scene({{"count", "x"}, {"target", "Ghost"}, {"nope", 1}}));
  EXPECT_EQ(problems.size(), 3u) << joined(problems);
}

TEST_F(SceneLoaderTest, GoodSceneBuildsObjectsFieldsChildrenParentsMaterialsAndBindings) {
  // Root's probe refers to Panel, which comes later in the list, and to Caption, which is one of
  // Root's own children and has a name but no id. References can therefore be settled only once
  // all objects exist, and a name has to serve where no id is given.
  json doc = {
      {"name", "Good"},
      {"materials",
       {{{"id", "Red_Mat"}, {"color", {1, 0, 0, 1}}, {"floats", {{"_Rotation", 45}}}}}},
      {"sprites", {{{"id", "KeyRed"}, {"color", "#ff000080"}}}},
      {"skybox", "Red_Mat"},
      {"objects",
       {{{"id", "Root"},
         {"name", "Root"},
         {"tag", "Player"},
         {"layer", 3},
         {"position", {1, 2, 3}},
         {"euler", {0, 90, 0}},
         {"components",
          {{{"type", "LoaderProbe"},
            {"fields",
             {{"count", 7},
              {"speed", 2.5},
              {"on", true},
              {"label", "hello"},
              {"tint", "#00ff00ff"},
              {"offset", {0, 1, 0}},
              {"target", "Panel"},
              {"caption", "Caption"},
              {"mat", "Red_Mat"},
              {"icon", "KeyRed"},
              {"items", {"Panel", "Caption"}},
              {"onUse",
               {{{"target", "Root"}, {"component", "LoaderProbe"}, {"op", "TakeInt"}, {"arg", 4}},
                {{"target", "Panel"}, {"op", "set_active"}, {"arg", true}}}}}}}}},
         {"children",
          {{{"name", "Caption"},
            {"components", {{{"type", "Text"}, {"fields", {{"text", "Hi"}}}}}}}}}},
        {{"id", "Panel"},
         {"name", "Panel"},
         {"active", false},
         {"parent", "Root"},
         {"position", {0, 0, 1}}}}}};
  auto problems = build(doc, "good.json");
  ASSERT_TRUE(problems.empty()) << joined(problems);

  engine::SceneObject* root = named("Root");
  engine::SceneObject* caption = named("Root/Caption");
  engine::SceneObject* panel = named("Root/Panel");
  ASSERT_TRUE(root && caption && panel);
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_EQ(root->layer(), 3);
  EXPECT_NEAR(root->transform().euler_angles().y, 90.0f, 1e-3);
  // The flat parent keeps the child's local values: it sits 1 ahead of its rotated parent.
  glm::vec3 p = panel->transform().position();
  // Turning 90 degrees about y takes the local (0, 0, 1) to (1, 0, 0). Added to the root's (1, 2,
  // 3) this gives x = 2 and z = 3.
  EXPECT_NEAR(p.x, 2.0f, 1e-4);
  EXPECT_NEAR(p.z, 3.0f, 1e-4);
  EXPECT_FALSE(panel->active_self());

  auto* probe = root->get_component<LoaderProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 7);
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_TRUE(probe->on);
  EXPECT_EQ(probe->label, "hello");
  EXPECT_EQ(probe->tint, (engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(probe->offset, glm::vec3(0, 1, 0));
  EXPECT_EQ(probe->target.get(), panel);
  EXPECT_EQ(probe->caption.get(), caption->get_component<engine::Text>());
  EXPECT_EQ(caption->get_component<engine::Text>()->text, "Hi");
  ASSERT_TRUE(probe->mat);
  // The file writes 45 as an integer; it has to arrive as a float all the same.
  EXPECT_EQ(probe->mat->GetFloat("_Rotation"), 45.0f);
  // The same pointer, not an equal copy: the skybox and the field name one material and must share
  // it.
  EXPECT_EQ(engine::skybox_material(), probe->mat);
  ASSERT_TRUE(probe->icon);
  // The last two digits of "#ff000080" are the alpha: hex 80 is 128, out of 255.
  EXPECT_NEAR(probe->icon->color.a, 128 / 255.0f, 1e-6);
  ASSERT_EQ(probe->items.size(), 2u);
  EXPECT_EQ(probe->items[1].get(), caption);

  // The first call goes to the probe and is noted in `heard`. The second names no component, so
  // set_active works on the object itself and wakes Panel, which the file had set inactive.
  for (auto& call : probe->onUse) call.invoke();
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"TakeInt 4"}));
  EXPECT_TRUE(panel->active_in_hierarchy());
}

TEST_F(SceneLoaderTest, FragmentsShareIdsWithTheirScene) {
  fs::path dir = fs::temp_directory_path() / ("scene-loader-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Part");
  std::ofstream(dir / "Part" / "extra.json")
      << json{{"objects", {{{"id", "Far"}, {"name", "Far"}}}}}.dump();
  // The include is relative to the folder of the file name passed to build(). That scene file is
  // not on disk; just the fragment is.
  json doc = {{"include", {"Part/extra.json"}},
              {"objects",
               {{{"name", "Near"},
                 {"components", {{{"type", "LoaderProbe"}, {"fields", {{"target", "Far"}}}}}}}}}};
  auto problems = build(doc, (dir / "scene.json").string());
  // Removed before the assertions, since a failed ASSERT leaves the test at once and would leave
  // the folder behind. The fragment has been read by then.
  fs::remove_all(dir);
  ASSERT_TRUE(problems.empty()) << joined(problems);
  // The scene's object refers to an id that only the fragment defines, so both must share one set
  // of ids.
  EXPECT_EQ(named("Near")->get_component<LoaderProbe>()->target.get(), named("Far"));
}

TEST_F(SceneLoaderTest, LibraryRefusesABrokenSceneAndLoadsNothingOfIt) {
  fs::path dir = fs::temp_directory_path() / ("scene-library-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "build.json") << R"({"scenes": ["Bad"]})";
  std::ofstream(dir / "scenes" / "Bad.json") << probe_scene({{"count", "x"}}).dump();
  engine::SceneLibrary library(dir);
  // The check by itself comes first, so the single expected problem is known before the same file
  // goes through a real load below.
  auto problems = engine::SceneLibrary::validate_file(library.file_of("Bad"));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0],
              HasSubstr("Bad.json: object 'A' LoaderProbe.count: expected an integer"));

  engine::EngineConfig config;
  config.build_scenes = library.build_list();
  // The engine calls this for the scene it is asked to load. The library is held by reference and
  // must outlive the engine, as it does here by being declared first.
  config.builder = [&library](engine::Engine& e, const std::string& s) { library.build(e, s); };
  engine::Engine own(std::move(config));
  own.load_now("Bad");
  // A refused load surfaces as a log line and an empty engine, not as an exception out of
  // load_now.
  EXPECT_EQ(own.live_objects(), 0u);
  EXPECT_TRUE(std::any_of(log_lines().begin(), log_lines().end(), [](const std::string& l) {
    return l.find("Scene 'Bad' couldn't be loaded") != std::string::npos;
  }));
  fs::remove_all(dir);
}

TEST_F(SceneLoaderTest, AGoodSceneAfterARefusedOneIsBuiltBeforeItsComponentsAreCreated) {
  fs::path dir = fs::temp_directory_path() / ("scene-bracket-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "build.json") << R"({"scenes": ["Good", "Bad"]})";
  std::ofstream(dir / "scenes" / "Bad.json") << probe_scene({{"count", "x"}}).dump();
  std::ofstream(dir / "scenes" / "Good.json") << probe_scene({{"count", 7}}).dump();
  engine::SceneLibrary library(dir);
  engine::EngineConfig config;
  config.build_scenes = library.build_list();
  config.builder = [&library](engine::Engine& e, const std::string& s) { library.build(e, s); };
  engine::Engine own(std::move(config));
  // The order tries two refusals in a row, a good scene after a refusal, a refusal after a good
  // scene, and a recovery from that. A refused build that left its bracket open or closed once too
  // often would show in the scene after it.
  for (const char* scene : {"Bad", "Bad", "Good", "Bad", "Good"}) {
    SCOPED_TRACE(scene);
    own.load_now(scene);
    own.step_frame(1.0 / 60.0);
    if (std::string(scene) == "Bad") {
      // On the fourth load this also shows that the good scene loaded before it is gone.
      EXPECT_EQ(own.live_objects(), 0u);
      continue;
    }
    engine::SceneObject* a = nullptr;
    own.for_each_object([&](engine::SceneObject& o) {
      if (o.name() == "A") a = &o;
    });
    ASSERT_NE(a, nullptr);
    // Were the component created as soon as it was added, it would have noted the default 0
    // instead of the file's 7.
    EXPECT_EQ(a->get_component<LoaderProbe>()->count_at_create, 7)
        << "the component was created before its fields were set";
  }
  fs::remove_all(dir);
}

// Scene templates: a folder with a scenes/ and a templates/ folder, written fresh per test.
class SceneTemplateTest : public SceneLoaderTest {
 protected:
  SceneTemplateTest() {
    dir_ = fs::temp_directory_path() / ("scene-templates-" + std::to_string(::getpid()));
    // Clears what an earlier run under the same process id may have left, so a test sees just the
    // templates it wrote.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "templates");
    // The two folders have to stand side by side: templates are found from the path of the scene
    // file, which these tests place under scenes/.
    fs::create_directories(dir_ / "scenes");
    // A lamp whose probe points at its own bulb, whose bulb points back at the lamp by the
    // root's own id, and at the scene's Label.
    write_template("Lamp",
                   {{"id", "Lamp"},
                    {"name", "Lamp"},
                    {"position", {0, 1, 0}},
                    {"components",
                     {{{"type", "LoaderProbe"}, {"fields", {{"count", 1}, {"target", "Bulb"}}}}}},
                    {"children",
                     {{{"name", "Bulb"},
                       {"components",
                        {{{"type", "LoaderProbe"},
                          {"fields", {{"target", "Lamp"}, {"items", {"Label"}}}}}}}}}}});
    // A desk holding a lamp: templates inside templates.
    write_template("Desk",
                   {{"name", "Desk"},
                    {"children",
                     {{{"template", "Lamp"}, {"id", "Light"}},
                      {{"name", "Top"},
                       {"components",
                        {{{"type", "LoaderProbe"}, {"fields", {{"target", "Light/Bulb"}}}}}}}}}});
  }
  ~SceneTemplateTest() override { fs::remove_all(dir_); }
  // Puts the root under "object" and adds "params" only when some are given. The default nullptr
  // makes a null JSON value, which here stands for a template without parameters.
  void write_template(const std::string& name, const json& root, const json& params = nullptr) {
    json doc = {{"object", root}};
    if (!params.is_null()) doc["params"] = params;
    std::ofstream(dir_ / "templates" / (name + ".json")) << doc.dump();
  }
  // A shelf whose board, probe and place follow its parameters, and a unit holding a shelf one
  // wider than itself: parameters passed down to a template inside a template.
  void write_shelves() {
    // Shows the forms a parameter can take in a value: "$finish" or "$corner" stands for the whole
    // value with its kind kept, "$corner[1]" for one element, "$(...)" for arithmetic. A name uses
    // "{finish}" inside its text. The defaults at the end also fix the kind, and for a list the
    // length, that an instance may pass.
    write_template("Shelf",
                   {{"name", "Shelf"},
                    {"children",
                     {{{"name", "{finish} Board"},
                       {"position", {"$(width / 2)", "$height", 0}},
                       {"components",
                        {{{"type", "LoaderProbe"},
                          {"fields",
                           {{"count", "$(width * 2 - 1)"},
                            {"label", "$finish"},
                            {"offset", "$corner"},
                            {"speed", "$corner[1]"}}}}}},
                       {"tag", "$$cash"}}}}},
                   {{"width", 1}, {"height", 0.5}, {"finish", "oak"}, {"corner", {1, 2, 3}}});
    // The inner shelf gets width + 1, worked out from the unit's own width before the shelf sees
    // it: a unit of 2 holds a shelf of 3. Height and corner aren't passed on, so the shelf's
    // defaults apply to them.
    write_template("Unit",
                   {{"name", "Unit"},
                    {"children",
                     {{{"template", "Shelf"},
                       {"id", "Top"},
                       {"params", {{"width", "$(width + 1)"}, {"finish", "$finish"}}}}}}},
                   {{"width", 2}, {"finish", "pine"}});
  }
  std::vector<std::string> build_objects(const json& objects) {
    // Each lamp's bulb refers to the scene's Label. Without this object any scene with a lamp
    // would have a dangling reference besides what the test is after.
    json all =
        json::array({{{"id", "Label"}, {"name", "Label"}, {"components", {{{"type", "Text"}}}}}});
    for (auto& o : objects) all.push_back(o);
    // T.json is just a name here and need not exist. Its place under scenes/ leads the loader to
    // the templates beside it.
    return build({{"objects", all}}, (dir_ / "scenes" / "T.json").string());
  }
  // Null both when there is no such object and when it has no probe, so a mistaken path can be
  // caught by an assertion before it is used.
  LoaderProbe* probe(const std::string& path) {
    engine::SceneObject* o = named(path);
    return o ? o->get_component<LoaderProbe>() : nullptr;
  }
  fs::path dir_;
};

TEST_F(SceneTemplateTest, EachInstanceIsACopyWithItsOwnPartsOverridesAndOrigin) {
  // L1 gives no name and keeps the template's "Lamp", while L2 is renamed "Other". The paths below
  // are made of names, while the references in the scene go by ids.
  auto problems = build_objects(json::array(
      {{{"template", "Lamp"},
        {"id", "L1"},
        {"position", {3, 0, 0}},
        {"set", {{"LoaderProbe.count", 5}, {"Bulb/LoaderProbe.label", "hot"}}}},
       {{"template", "Lamp"}, {"id", "L2"}, {"name", "Other"}},
       // A scene object points into an instance by "<instance>/<part>".
       {{"name", "User"},
        {"components", {{{"type", "LoaderProbe"}, {"fields", {{"target", "L2/Bulb"}}}}}}}}));
  ASSERT_TRUE(problems.empty()) << joined(problems);
  LoaderProbe* first = probe("Lamp");
  LoaderProbe* second = probe("Other");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->count, 5);
  EXPECT_EQ(second->count, 1) << "an override belongs to its instance only";
  EXPECT_EQ(probe("Lamp/Bulb")->label, "hot");
  EXPECT_EQ(probe("Other/Bulb")->label, "");
  // The instance's position replaces the template's (0, 1, 0) and is not added to it.
  EXPECT_EQ(named("Lamp")->transform().local_position(), glm::vec3(3, 0, 0));
  EXPECT_EQ(named("Other")->transform().local_position(), glm::vec3(0, 1, 0))
      << "the template's own place";
  // References inside the template mean the instance's own parts.
  EXPECT_EQ(first->target.get(), named("Lamp/Bulb"));
  EXPECT_EQ(second->target.get(), named("Other/Bulb"));
  // The bulb refers to "Lamp", the root's id inside the template. It has to reach this instance's
  // root although that root is named "Other" and has the id L2 in the scene.
  EXPECT_EQ(probe("Other/Bulb")->target.get(), named("Other"));
  ASSERT_EQ(probe("Other/Bulb")->items.size(), 1u);
  EXPECT_EQ(probe("Other/Bulb")->items[0].get(), named("Label"))
      << "scene ids are reached from a template";
  EXPECT_EQ(probe("User")->target.get(), named("Other/Bulb"));
  // A part made by a template remembers the instance it came from, which is what the problem
  // messages quote. An object written straight into the scene has an empty origin.
  EXPECT_EQ(named("Other/Bulb")->origin(), "instance 'L2' of template 'Lamp'");
  EXPECT_EQ(named("User")->origin(), "");
}

TEST_F(SceneTemplateTest, TemplatesNestAndTheirReferencesStayInsideTheirInstance) {
  auto problems =
      build_objects(json::array({{{"template", "Desk"}, {"id", "D1"}, {"name", "D1"}},
                                 {{"template", "Desk"}, {"id", "D2"}, {"name", "D2"}}}));
  ASSERT_TRUE(problems.empty()) << joined(problems);
  ASSERT_NE(probe("D2/Top"), nullptr);
  // The reference in the template reads "Light/Bulb", by the inner instance's id, while the built
  // path reads "Lamp/Bulb", as the inner lamp has an id but no name of its own.
  EXPECT_EQ(probe("D2/Top")->target.get(), named("D2/Lamp/Bulb"));
  EXPECT_EQ(probe("D1/Lamp")->target.get(), named("D1/Lamp/Bulb"));
  // The instance is given by ids from the outside in, "D2/Light", so two desks' lamps can be told
  // apart in a message.
  EXPECT_EQ(named("D2/Lamp/Bulb")->origin(), "instance 'D2/Light' of template 'Lamp'");
  EXPECT_EQ(named("D2/Top")->origin(), "instance 'D2' of template 'Desk'");
}

// Parts the game finds by names that follow no rule ("HealthQuestion" in the pop-up
// "DoYouReallyWannaWatchAd") are named by the instance; "set" and references use the new name,
// "set" also the template's.
TEST_F(SceneTemplateTest, AnInstanceNamesItsPartsAndTheirIdsFollow) {
  // Named "Health", an instance turns "{name}Text" into "HealthText" and "{name}Yes" into
  // "HealthYes". The second part is itself an instance, so renaming it has to leave its bulb and
  // their references to each other intact.
  write_template("Ask", {{"name", "Ask"},
                         {"children",
                          {{{"name", "{name}Text"},
                            {"components", {{{"type", "Text"}, {"fields", {{"text", "?"}}}}}}},
                           {{"template", "Lamp"}, {"name", "{name}Yes"}}}}});
  // The keys of "names" use both spellings on purpose: "{name}Text" as the template writes it,
  // "HealthYes" as it reads once filled in. "set" then reaches one part by its new name and the
  // other by the template's spelling.
  auto problems = build_objects(json::array(
      {{{"template", "Ask"},
        {"name", "Health"},
        {"names", {{"{name}Text", "HealthQuestion"}, {"HealthYes", "HealthWatch"}}},
        {"set", {{"HealthQuestion/Text.text", "Watch?"}, {"{name}Yes/LoaderProbe.count", 3}}}},
       {{"template", "Ask"}, {"name", "Plain"}},
       {{"name", "User"},
        {"components",
         {{{"type", "LoaderProbe"}, {"fields", {{"target", "Health/HealthQuestion"}}}}}}}}));
  ASSERT_TRUE(problems.empty()) << joined(problems);
  ASSERT_NE(named("Health/HealthQuestion"), nullptr);
  EXPECT_EQ(named("Health/HealthQuestion")->get_component<engine::Text>()->text, "Watch?");
  EXPECT_EQ(probe("User")->target.get(), named("Health/HealthQuestion"));
  ASSERT_NE(probe("Health/HealthWatch"), nullptr) << "an inner instance is renamed as a whole";
  EXPECT_EQ(probe("Health/HealthWatch")->count, 3);
  EXPECT_EQ(probe("Health/HealthWatch")->target.get(), named("Health/HealthWatch/Bulb"));
  EXPECT_NE(named("Plain/PlainText"), nullptr) << "the other instance keeps the template's names";
  // Each row is a "names" value that must be refused: it can rename direct parts of the template,
  // but not the root, nor a part inside an inner template.
  const struct {
    const char* name;
    json names;
    std::string expected;
  } cases[] = {
      {"a part the template lacks", {{"Nope", "X"}}, "names 'Nope': the template has no part"},
      {"a part of a template inside", {{"{name}Yes/Bulb", "X"}}, "of its own"},
      {"the root", {{"", "X"}}, "names '': the template has no part"},
      {"a name with a slash", {{"{name}Text", "A/B"}}, "a part's name is a text without '/'"},
      {"not a map", json::array({"x"}), "\"names\" must map part paths to names"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto wrong =
        build_objects(json::array({{{"template", "Ask"}, {"name", "W"}, {"names", c.names}}}));
    EXPECT_THAT(joined(wrong), HasSubstr(c.expected));
  }
}

// An instance sets the parts of a template inside its template too (a pop-up's close button):
// the value goes on to the inner instance, whose template checks it.
TEST_F(SceneTemplateTest, AnInstanceSetsThePartsOfTheTemplatesInsideIt) {
  // The keys use the built name "Lamp", though the desk gives the inner lamp the id "Light". One
  // value is for the lamp's root and the other, a level deeper, for its bulb.
  auto problems = build_objects(json::array(
      {{{"template", "Desk"},
        {"name", "D1"},
        {"set", {{"Lamp/LoaderProbe.count", 9}, {"Lamp/Bulb/LoaderProbe.label", "deep"}}}},
       {{"template", "Desk"}, {"name", "D2"}}}));
  ASSERT_TRUE(problems.empty()) << joined(problems);
  EXPECT_EQ(probe("D1/Lamp")->count, 9);
  EXPECT_EQ(probe("D1/Lamp/Bulb")->label, "deep");
  EXPECT_EQ(probe("D2/Lamp")->count, 1) << "the other desk's lamp keeps the template's";
  EXPECT_EQ(probe("D1/Lamp/Bulb")->target.get(), named("D1/Lamp")) << "references as before";
  // The outer part of the key is taken off on the way in: the message speaks of 'Shade/...' and of
  // the instance 'D3/Light', where the missing part would have to be.
  auto wrong = build_objects(json::array(
      {{{"template", "Desk"}, {"name", "D3"}, {"set", {{"Lamp/Shade/LoaderProbe.count", 2}}}}}));
  EXPECT_THAT(joined(wrong), HasSubstr("instance 'D3/Light' of template 'Lamp' set "
                                       "'Shade/LoaderProbe.count': the template has no part"));
}

// A button's label is found by name ("PlayButton Label"), so a template's part names may follow
// the instance's name; "set" reaches such a part by either name, and an instance placed on a
// layer puts the parts without a layer of their own there too.
TEST_F(SceneTemplateTest, PartNamesFollowTheInstanceAndPartsTakeItsLayer) {
  // Three ways for a part to meet the instance: a name made from it, a name that holds it twice
  // next to a layer of its own, and an inner instance named after it.
  write_template("Key", {{"name", "Key"},
                         {"layer", 2},
                         {"components", {{{"type", "LoaderProbe"}, {"fields", {{"count", 1}}}}}},
                         {"children",
                          {{{"name", "{name} Label"},
                            {"components", {{{"type", "Text"}, {"fields", {{"text", "?"}}}}}}},
                           {{"name", "Cap {name}{name}"}, {"layer", 7}},
                           {{"template", "Lamp"}, {"name", "{name} Lamp"}}}}});
  // "Ok" sets its label by the template's spelling, K2 by the built name "No Label", and K3 sets
  // nothing and has no name, so it keeps the template's name "Key".
  auto problems = build_objects(json::array(
      {{{"template", "Key"},
        {"name", "Ok"},
        {"layer", 5},
        {"set", {{"{name} Label/Text.text", "OK"}}}},
       {{"template", "Key"}, {"id", "K2"}, {"name", "No"}, {"set", {{"No Label/Text.text", "NO"}}}},
       {{"template", "Key"}, {"id", "K3"}},
       {{"name", "User"},
        {"components", {{{"type", "LoaderProbe"}, {"fields", {{"target", "K2/No Label"}}}}}}}}));
  ASSERT_TRUE(problems.empty()) << joined(problems);
  ASSERT_TRUE(named("Ok/Ok Label") && named("No/No Label") && named("Key/Key Label"));
  EXPECT_EQ(named("Ok/Ok Label")->get_component<engine::Text>()->text, "OK");
  EXPECT_EQ(named("No/No Label")->get_component<engine::Text>()->text, "NO");
  EXPECT_EQ(named("Key/Key Label")->get_component<engine::Text>()->text, "?");
  EXPECT_EQ(probe("User")->target.get(), named("No/No Label")) << "ids follow the built names";
  EXPECT_NE(named("Ok/Cap OkOk"), nullptr) << "every {name} is replaced";
  // An instance's layer reaches down, through templates inside it; a part's own layer stays.
  EXPECT_EQ(named("Ok")->layer(), 5);
  EXPECT_EQ(named("Ok/Ok Label")->layer(), 5);
  EXPECT_EQ(named("Ok/Cap OkOk")->layer(), 7);
  ASSERT_NE(named("Ok/Ok Lamp/Bulb"), nullptr);
  // The bulb is two templates down and writes no layer. The 5 given to "Ok" passes through the
  // inner lamp to reach it.
  EXPECT_EQ(named("Ok/Ok Lamp/Bulb")->layer(), 5);
  // Without a layer of its own the instance keeps the template's: on the root only.
  EXPECT_EQ(named("Key")->layer(), 2);
  EXPECT_EQ(named("Key/Key Label")->layer(), 0);
  // "No Label" would be right for an instance called "No". This one is called "Ok", so its part is
  // "Ok Label" or "{name} Label", and the key fits neither.
  auto wrong = build_objects(
      json::array({{{"template", "Key"}, {"name", "Ok"}, {"set", {{"No Label/Text.text", "x"}}}}}));
  EXPECT_THAT(joined(wrong), HasSubstr("the template has no part 'No Label'"));
  // Both keys mean one field, so one value would silently win. The JSON object keeps its keys
  // sorted, 'O' before '{', so the "{name}" spelling is the second one met and the one the message
  // blames.
  auto twice = build_objects(
      json::array({{{"template", "Key"},
                    {"name", "Ok"},
                    {"set", {{"Ok Label/Text.text", "a"}, {"{name} Label/Text.text", "b"}}}}}));
  EXPECT_THAT(joined(twice),
              HasSubstr("set '{name} Label/Text.text': the same field as 'Ok Label/Text.text'"));
}

// A hatch whose clip shuts its own lid: the lid takes the instance's name, and the clip's event
// and the lid's probe point inside the instance.
json hatch_template() {
  // The single event sits at the very end of the clip, at 0.1 of a length of 0.1, and turns the
  // lid off. With playAutomatically false nothing moves until a test calls Play. The root has no
  // id, so the lid refers to it by the template's name.
  return {
      {"name", "Hatch"},
      {"components",
       {{{"type", "Animation"},
         {"fields",
          {{"playAutomatically", false},
           {"clips",
            {{{"name", "Open"},
              {"length", 0.1},
              {"events",
               {{{"time", 0.1},
                 {"calls", {{{"target", "Lid"}, {"op", "set_active"}, {"arg", false}}}}}}}}}}}}}}},
      {"children",
       {{{"id", "Lid"},
         {"name", "{name} Lid"},
         {"components", {{{"type", "LoaderProbe"}, {"fields", {{"target", "Hatch"}}}}}}}}}};
}

TEST_F(SceneTemplateTest, AnInstanceNamesItsPartsAddsComponentsAndSetsInsideAFieldsValue) {
  write_template("Hatch", hatch_template());
  // The key "Animation.clips[0].name" goes inside a field's value, to the first clip. Front also
  // adds a probe that its template doesn't have, pointing at "Lid", an id that exists only inside
  // the instance.
  auto problems = build_objects(json::array(
      {{{"template", "Hatch"},
        {"id", "H1"},
        {"name", "Front"},
        {"set", {{"Animation.clips[0].name", "Swing"}}},
        {"components", {{{"type", "LoaderProbe"}, {"fields", {{"target", "Lid"}}}}}}},
       {{"template", "Hatch"}, {"id", "H2"}, {"name", "Back"}},
       {{"name", "User"},
        {"components", {{{"type", "LoaderProbe"}, {"fields", {{"target", "H2/Lid"}}}}}}}}));
  ASSERT_TRUE(problems.empty()) << joined(problems);
  ASSERT_TRUE(named("Front/Front Lid") && named("Back/Back Lid")) << "{name} is the instance's";
  // The lid's reference says "Hatch" though this root is now named "Front": the template's own
  // name for its root still holds inside the instance.
  EXPECT_EQ(probe("Front/Front Lid")->target.get(), named("Front"));
  EXPECT_EQ(probe("Front")->target.get(), named("Front/Front Lid"))
      << "an added component's references mean the instance's parts first";
  EXPECT_EQ(probe("User")->target.get(), named("Back/Back Lid")) << "a part keeps its own id";
  auto* front = named("Front")->get_component<engine::Animation>();
  auto* back = named("Back")->get_component<engine::Animation>();
  EXPECT_EQ(front->clips.at(0).name, "Swing");
  EXPECT_EQ(back->clips.at(0).name, "Open") << "a set belongs to its instance only";
  // Front has the same clip under its new name and is not played, so its lid staying open at the
  // end shows that the event reached just the hatch it belongs to.
  ASSERT_TRUE(back->Play("Open"));
  frames(10);
  EXPECT_FALSE(named("Back/Back Lid")->active_self()) << "the clip event shut its own lid";
  EXPECT_TRUE(named("Front/Front Lid")->active_self());
}

TEST_F(SceneTemplateTest, ParametersReachEveryValueOfTheirPartsAndPassIntoNestedTemplates) {
  write_shelves();
  write_template("Plain", {{"name", "Plain"}});
  // The defaults, values given by the scene, a value that passes through a unit, and a unit left
  // to its own defaults. "Wide" leaves out height, so it keeps 0.5.
  auto problems = build_objects(
      json::array({{{"template", "Shelf"}, {"name", "Default"}},
                   {{"template", "Shelf"},
                    {"name", "Wide"},
                    {"params", {{"width", 3}, {"finish", "walnut"}, {"corner", {0, 0.25, 0}}}}},
                   {{"template", "Unit"}, {"name", "Cabinet"}, {"params", {{"width", 4}}}},
                   {{"template", "Unit"}, {"name", "Small"}}}));
  ASSERT_TRUE(problems.empty()) << joined(problems);
  // The board stands at x = width / 2 and counts width * 2 - 1. Width 1 gives 0.5 and 1, width 3
  // gives 1.5 and 5, and the cabinet's shelf of width 5 gives 2.5 and 9.
  const struct {
    const char* board;
    glm::vec3 at;
    int count;
    std::string label;
  } cases[] = {
      {"Default/oak Board", {0.5f, 0.5f, 0}, 1, "oak"},          // the defaults
      {"Wide/walnut Board", {1.5f, 0.5f, 0}, 5, "walnut"},       // the instance's values
      {"Cabinet/Shelf/pine Board", {2.5f, 0.5f, 0}, 9, "pine"},  // 4 + 1, through the unit
      {"Small/Shelf/pine Board", {1.5f, 0.5f, 0}, 5, "pine"},    // the unit's defaults: 2 + 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board);
    LoaderProbe* p = probe(c.board);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(named(c.board)->transform().local_position(), c.at);
    EXPECT_EQ(p->count, c.count);
    EXPECT_EQ(p->label, c.label);
  }
  EXPECT_EQ(probe("Default/oak Board")->offset, glm::vec3(1, 2, 3)) << "a whole list";
  // Elements count from 0, so [1] of (1, 2, 3) is 2; the list passed to "Wide" gives 0.25 in the
  // same place.
  EXPECT_EQ(probe("Default/oak Board")->speed, 2.0f) << "an element of a list";
  EXPECT_EQ(probe("Wide/walnut Board")->speed, 0.25f);
  EXPECT_EQ(named("Wide/walnut Board")->tag(), "$cash") << "$$ writes a text that starts with $";
  EXPECT_EQ(named("Wide/walnut Board")->origin(), "instance 'Wide' of template 'Shelf'");
}

TEST_F(SceneTemplateTest, ABadParameterIsAProblemNamingTheInstanceAndTheTemplate) {
  write_shelves();
  write_template("Plain", {{"name", "Plain"}});
  write_template("Typo", {{"name", "Typo"}, {"position", {"$(widht / 2)", 0, 0}}}, {{"width", 1}});
  // Holds two bad expressions. The default width 0 brings out the division by zero; a row below
  // passes width 2, which makes the first one sound, and looks for the message about the second,
  // which breaks off after the plus.
  write_template("Halves", {{"name", "Halves"}, {"position", {"$(1 / width)", "$(width +", 0}}},
                 {{"width", 0}});
  // The kind and length of a value are judged against the template's default, so a text for width
  // and a list of two for corner are refused at the instance, before they can turn up as a wrong
  // field value deeper down.
  const struct {
    const char* name;
    json instance;
    std::string expected;
  } cases[] = {
      {"a parameter the template does not take",
       {{"template", "Shelf"}, {"name", "S"}, {"params", {{"depth", 2}}}},
       "instance 'S' of template 'Shelf': no parameter 'depth' (the template takes corner, "
       "finish, height, width)"},
      {"parameters for a template without any",
       {{"template", "Plain"}, {"name", "P"}, {"params", {{"width", 2}}}},
       "instance 'P' of template 'Plain': no parameter 'width' (the template takes none)"},
      {"a value of another kind",
       {{"template", "Shelf"}, {"name", "S"}, {"params", {{"width", "wide"}}}},
       "instance 'S' of template 'Shelf': parameter 'width' must be a number, not a text "
       "(\"wide\")"},
      {"a list of another length",
       {{"template", "Shelf"}, {"name", "S"}, {"params", {{"corner", {1, 2}}}}},
       "parameter 'corner' must be a list of 3, not a list of 2"},
      {"a misspelt parameter in the template",
       {{"template", "Typo"}, {"name", "T"}},
       "instance 'T' of template 'Typo': \"$(widht / 2)\": no parameter 'widht'"},
      {"a division by zero",
       {{"template", "Halves"}, {"name", "H"}},
       "instance 'H' of template 'Halves': \"$(1 / width)\": division by zero"},
      {"an expression cut short",
       {{"template", "Halves"}, {"name", "H"}, {"params", {{"width", 2}}}},
       "instance 'H' of template 'Halves': \"$(width +\": expected a parameter's name"},
      {"a text where a number is needed, in a nested template",
       {{"template", "Unit"}, {"name", "U"}, {"params", {{"finish", 3}}}},
       "instance 'U' of template 'Unit': parameter 'finish' must be a text, not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto problems = build_objects(json::array({c.instance}));
    EXPECT_THAT(joined(problems), HasSubstr(c.expected));
  }
}

TEST_F(SceneTemplateTest, ProblemsNameTheInstanceAndTheTemplate) {
  // The template holds an instance of itself, so building it without a check would never end. The
  // problem is reported at the first repeat, 'X/Again'.
  write_template("Loop",
                 {{"name", "Loop"}, {"children", {{{"template", "Loop"}, {"id", "Again"}}}}});
  // Has both a dangling reference and a wrong value. Its row looks for the reference alone, which
  // shows that a bad value in the same component doesn't hide it.
  write_template(
      "Broken",
      {{"name", "Broken"},
       {"components",
        {{{"type", "LoaderProbe"}, {"fields", {{"target", "Nowhere"}, {"count", "many"}}}}}}});
  write_template("Hatch", hatch_template());
  write_template("Odd", {{"name", "Odd"}, {"children", {{{"name", "{nmae} Lid"}}}}});
  // Most faults lie in the instance's own keys, some in the template it names. The expected text
  // says which instance and template are meant, as one template file may serve many instances.
  const struct {
    const char* name;
    json instance;
    std::string expected;
  } cases[] = {
      {"no such template",
       {{"template", "Nope"}, {"id", "N1"}},
       "instance 'N1' of template 'Nope': " + (dir_ / "templates" / "Nope.json").string() +
           ": cannot be read"},
      {"a name that leaves the folder",
       {{"template", "../scenes/T"}, {"id", "N1"}},
       "instance 'N1' of template '../scenes/T': a template name is"},
      {"an unknown field set",
       {{"template", "Lamp"}, {"id", "L1"}, {"set", {{"LoaderProbe.nope", 1}}}},
       "object 'L1' (instance 'L1' of template 'Lamp') LoaderProbe: unknown field 'nope'"},
      {"a wrong value set",
       {{"template", "Lamp"}, {"id", "L1"}, {"set", {{"Bulb/LoaderProbe.count", "x"}}}},
       "object 'L1/Bulb' (instance 'L1' of template 'Lamp') LoaderProbe.count: expected an "
       "integer"},
      {"a part the template lacks",
       {{"template", "Lamp"}, {"id", "L1"}, {"set", {{"Shade/LoaderProbe.count", 2}}}},
       "instance 'L1' of template 'Lamp' set 'Shade/LoaderProbe.count': the template has no part "
       "'Shade'"},
      {"a component the part lacks",
       {{"template", "Lamp"}, {"id", "L1"}, {"set", {{"Bulb/Text.text", "a"}}}},
       "instance 'L1' of template 'Lamp' set 'Bulb/Text.text': 'Bulb' has no Text"},
      {"a key without a field",
       {{"template", "Lamp"}, {"id", "L1"}, {"set", {{"LoaderProbe", 2}}}},
       "write \"Type.field\""},
      {"an unknown instance key",
       {{"template", "Lamp"}, {"id", "L1"}, {"children", json::array()}},
       "instance 'L1' of template 'Lamp': unknown key 'children'"},
      {"an instance without id or name",
       {{"template", "Lamp"}},
       "an instance of template 'Lamp' needs an \"id\""},
      {"a template inside itself",
       {{"template", "Loop"}, {"id", "X"}},
       "instance 'X/Again' of template 'Loop': template 'Loop' contains itself"},
      {"an unknown placeholder in a part's name",
       {{"template", "Odd"}, {"id", "O1"}},
       "instance 'O1' of template 'Odd': part '{nmae} Lid': the only placeholder a part's name "
       "may hold is {name}"},
      {"a list element the template does not write",
       {{"template", "Hatch"}, {"id", "H1"}, {"set", {{"Animation.clips[3].name", "X"}}}},
       "set 'Animation.clips[3].name': the template writes no element [3]"},
      {"a list element written without its number",
       {{"template", "Hatch"}, {"id", "H1"}, {"set", {{"Animation.clips[x].name", "X"}}}},
       "set 'Animation.clips[x].name': write a list element as [number]"},
      {"inside a field the template does not write",
       {{"template", "Lamp"}, {"id", "L1"}, {"set", {{"LoaderProbe.items[0]", "Label"}}}},
       "set 'LoaderProbe.items[0]': the template writes no items to change"},
      {"components that are no list",
       {{"template", "Lamp"}, {"id", "L1"}, {"components", {{"type", "Text"}}}},
       "instance 'L1' of template 'Lamp': \"components\" must be a list of components"},
      {"a dangling reference in the template",
       {{"template", "Broken"}, {"id", "B7"}},
       "object 'B7' (instance 'B7' of template 'Broken') LoaderProbe.target: dangling reference "
       "'Nowhere'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto problems = build_objects(json::array({c.instance}));
    EXPECT_THAT(joined(problems), HasSubstr(c.expected));
    // Even a fault that lies in a template file is reported under the scene that uses it.
    for (auto& p : problems) EXPECT_THAT(p, HasSubstr("T.json: "));
  }
  // Two instances under one id would share their parts' ids.
  auto twice = build_objects(json::array(
      {{{"template", "Lamp"}, {"name", "Same"}}, {{"template", "Lamp"}, {"name", "Same"}}}));
  EXPECT_THAT(joined(twice), HasSubstr("the id 'Same' is used twice"));
}

TEST_F(SceneTemplateTest, TheValidatorFollowsTemplatesFromTheScenesFolder) {
  // The validator reads from disk, so here the scene really is written. It needs an object named
  // "Label" of its own, because the lamp's bulb refers to one: a dangling reference would add a
  // second problem and spoil the count below.
  std::ofstream(dir_ / "scenes" / "T.json") << json{
      {"objects",
       {{{"template", "Lamp"}, {"id", "L9"}, {"set", {{"LoaderProbe.count", true}}}},
        {{"name", "Label"}}}}}.dump();
  auto problems = engine::SceneLibrary::validate_file(dir_ / "scenes" / "T.json");
  // The one problem is the override: true is a boolean, and `count` takes an integer.
  ASSERT_EQ(problems.size(), 1u) << joined(problems);
  EXPECT_THAT(problems[0],
              HasSubstr("object 'L9' (instance 'L9' of template 'Lamp') LoaderProbe.count"));
}

}  // namespace

namespace {

// The window checks edited files while a scene plays: the check must leave the playing scene's
// sky alone, whatever sky the checked file names.
TEST_F(SceneLoaderTest, CheckingAFileLeavesTheRunningScenesSkyAsItWas) {
  fs::path dir = fs::temp_directory_path() / ("scene-sky-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "Night.json")
      << R"({"materials": [{"id": "Dark", "color": [0, 0, 0.1, 1]}], "skybox": "Dark", "objects": []})";
  std::ofstream(dir / "scenes" / "Plain.json") << R"({"objects": []})";
  auto running = std::make_shared<engine::Material>();
  running->name = "Day";
  // The sky is one shared slot, and this call gives a reference to it, so the assignment makes
  // "Day" the sky as a running scene would.
  engine::skybox_material() = running;
  // Night names a sky of its own, which could replace the running one; Plain names none, which
  // could clear it. Neither may happen.
  for (const char* file : {"Night.json", "Plain.json"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(engine::SceneLibrary::validate_file(dir / "scenes" / file).empty());
    EXPECT_EQ(engine::skybox_material(), running);
  }
  // The slot outlives the test, so it is emptied again to keep "Day" out of the tests that run
  // later in this process.
  engine::skybox_material().reset();
  fs::remove_all(dir);
}

// Two rooms side by side along z with a door between them, under an object with a child of
// its own: the plan's rooms come first.
json two_room_plan(const json& doors, const json& second_room) {
  // Rooms are given by their centre and size in x and z. Hall, at (0, 2) and 6 by 4, covers x from
  // -3 to 3 and z from 0 to 4. The second room and the doors are left to each test.
  return {{"objects",
           {{{"name", "Area"},
             {"plan",
              {{"height", 3},
               {"floor", "Floor_Mat"},
               {"wall", "Wall_Mat"},
               {"ceiling", "Ceiling_Mat"},
               {"rooms", {{{"name", "Hall"}, {"at", {0, 2}}, {"size", {6, 4}}}, second_room}},
               {"doors", doors}}},
             {"children", {{{"name", "Lamp"}}}}}}},
          {"materials", {{{"id", "Floor_Mat"}}, {{"id", "Wall_Mat"}}, {{"id", "Ceiling_Mat"}}}}};
}
// Covers x from -1 to 3 and z from 4 to 10, so it meets Hall along z = 4 from x = -1 to 3. Its
// height of 4 takes the place of the plan's 3.
const json kBackRoom = {{"name", "Back"}, {"at", {1, 7}}, {"size", {4, 6}}, {"height", 4}};

TEST_F(SceneLoaderTest, APlanBuildsItsRoomsWithDoorwaysInTheWallsTheyShare) {
  auto problems =
      build(two_room_plan({{{"between", {"Hall", "Back"}}, {"at", 1}, {"width", 1}}}, kBackRoom));
  ASSERT_TRUE(problems.empty()) << joined(problems);
  // Walls and slabs are 0.2 thick. The floor's top is at 0, and the ceiling reaches 0.1 past the
  // room on each side. Hall's north wall runs from -3 to 3 and loses 0.5 to 1.5 to the door, which
  // leaves 3.5 centred on -1.25 and 1.5 centred on 2.25. The lintels start at 2.2: 0.8 high up to
  // 3, and 1.8 high up to 4.
  const struct {
    const char* path;
    glm::vec3 at, size;
  } cases[] = {
      {"Area/Hall Floor", {0, -0.1f, 2}, {6, 0.2f, 4}},
      {"Area/Hall Ceiling", {0, 3.1f, 2}, {6.2f, 0.2f, 4.2f}},
      {"Area/Hall South Wall 1", {0, 1.5f, 0}, {6, 3, 0.2f}},
      // The door at x = 1, 1 wide, splits the shared wall at z = 4 in both rooms.
      {"Area/Hall North Wall 1", {-1.25f, 1.5f, 4}, {3.5f, 3, 0.2f}},
      {"Area/Hall North Wall 2", {2.25f, 1.5f, 4}, {1.5f, 3, 0.2f}},
      {"Area/Hall North Lintel 1", {1, 2.6f, 4}, {1, 0.8f, 0.2f}},
      {"Area/Hall West Wall 1", {-3, 1.5f, 2}, {0.2f, 3, 4}},
      {"Area/Back South Wall 1", {-0.25f, 2, 4}, {1.5f, 4, 0.2f}},
      {"Area/Back South Wall 2", {2.25f, 2, 4}, {1.5f, 4, 0.2f}},
      {"Area/Back South Lintel 1", {1, 3.1f, 4}, {1, 1.8f, 0.2f}},  // its own height: 4
      {"Area/Back East Wall 1", {3, 2, 7}, {0.2f, 4, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    engine::SceneObject* o = named(c.path);
    ASSERT_NE(o, nullptr);
    EXPECT_NEAR(glm::length(o->transform().local_position() - c.at), 0.0f, 1e-5f);
    auto* box = o->get_component<engine::BoxCollider>();
    auto* mesh = o->get_component<engine::MeshRenderer>();
    ASSERT_TRUE(box && mesh);
    EXPECT_NEAR(glm::length(box->size - c.size), 0.0f, 1e-5f);
    EXPECT_EQ(mesh->size, box->size) << "one size for the collider and the mesh";
  }
  EXPECT_EQ(named("Area/Hall Floor")->get_component<engine::MeshRenderer>()->material->name,
            "Floor_Mat");
  // One door cuts the wall into two pieces, so there must be no third.
  EXPECT_EQ(named("Area/Hall North Wall 3"), nullptr);
  engine::SceneObject* area = named("Area");
  // Walls and floors become children of the planned object, ahead of the ones it lists itself.
  EXPECT_EQ(area->children().back()->name(), "Lamp") << "the object's own children follow";
  EXPECT_EQ(area->children().front()->name(), "Hall Floor");
}

TEST_F(SceneLoaderTest, APlanWhoseDoorsLeadNowhereOrWhoseRoomsOverlapIsReported) {
  // The door at 2.8 with width 1 reaches from 2.3 to 3.3, past the shared wall's end at 3. The
  // overlapping room covers z from 2 to 8 and so cuts into Hall, which ends at 4. The open north
  // side lies at z = 10, where no room begins.
  const struct {
    const char* name;
    json doors, second;
    std::string expected;
  } cases[] = {
      {"a door between rooms that do not meet",
       {{{"between", {"Hall", "Far"}}, {"at", 1}, {"width", 1}}},
       {{"name", "Far"}, {"at", {20, 20}}, {"size", {4, 4}}},
       "object 'Area' plan: door 0 between 'Hall' and 'Far' leads nowhere: the rooms share no "
       "wall"},
      {"a door to a room the plan does not have",
       {{{"between", {"Hall", "Attic"}}, {"at", 1}, {"width", 1}}},
       kBackRoom,
       "door 0 between 'Hall' and 'Attic' leads to a room the plan does not have ('Attic')"},
      {"a door past the end of the shared wall",
       {{{"between", {"Hall", "Back"}}, {"at", 2.8}, {"width", 1}}},
       kBackRoom,
       "door 0 between 'Hall' and 'Back' does not fit on the wall they share (from -1 to 3)"},
      {"a door out of the plan that says nowhere",
       {{{"room", "Hall"}, {"side", "south"}, {"at", 0}, {"width", 1}}},
       kBackRoom,
       "door 0 of 'Hall' leads nowhere: say where (\"to\")"},
      {"overlapping rooms",
       json::array(),
       {{"name", "Back"}, {"at", {1, 5}}, {"size", {4, 6}}},
       "object 'Area' plan: rooms 'Hall' and 'Back' overlap"},
      {"an open side into no room",
       json::array(),
       {{"name", "Back"}, {"at", {1, 7}}, {"size", {4, 6}}, {"open", {"north"}}},
       "room 'Back': its open North side leads into no room"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(joined(build(two_room_plan(c.doors, c.second))), HasSubstr(c.expected));
  }
  // A door out of the plan that names where it leads is fine.
  EXPECT_TRUE(build(two_room_plan({{{"room", "Hall"},
                                    {"side", "south"},
                                    {"at", 0},
                                    {"width", 1},
                                    {"to", "the street"}}},
                                  kBackRoom))
                  .empty());
}

}  // namespace

namespace {

// A dressing entry after the plan: the bands on the walls of the rooms it does not skip, then
// the lamps in each room's grid.
TEST_F(SceneLoaderTest, ADressingFollowsTheRoomsOfItsPlan) {
  json doc = two_room_plan({{{"between", {"Hall", "Back"}}, {"at", 1}, {"width", 1}}}, kBackRoom);
  doc["materials"].push_back({{"id", "Band_Mat"}});
  // Added at the end of the list because a dressing must come after the plan it names. Back is
  // skipped for the bands but not for the lamps.
  doc["objects"].push_back(
      {{"dress", "Area"},
       {"bands", {{"material", "Band_Mat"}, {"height", 1}, {"skip", {"Back"}}}},
       {"lamps", {{"model", "lamp"}, {"spacing", 2.5}, {"most", 4}}}});
  auto problems = build(doc);
  ASSERT_TRUE(problems.empty()) << joined(problems);
  // A band sits 0.106 from the middle of its wall, just proud of the 0.1 half thickness, with A on
  // the lower side and B on the higher. The lamp counts round down: 6 / 2.5 gives 2 and 4 / 2.5
  // gives 1. Each lamp stands in the middle of its share, so Hall's are at -1.5 and 1.5, and
  // Back's, from z = 4 to 10, at 5.5 and 8.5. Both rooms hang them 0.053 below the ceiling.
  const struct {
    const char* path;
    glm::vec3 at;
  } placed[] = {
      {"Area/Hall South Wall 1 Band A", {0, 1, -0.106f}},
      {"Area/Hall South Wall 1 Band B", {0, 1, 0.106f}},
      {"Area/Hall West Wall 1 Band A", {-3.106f, 1, 2}},
      {"Area/Hall North Wall 2 Band B", {2.25f, 1, 4.106f}},
      // Hall, 6 by 4: two columns of one lamp (6 / 2.5), turned along its length.
      {"Area/Hall Ceiling Lamp 1", {-1.5f, 2.947f, 2}},
      {"Area/Hall Ceiling Lamp 2", {1.5f, 2.947f, 2}},
      // Back, 4 by 6 and 4 high: one column of two, at most four lamps.
      {"Area/Back Ceiling Lamp 1", {1, 3.947f, 5.5f}},
      {"Area/Back Ceiling Lamp 2", {1, 3.947f, 8.5f}},
  };
  for (const auto& c : placed) {
    SCOPED_TRACE(c.path);
    ASSERT_NE(named(c.path), nullptr);
    EXPECT_NEAR(glm::length(named(c.path)->transform().local_position() - c.at), 0.0f, 1e-5f);
  }
  EXPECT_EQ(named("Area/Back South Wall 1 Band A"), nullptr) << "a skipped room has no bands";
  EXPECT_EQ(named("Area/Hall North Lintel 1 Band A"), nullptr) << "lintels have none";
  // The grid gives Hall two lamps; "most" is an upper limit and doesn't raise the number to 4.
  EXPECT_EQ(named("Area/Hall Ceiling Lamp 3"), nullptr);
  // Hall is longer in x and its lamps are turned by 90 degrees; Back is longer in z and its lamps
  // stay as they are.
  EXPECT_EQ(named("Area/Hall Ceiling Lamp 1")->get_component<engine::MeshRenderer>()->euler,
            glm::vec3(0, 90, 0));
  EXPECT_EQ(named("Area/Back Ceiling Lamp 1")->get_component<engine::MeshRenderer>()->euler,
            glm::vec3(0, 0, 0));

  // No object is named "Nowhere", so the dressing has no rooms to follow and must be reported.
  json orphan = two_room_plan(json::array(), kBackRoom);
  orphan["objects"].push_back({{"dress", "Nowhere"}, {"bands", {{"material", "Wall_Mat"}}}});
  EXPECT_THAT(joined(build(orphan)),
              HasSubstr("\"dress\" must name an object with a plan written before it"));
}

}  // namespace

namespace {

// The shipped Room template: a plan of one room from its parameters, its doorways leading out.
TEST_F(SceneLoaderTest, TheRoomTemplateBuildsARoomFromItsSizeAndDoorways) {
  // The shipped content: $CAFE_CONTENT, or the working directory's (the source tree's).
  const char* shipped = std::getenv("CAFE_CONTENT");
  // A relative "content" depends on where the test is started. If it isn't found there, copy_file
  // below throws and the test fails.
  const fs::path content = shipped ? shipped : "content";
  const fs::path dir = fs::temp_directory_path() / ("room-template-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "templates");
  fs::create_directories(dir / "scenes");
  // The template is copied into a folder of the test's own, as the loader looks for it beside the
  // scenes/ folder of the file name given to build().
  fs::copy_file(content / "templates" / "Room.json", dir / "templates" / "Room.json");
  // The door names its room "Shed", the same text as the "label" parameter, which also begins the
  // names of the parts looked up below. Change one and the others have to follow.
  const json doc = {{"materials", {{{"id", "Wall_Mat"}}, {{"id", "Black_Mat"}}}},
                    {"objects",
                     {{{"template", "Room"},
                       {"name", "Shed"},
                       {"position", {10, 0, 0}},
                       {"params",
                        {{"label", "Shed"},
                         {"width", 5},
                         {"depth", 3},
                         {"wall", "Wall_Mat"},
                         {"doors",
                          {{{"room", "Shed"},
                            {"side", "south"},
                            {"at", 1},
                            {"width", 1},
                            {"to", "the yard"}}}}}}}}}};
  auto problems = build(doc, (dir / "scenes" / "T.json").string());
  fs::remove_all(dir);
  ASSERT_TRUE(problems.empty()) << joined(problems);
  // The instance's position moves the root alone; the wall positions checked below are local to it
  // and don't contain the 10.
  EXPECT_EQ(named("Shed")->transform().local_position(), glm::vec3(10, 0, 0));
  EXPECT_EQ(named("Shed/Shed Floor")->get_component<engine::BoxCollider>()->size,
            glm::vec3(5, 0.2f, 3));
  // The south wall runs from -2.5 to 2.5 and the door takes 0.5 to 1.5. The pieces are -2.5 to
  // 0.5, centred on -1, and 1.5 to 2.5, centred on 2.
  EXPECT_NEAR(named("Shed/Shed South Wall 1")->transform().local_position().x, -1.0f, 1e-5f);
  EXPECT_NEAR(named("Shed/Shed South Wall 2")->transform().local_position().x, 2.0f, 1e-5f);
  EXPECT_NE(named("Shed/Shed South Lintel 1"), nullptr);
  // The wall's material came in as a text parameter and had to be found among the scene's own
  // materials.
  EXPECT_EQ(named("Shed/Shed North Wall 1")->get_component<engine::MeshRenderer>()->material->name,
            "Wall_Mat");
}

}  // namespace

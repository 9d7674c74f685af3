// The component registry: every kind of field survives decode -> encode unchanged, operations of
// every argument kind run through a bound call, and copies redirect their internal references.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>

#include "platform/engine/components/rendering.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/data/codec.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;

// A plain struct used both as a single field and as a list element. Its describe makes the members
// known by name, so a JSON object may set some of them, while a name not listed is an error.
struct Waypoint {
  int order = 0;
  glm::vec3 at{0.0f};
  engine::ObjectRef marker;
  static void describe(engine::StructBuilder<Waypoint>& s) {
    s.field("order", &Waypoint::order)
        .field("at", &Waypoint::at)
        .field("marker", &Waypoint::marker);
  }
};

// The names given for the slide field in RoundTripProbe::describe follow this order; keep the two
// in step, as the round-trip test expects "FromTop" to arrive as Slide::FromTop.
enum class Slide { FromBottom, FromTop, FromLeft };

// Carries a member for each kind of field under test, and operations that differ in argument type.
// A new member takes part in decoding only once describe lists it, and the round-trip test needs a
// sample value for it as well.
class RoundTripProbe : public engine::Component {
 public:
  static constexpr const char* kTypeName = "RoundTripProbe";
  int i = 0;
  float f = 0.0f;
  bool b = false;
  std::string s;
  engine::Color color;
  glm::vec2 v2{0.0f};
  glm::vec3 v3{0.0f};
  engine::ObjectRef ref;
  engine::Handle<engine::Text> text;
  std::shared_ptr<engine::Material> material;
  std::shared_ptr<engine::Sprite> sprite;
  Slide slide = Slide::FromBottom;
  engine::BoundCalls calls;
  std::vector<engine::ObjectRef> refs;
  std::array<int, 3> fixed{};
  engine::BoundedList<int, 3> bounded;
  Waypoint waypoint;
  std::vector<Waypoint> route;

  // Not listed in describe, so it is no registered field. Operations append their name and
  // argument here, which lets a test see what was called and with what converted value.
  std::vector<std::string> heard;
  void Ping() { heard.push_back("Ping"); }
  void SetFlag(bool v) { heard.push_back(std::string("SetFlag ") + (v ? "true" : "false")); }
  void SetCount(int v) { heard.push_back("SetCount " + std::to_string(v)); }
  // std::to_string prints a float with six decimals, so 1.5 is heard as "SetSpeed 1.500000".
  void SetSpeed(float v) { heard.push_back("SetSpeed " + std::to_string(v)); }
  void SetName(std::string v) { heard.push_back("SetName " + v); }

  static void describe(engine::TypeBuilder<RoundTripProbe>& t) {
    t.field("i", &RoundTripProbe::i)
        .field("f", &RoundTripProbe::f)
        .field("b", &RoundTripProbe::b)
        .field("s", &RoundTripProbe::s)
        .field("color", &RoundTripProbe::color)
        .field("v2", &RoundTripProbe::v2)
        .field("v3", &RoundTripProbe::v3)
        .field("ref", &RoundTripProbe::ref)
        .field("text", &RoundTripProbe::text)
        .field("material", &RoundTripProbe::material)
        .field("sprite", &RoundTripProbe::sprite)
        .field("slide", &RoundTripProbe::slide, {"FromBottom", "FromTop", "FromLeft"})
        .field("calls", &RoundTripProbe::calls)
        .field("refs", &RoundTripProbe::refs)
        .field("fixed", &RoundTripProbe::fixed)
        .field("bounded", &RoundTripProbe::bounded)
        .field("waypoint", &RoundTripProbe::waypoint)
        .field("route", &RoundTripProbe::route);
    // Operations are registered by name next to the fields; bound calls find them through the
    // component name and this operation name.
    t.op("Ping", &RoundTripProbe::Ping)
        .op("SetFlag", &RoundTripProbe::SetFlag)
        .op("SetCount", &RoundTripProbe::SetCount)
        .op("SetSpeed", &RoundTripProbe::SetSpeed)
        .op("SetName", &RoundTripProbe::SetName);
  }
};

// Builds a small scene for every test: Holder with the probe, Label beneath it, and Other outside
// that tree. The split between inside and outside is what the copy test depends on.
class RegistryTest : public cafe_test::EngineTest {
 protected:
  RegistryTest() {
    // GoogleTest constructs the fixture anew for each test, so the same type is added to the
    // registry again every time.
    engine::Registry::instance().add<RoundTripProbe>();
    holder_ = &engine().create_object("Holder");
    probe_ = holder_->add_component<RoundTripProbe>();
    label_ = &engine().create_object("Label", holder_);
    // Label carries a Text and Other does not, so "Holder/Label" is a valid value for the text
    // field and "Other" gives an error.
    label_->add_component<engine::Text>();
    other_ = &engine().create_object("Other");
    material_ = std::make_shared<engine::Material>();
    material_->name = "Black_Mat";
    sprite_ = std::make_shared<engine::Sprite>();
    sprite_->name = "KeyRed";
  }

  // Resolves references by path, as the automation protocol writes them.
  engine::DecodeContext context() {
    engine::DecodeContext ctx;
    ctx.object = [this](const std::string& path) -> engine::SceneObject* {
      engine::SceneObject* found = nullptr;
      engine().for_each_object([&](engine::SceneObject& o) {
        // The walk goes on after a match, so the check on found keeps the first object with that
        // path. With no match the result stays null, which decoding reports as a dangling
        // reference.
        if (!found && o.path() == path) found = &o;
      });
      return found;
    };
    ctx.material = [this](const std::string& n) {
      return n == material_->name ? material_ : nullptr;
    };
    ctx.sprite = [this](const std::string& n) { return n == sprite_->name ? sprite_ : nullptr; };
    return ctx;
  }
  const engine::FieldInfo& field(const std::string& name) {
    const engine::FieldInfo* f =
        engine::Registry::instance().find("RoundTripProbe")->find_field(name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
  }
  // Decode and encode work through an untyped pointer. It must be paired with the type of the same
  // FieldInfo, or the bytes would be read as something else.
  void* address(const engine::FieldInfo& f) { return f.of(probe_); }

  engine::SceneObject* holder_ = nullptr;
  engine::SceneObject* label_ = nullptr;
  engine::SceneObject* other_ = nullptr;
  RoundTripProbe* probe_ = nullptr;
  std::shared_ptr<engine::Material> material_;
  std::shared_ptr<engine::Sprite> sprite_;
};

TEST_F(RegistryTest, EveryFieldKindSurvivesDecodeThenEncode) {
  // Fractions here are exact in binary, so they pass through a float and still compare equal: 2.5
  // returns as 2.5, whereas 0.1 would return as roughly 0.100000001. The null in refs checks that
  // an empty reference is kept as a list element and written back as null, and the second call,
  // which names no component, must come back without one.
  const json values = {
      {"i", -42},
      {"f", 2.5},
      {"b", true},
      {"s", "Level 3"},
      {"color", {0.25, 0.5, 0.75, 1.0}},
      {"v2", {1.5, -2.0}},
      {"v3", {1.0, 2.0, 3.0}},
      {"ref", "Holder/Label"},
      {"text", "Holder/Label"},
      {"material", "Black_Mat"},
      {"sprite", "KeyRed"},
      {"slide", "FromTop"},
      {"calls",
       {{{"target", "Holder"}, {"component", "RoundTripProbe"}, {"op", "SetCount"}, {"arg", 3}},
        {{"target", "Other"}, {"op", "set_active"}, {"arg", false}}}},
      {"refs", {"Other", "Holder/Label", nullptr}},
      {"fixed", {7, 8, 9}},
      {"bounded", {4}},
      {"waypoint", {{"order", 2}, {"at", {0.0, 1.0, 0.0}}, {"marker", "Other"}}},
      {"route", {{{"order", 1}, {"at", {1.0, 0.0, 0.0}}, {"marker", nullptr}}}},
  };
  for (auto& [name, value] : values.items()) {
    SCOPED_TRACE(name);
    engine::DecodeContext ctx = context();
    const engine::FieldInfo& f = field(name);
    engine::decode_value(f.type, address(f), value, ctx, name);
    EXPECT_TRUE(ctx.errors.empty()) << ctx.errors.front();
    // Compares whole JSON values, so an extra, missing or reshaped part fails as surely as a wrong
    // number. Key order inside objects does not matter.
    EXPECT_EQ(engine::encode_value(f.type, address(f)), value);
  }
  // The values landed in the members themselves, not only in what encode reads.
  EXPECT_EQ(probe_->text.get(), label_->get_component<engine::Text>());
  EXPECT_EQ(probe_->slide, Slide::FromTop);
  EXPECT_EQ(probe_->waypoint.marker.get(), other_);
  EXPECT_EQ(probe_->material, material_);
}

// Each case breaks one rule and must give exactly one error. Near misses are refused, not
// converted: 2.5 is not cut to 2 for an int, and 1 is not taken as true.
TEST_F(RegistryTest, AWrongValueIsReportedAndAListKeepsItsSizeOrBound) {
  struct Case {
    const char* field;
    json value;
    const char* problem;
  };
  // The two list kinds differ: fixed wants exactly three elements, so two are too few, while
  // bounded takes up to three, so four are too many.
  const Case cases[] = {
      {"i", 2.5, "expected an integer"},
      {"b", 1, "expected a boolean"},
      {"v3", {1, 2}, "expected a vector [x, y, z]"},
      {"slide", "Sideways",
       R"(expected one of "FromBottom", "FromTop", "FromLeft", got "Sideways")"},
      {"fixed", {1, 2}, "holds exactly 3 elements, not 2"},
      {"bounded", {1, 2, 3, 4}, "holds at most 3 elements, not 4"},
      {"ref", "Nowhere", "dangling reference 'Nowhere'"},
      {"text", "Other", "'Other' has no Text"},
      {"waypoint", {{"speed", 1}}, "unknown field 'speed'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    engine::DecodeContext ctx = context();
    const engine::FieldInfo& f = field(c.field);
    engine::decode_value(f.type, address(f), c.value, ctx, c.field);
    // A fatal check, because the lines after it index the first error.
    ASSERT_EQ(ctx.errors.size(), 1u);
    EXPECT_NE(ctx.errors[0].find(c.problem), std::string::npos) << ctx.errors[0];
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // message begins with the field name.
    EXPECT_EQ(ctx.errors[0].rfind(c.field, 0), 0u)
        << "the problem names the field: " << ctx.errors[0];
  }
}

// "Target: Component.op(arg)" is the same call as its object form; a text of another form is a
// problem that says the form.
TEST_F(RegistryTest, ABoundCallWrittenAsTextIsTheCallItsObjectFormWrites) {
  const engine::FieldInfo& f = field("calls");
  // The samples cover a call with and without a component, with and without an argument, and a
  // target that is a path. The quoted "a: b (c)" repeats the separators inside the argument, so
  // splitting at the wrong colon or bracket would show up.
  const json texts = {"Holder: RoundTripProbe.SetCount(3)", "Other: set_active(false)",
                      "Holder: RoundTripProbe.SetName(\"a: b (c)\")", "Holder: RoundTripProbe.Ping",
                      "Holder/Label: set_enabled(1.5)"};
  const json objects = {
      {{"target", "Holder"}, {"component", "RoundTripProbe"}, {"op", "SetCount"}, {"arg", 3}},
      {{"target", "Other"}, {"op", "set_active"}, {"arg", false}},
      {{"target", "Holder"},
       {"component", "RoundTripProbe"},
       {"op", "SetName"},
       {"arg", "a: b (c)"}},
      {{"target", "Holder"}, {"component", "RoundTripProbe"}, {"op", "Ping"}},
      {{"target", "Holder/Label"}, {"op", "set_enabled"}, {"arg", 1.5}}};
  engine::DecodeContext ctx = context();
  engine::decode_value(f.type, address(f), texts, ctx, "calls");
  ASSERT_TRUE(ctx.errors.empty()) << ctx.errors.front();
  // Must be encoded before the second decode, which writes into the same calls member. That decode
  // also has to replace the list: if it appended, ten calls would be compared with five.
  const json from_text = engine::encode_value(f.type, address(f));
  engine::DecodeContext again = context();
  engine::decode_value(f.type, address(f), objects, again, "calls");
  ASSERT_TRUE(again.errors.empty()) << again.errors.front();
  EXPECT_EQ(from_text, engine::encode_value(f.type, address(f)));

  // The first four break the written form: no separator, a space in the component name, an array
  // as argument, and an unclosed bracket. The last is well formed and fails on its target alone,
  // so it must give the reference error, not the one about form.
  const struct {
    const char* text;
    const char* problem;
  } bad[] = {
      {"Holder RoundTripProbe.Ping", "a bound call written as text is"},  // no ": "
      {"Holder: Round Trip.Ping", "a bound call written as text is"},
      {"Holder: RoundTripProbe.SetCount([1])", "a bound call written as text is"},
      {"Holder: RoundTripProbe.SetCount(3", "a bound call written as text is"},
      {"Nowhere: RoundTripProbe.Ping", "dangling reference 'Nowhere'"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    engine::DecodeContext broken = context();
    // Wraps the text in a one-element array, since the calls field is a list even when it holds a
    // single call.
    engine::decode_value(f.type, address(f), json::array({c.text}), broken, "calls");
    ASSERT_EQ(broken.errors.size(), 1u);
    EXPECT_NE(broken.errors[0].find(c.problem), std::string::npos) << broken.errors[0];
  }
}

// Goes the whole way from a JSON argument through decode_arg and check_call to invoke, then
// compares what the probe heard.
TEST_F(RegistryTest, OperationsOfEveryArgumentKindRunThroughABoundCall) {
  struct Case {
    const char* op;
    json arg;
    const char* heard;
  };
  const Case cases[] = {
      {"Ping", nullptr, "Ping"},
      {"SetFlag", true, "SetFlag true"},
      {"SetCount", 4, "SetCount 4"},
      {"SetSpeed", 1.5, "SetSpeed 1.500000"},
      {"SetSpeed", 2, "SetSpeed 2.000000"},  // an int binding feeds a float operation
      {"SetName", "Door", "SetName Door"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    engine::BoundCall call;
    call.target = holder_->handle();
    call.component = "RoundTripProbe";
    call.op = c.op;
    ASSERT_TRUE(engine::decode_arg(c.arg, call.arg));
    // An empty string means the call has no problem: target, component, operation and argument fit
    // together.
    EXPECT_EQ(engine::check_call(call), "");
    probe_->heard.clear();
    call.invoke();
    // Compares the full list, so a call that ran twice or reached a second operation would fail
    // too.
    EXPECT_EQ(probe_->heard, std::vector<std::string>{c.heard});
  }
}

TEST_F(RegistryTest, ACopyPointsAtItsOwnPartsAndKeepsOutsideReferences) {
  engine::DecodeContext ctx = context();
  // Places references in different spots: a plain field, a component handle, a list element, a
  // call target and a struct member. Those to Holder/Label lie inside the copied tree, those to
  // Other outside it.
  const json values = {
      {"ref", "Holder/Label"},
      {"text", "Holder/Label"},
      {"refs", {"Holder/Label", "Other"}},
      {"calls", {{{"target", "Holder/Label"}, {"op", "set_active"}, {"arg", false}}}},
      {"waypoint", {{"marker", "Other"}}},
  };
  for (auto& [name, value] : values.items())
    engine::decode_value(field(name).type, address(field(name)), value, ctx, name);
  // One context serves all the values here, so a single check covers every decode above.
  ASSERT_TRUE(ctx.errors.empty());

  engine::SceneObject& copy = engine().instantiate(*holder_);
  auto* cp = copy.get_component<RoundTripProbe>();
  ASSERT_NE(cp, nullptr);
  // Label is Holder's one child, so its copy is child 0 of the new object.
  engine::SceneObject* copied_label = copy.child(0);
  ASSERT_NE(copied_label, nullptr);
  EXPECT_NE(copied_label, label_);
  // References into the copied tree must now lead to the new Label, or to its own Text for the
  // handle. In refs the two cases meet: element 0 is redirected and element 1 still points at the
  // shared Other.
  EXPECT_EQ(cp->ref.get(), copied_label);
  EXPECT_EQ(cp->text.get(), copied_label->get_component<engine::Text>());
  EXPECT_EQ(cp->refs[0].get(), copied_label);
  EXPECT_EQ(cp->refs[1].get(), other_);
  EXPECT_EQ(cp->calls[0].target.get(), copied_label);
  EXPECT_EQ(cp->waypoint.marker.get(), other_);
  // The original is untouched.
  EXPECT_EQ(probe_->ref.get(), label_);
  // The call in the source object is checked too, since redirecting it in place would leave the
  // original driving the copy's label.
  EXPECT_EQ(probe_->calls[0].target.get(), label_);
}

}  // namespace

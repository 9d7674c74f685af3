// Grouped fields: a component that keeps some of its storage in a group of members
// (`owner.group.member`) still names each of them flat, and every path that reads, writes or binds
// a field treats a grouped one exactly as a flat one of the same type.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// The order of the enumerators matches the name list {"Low", "High"} that describe() gives for
// both dial fields, so the text "High" decodes to Dial::High.
enum class Dial { Low, High };

// Every field twice: once as the component's own member, once inside `panel`.
class GroupedProbe : public engine::Component {
 public:
  static constexpr const char* kTypeName = "GroupedProbe";
  // Repeats the component's own members type for type, so the two fields of a pair differ in where
  // they are stored and in nothing else.
  struct Panel {
    int count = 0;
    engine::ObjectRef target;
    engine::Handle<engine::Text> caption;
    std::vector<engine::ObjectRef> items;
    engine::BoundCalls onUse;
    Dial dial = Dial::Low;
  };
  int count = 0;
  engine::ObjectRef target;
  engine::Handle<engine::Text> caption;
  std::vector<engine::ObjectRef> items;
  engine::BoundCalls onUse;
  Dial dial = Dial::Low;
  Panel panel;

  std::vector<int> heard;
  void TakeInt(int v) { heard.push_back(v); }

  // A flat field is registered with one member pointer. A grouped one takes two, first the group
  // inside the component and then the member inside the group, and from these the table finds the
  // storage of a given probe.
  static void describe(engine::TypeBuilder<GroupedProbe>& t) {
    using P = Panel;
    constexpr auto panel = &GroupedProbe::panel;
    t.field("count", &GroupedProbe::count)
        .field("target", &GroupedProbe::target)
        .field("caption", &GroupedProbe::caption)
        .field("items", &GroupedProbe::items)
        .field("onUse", &GroupedProbe::onUse)
        .field("dial", &GroupedProbe::dial, {"Low", "High"})
        .field("panelCount", panel, &P::count)
        .field("panelTarget", panel, &P::target)
        .field("panelCaption", panel, &P::caption)
        .field("panelItems", panel, &P::items)
        .field("panelOnUse", panel, &P::onUse)
        .field("panelDial", panel, &P::dial, {"Low", "High"});
    // The bindings in kTwins name this operation as text, so it has to be registered before a
    // scene that holds them can load.
    t.op("TakeInt", &GroupedProbe::TakeInt);
  }
};

// The flat name and its grouped twin, with a value for both.
struct Twin {
  const char* flat;
  const char* grouped;
  json value;
};

// References are written as object ids. "Label" can fill the caption because that object carries a
// Text, and the null in the items covers an empty reference inside a list.
const Twin kTwins[] = {
    {"count", "panelCount", 7},
    {"target", "panelTarget", "Side"},
    {"caption", "panelCaption", "Label"},
    {"items", "panelItems", {"Side", "Label", nullptr}},
    {"onUse",
     "panelOnUse",
     {{{"target", "Holder"}, {"component", "GroupedProbe"}, {"op", "TakeInt"}, {"arg", 3}}}},
    {"dial", "panelDial", "High"},
};

class GroupedFieldTest : public cafe_test::EngineTest {
 protected:
  // The type has to be registered before a scene is built, since the scene document names it as
  // text.
  GroupedFieldTest() { engine::Registry::instance().add<GroupedProbe>(); }

  // A holder with a labelled child and a sibling, its probe's fields set as the scene file says.
  std::vector<std::string> build_holder(const json& fields) {
    // Ids equal names here, so a reference written in a field and a lookup through named() mean
    // the same object. Label is a child of Holder and Side stands outside it, which is what the
    // copy test relies on.
    json doc = {{"name", "Grouped"},
                {"objects",
                 {{{"id", "Holder"},
                   {"name", "Holder"},
                   {"components", {{{"type", "GroupedProbe"}, {"fields", fields}}}},
                   {"children",
                    {{{"id", "Label"}, {"name", "Label"}, {"components", {{{"type", "Text"}}}}}}}},
                  {{"id", "Side"}, {"name", "Side"}}}}};
    // A build is either ended or aborted, never left open, so a test can call this again on the
    // same engine after a failed build, as the loop over bad values does.
    engine().begin_build();
    auto problems = engine::build_scene_document(engine(), doc, "grouped.json");
    if (problems.empty())
      engine().end_build();
    else
      engine().abort_build();
    return problems;
  }
  // Gives null for a name the type does not have. The type itself is looked up without a check, so
  // the fixture's registration must have run.
  static const engine::FieldInfo* field(const std::string& name) {
    return engine::Registry::instance().find("GroupedProbe")->find_field(name);
  }
  // Goes through the field table and the codec, not through the C++ member, so it sees what a
  // scene file or a tool would see. The name must be a known field.
  static json read(GroupedProbe& probe, const std::string& name) {
    const engine::FieldInfo* f = field(name);
    return engine::encode_value(f->type, f->of(&probe));
  }
  GroupedProbe& probe() { return *named("Holder").get_component<GroupedProbe>(); }
};

TEST_F(GroupedFieldTest, AGroupedFieldLoadsReadsAndWritesAsItsFlatTwin) {
  json fields = json::object();
  // Both names of a pair get the same value, so any difference found later comes from how the
  // field is handled.
  for (const Twin& t : kTwins) fields[t.flat] = fields[t.grouped] = t.value;
  auto problems = build_holder(fields);
  ASSERT_TRUE(problems.empty()) << problems.front();

  GroupedProbe& p = probe();
  // Equal encodings show that the twins agree, not where the value lies: a grouped name that
  // resolved to the flat member would pass this loop as well. The direct member checks after it
  // rule that out.
  for (const Twin& t : kTwins) {
    SCOPED_TRACE(t.grouped);
    ASSERT_NE(field(t.grouped), nullptr);
    EXPECT_EQ(field(t.grouped)->type.kind, field(t.flat)->type.kind);
    EXPECT_EQ(read(p, t.grouped), read(p, t.flat));
  }
  // The scene's values landed in the group's members themselves.
  EXPECT_EQ(p.panel.count, 7);
  EXPECT_EQ(p.panel.target.get(), &named("Side"));
  EXPECT_EQ(p.panel.caption.get(), named("Label").get_component<engine::Text>());
  EXPECT_EQ(p.panel.dial, Dial::High);
  EXPECT_EQ(p.count, 7) << "the flat twin is a member of its own";

  // A write through the table (as a tool writes) changes the group's member and nothing else.
  engine::DecodeContext ctx;
  // Resolves the one path this test writes; another path would give null.
  ctx.object = [this](const std::string& path) -> engine::SceneObject* {
    return path == "Side" ? &named("Side") : nullptr;
  };
  const engine::FieldInfo* count = field("panelCount");
  engine::decode_value(count->type, count->of(&p), json(11), ctx, "panelCount");
  const engine::FieldInfo* items = field("panelItems");
  // The braces make a JSON array with one element, where json("Side") would be a plain string. The
  // write replaces the list, so three items become one.
  engine::decode_value(items->type, items->of(&p), json{"Side"}, ctx, "panelItems");
  ASSERT_TRUE(ctx.errors.empty()) << ctx.errors.front();
  EXPECT_EQ(p.panel.count, 11);
  ASSERT_EQ(p.panel.items.size(), 1u);
  EXPECT_EQ(p.panel.items[0].get(), &named("Side"));
  EXPECT_EQ(p.count, 7);
  EXPECT_EQ(p.items.size(), 3u);
}

TEST_F(GroupedFieldTest, AGroupedBindingRunsAndACopyRedirectsItAsAFlatOne) {
  json fields = json::object();
  for (const Twin& t : kTwins) fields[t.flat] = fields[t.grouped] = t.value;
  auto problems = build_holder(fields);
  ASSERT_TRUE(problems.empty()) << problems.front();

  for (auto& call : probe().panel.onUse) call.invoke();
  // A single 3 shows that the grouped binding ran once and that the flat one, which has the same
  // target and argument, did not run with it.
  EXPECT_EQ(probe().heard, std::vector<int>{3});

  engine::SceneObject& copy = engine().instantiate(named("Holder"));
  auto* cp = copy.get_component<GroupedProbe>();
  ASSERT_NE(cp, nullptr);
  // Label is Holder's one child, so the copy's first child is the copy of Label.
  engine::SceneObject* copied_label = copy.child(0);
  ASSERT_NE(copied_label, nullptr);
  for (const Twin& t : kTwins) {
    SCOPED_TRACE(t.grouped);
    EXPECT_EQ(read(*cp, t.grouped), read(*cp, t.flat));
  }
  // References to objects inside the copied tree move to their copies: Label to the copied label,
  // and the binding's target, Holder, to the copy itself.
  EXPECT_EQ(cp->panel.caption.get(), copied_label->get_component<engine::Text>());
  EXPECT_EQ(cp->panel.items[1].get(), copied_label);
  EXPECT_EQ(cp->panel.items[0].get(), &named("Side")) << "an outside reference stays";
  EXPECT_EQ(cp->panel.onUse[0].target.get(), &copy);
  EXPECT_EQ(probe().panel.onUse[0].target.get(), &named("Holder")) << "the original is untouched";
}

TEST_F(GroupedFieldTest, OnlyTheFlatNameIsKnownAndABadValueNamesIt) {
  struct Case {
    json fields;
    const char* problem;
  };
  // Each entry holds one bad field, so the demand for exactly one problem also shows that a fault
  // brings no follow-on messages. Flat and grouped versions of the same mistake differ only in the
  // name reported.
  const Case cases[] = {
      {{{"panel", {{"count", 1}}}}, "GroupedProbe: unknown field 'panel'"},
      {{{"panel.count", 1}}, "GroupedProbe: unknown field 'panel.count'"},
      {{{"panelCount", "many"}}, "GroupedProbe.panelCount: expected an integer"},
      {{{"count", "many"}}, "GroupedProbe.count: expected an integer"},
      {{{"panelTarget", "Ghost"}}, "GroupedProbe.panelTarget: dangling reference 'Ghost'"},
      {{{"panelCaption", "Side"}}, "GroupedProbe.panelCaption: 'Side' has no Text"},
      {{{"panelDial", "Middle"}}, "GroupedProbe.panelDial: expected one of \"Low\", \"High\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.dump());
    auto problems = build_holder(c.fields);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr(c.problem));
  }
  // The group is storage and not a field, so neither its own name nor a dotted path can be looked
  // up.
  EXPECT_EQ(field("panel"), nullptr);
  EXPECT_EQ(field("panel.count"), nullptr);
}

}  // namespace

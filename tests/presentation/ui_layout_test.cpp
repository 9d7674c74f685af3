// The interface layout the window draws and the presses it takes, on small scene documents.
#include "apps/presentation/view/ui_layout.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/data/scene_loader.hpp"
#include "platform/input/register.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;
// The centre is (480, 270). Screen rectangles start at the top left with y growing downwards,
// while anchors and positions in the documents have y growing upwards.
constexpr glm::vec2 kLayoutScreen{960.0f, 540.0f};

// Builds a small scene document from JSON pieces and runs one frame, so each test can lay out,
// draw and press a known set of elements.
class UiLayoutTest : public cafe_test::EngineTest {
 protected:
  void build(const json& objects) {
    // Done before the document is loaded, because one of the tests builds a TouchAxisButton from
    // it.
    input::register_input();  // the on-screen controls
    json doc = {{"name", "test"}, {"objects", objects}};
    engine().begin_build();
    auto problems = engine::build_scene_document(engine(), doc, "ui.json");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(problems.empty()) << problems.front();
    engine().end_build();
    frames(1);
  }
  // Looks in the current engine, so a reference obtained here must not be kept once a test
  // replaces that engine.
  engine::SceneObject& named(const std::string& name) {
    return cafe_test::object_named(engine(), name);
  }
  static json canvas() {
    return {
        {"id", "Canvas"}, {"name", "Canvas"}, {"components", json::array({{{"type", "Canvas"}}})}};
  }
  // The id equals the name, so parents and click targets can be given by name, and names must be
  // unique within a document. Fields left out of the rect keep their defaults, which centre the
  // element in its parent.
  static json element(const std::string& name, const std::string& parent, json rect,
                      json more = json::array()) {
    json comps = json::array({{{"type", "RectTransform"}, {"fields", rect}}});
    for (auto& c : more) comps.push_back(c);
    return {{"id", name}, {"name", name}, {"parent", parent}, {"components", comps}};
  }
  static json image(json color) { return {{"type", "Image"}, {"fields", {{"color", color}}}}; }
  static json button(json fields) { return {{"type", "Button"}, {"fields", fields}}; }
};

// The expected rectangle is the left edge, top edge, width and height in screen units.
struct RectCase {
  const char* what;
  json rect;
  cafe_app::Rect expected;
};

TEST_F(UiLayoutTest, RectanglesFollowAnchorsPivotAndParent) {
  // The size is the anchors' share of the parent plus sizeDelta: stretched, 960 - 40 = 920 wide
  // and 540 - 20 = 520 high. The pivot is the point of the element that sits at the anchor plus
  // anchoredPosition: in the lower right case it is at (940, 520), so the 180 x 60 box starts at
  // (760, 460).
  const RectCase cases[] = {
      {"centred fixed size", {{"sizeDelta", {200, 100}}}, {380, 220, 200, 100}},
      {"moved up from the centre (y up)",
       {{"sizeDelta", {200, 100}}, {"anchoredPosition", {0, 100}}},
       {380, 120, 200, 100}},
      {"stretched over the parent with a margin",
       {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-40, -20}}},
       {20, 10, 920, 520}},
      {"top bar, pivot at its top",
       {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}, {"sizeDelta", {0, 80}}},
       {0, 0, 960, 80}},
      {"lower right corner with a pivot there",
       {{"anchorMin", {1, 0}},
        {"anchorMax", {1, 0}},
        {"pivot", {1, 0}},
        {"anchoredPosition", {-20, 20}},
        {"sizeDelta", {180, 60}}},
       {760, 460, 180, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds its own Canvas and E, so it needs an empty engine; the old one is destroyed
    // before the new one is made.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    build({canvas(), element("E", "Canvas", c.rect, json::array({image({1, 0, 0, 1})}))});
    auto r = cafe_app::screen_rect(named("E"), kLayoutScreen);
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->x, c.expected.x);
    EXPECT_FLOAT_EQ(r->y, c.expected.y);
    EXPECT_FLOAT_EQ(r->w, c.expected.w);
    EXPECT_FLOAT_EQ(r->h, c.expected.h);
    // The draw list puts the image where the rectangle says.
    auto ui = cafe_app::build_ui(engine(), kLayoutScreen);
    // The canvas adds no item of its own, so the only entry is E's image.
    ASSERT_EQ(ui.items.size(), 1u);
    EXPECT_FLOAT_EQ(ui.items[0].rect.x, c.expected.x);
    EXPECT_FLOAT_EQ(ui.items[0].rect.y, c.expected.y);
  }
}

TEST_F(UiLayoutTest, ChildrenAreLaidOutInTheirParentAndScaledWithIt) {
  build(
      {canvas(),
       element("Panel", "Canvas", {{"sizeDelta", {400, 200}}}, json::array({image({0, 0, 0, 1})})),
       element("Corner", "Panel",
               {{"anchorMin", {0, 0}},
                {"anchorMax", {0, 0}},
                {"pivot", {0, 0}},
                {"sizeDelta", {50, 40}}},
               json::array({image({1, 1, 1, 1})}))});
  auto corner = cafe_app::screen_rect(named("Corner"), kLayoutScreen);
  ASSERT_TRUE(corner);
  EXPECT_FLOAT_EQ(corner->x, 280);  // panel spans x 280..680, y 170..370
  EXPECT_FLOAT_EQ(corner->y, 330);
  // A pop-up growing from its centre takes its children along.
  named("Panel").transform().set_local_scale({0.5f, 0.5f, 1.0f});
  // At half size the panel spans x 380..580 and y 220..320 around the same centre. The corner
  // shrinks to 25 x 20 and still sits in the panel's lower left, so its top is 320 - 20 = 300.
  corner = cafe_app::screen_rect(named("Corner"), kLayoutScreen);
  EXPECT_FLOAT_EQ(corner->x, 380);
  EXPECT_FLOAT_EQ(corner->y, 300);
  EXPECT_FLOAT_EQ(corner->w, 25);
  EXPECT_FLOAT_EQ(corner->h, 20);
}

TEST_F(UiLayoutTest, WhatIsDrawnFollowsActiveEnabledAlphaAndFill) {
  // All five are siblings on one canvas, so their order here is the order in which they should be
  // drawn.
  build({canvas(),
         element("Shown", "Canvas", {{"sizeDelta", {10, 10}}}, json::array({image({1, 0, 0, 1})})),
         element("Hidden", "Canvas", {{"sizeDelta", {10, 10}}}, json::array({image({0, 1, 0, 1})})),
         element("Faded", "Canvas", {{"sizeDelta", {10, 10}}},
                 json::array({{{"type", "CanvasGroup"}, {"fields", {{"alpha", 0.5}}}},
                              image({0, 0, 1, 1})})),
         element("Bar", "Canvas", {{"sizeDelta", {300, 20}}},
                 json::array({{{"type", "Image"},
                               {"fields", {{"color", {1, 1, 1, 1}}, {"fillAmount", 0.25}}}}})),
         element("Label", "Canvas", {{"sizeDelta", {100, 30}}},
                 json::array(
                     {{{"type", "Text"}, {"fields", {{"text", "Level 1"}, {"fontSize", 20}}}}}))});
  named("Hidden").set_active(false);
  auto ui = cafe_app::build_ui(engine(), kLayoutScreen);
  std::vector<std::string> drawn;
  for (auto& i : ui.items) drawn.push_back(i.object->name());
  EXPECT_EQ(drawn, (std::vector<std::string>{"Shown", "Faded", "Bar", "Label"}));
  // The image's own alpha of 1 is multiplied by the group's 0.5.
  EXPECT_FLOAT_EQ(ui.items[1].color.a, 0.5f);
  EXPECT_FLOAT_EQ(ui.items[2].rect.w, 75.0f);  // a quarter of the bar, from the left
  // The texture is cut at the same quarter as the rectangle, so a partly filled bar shows part of
  // its picture and not a squeezed whole.
  EXPECT_FLOAT_EQ(ui.items[2].uv1.x, 0.25f);
  EXPECT_EQ(ui.items[3].kind, cafe_app::UiItem::Kind::Text);
  EXPECT_EQ(ui.items[3].text, "Level 1");

  // Only the component is switched off here; the object stays active, and still nothing under it
  // is drawn.
  named("Canvas").get_component<engine::Canvas>()->set_enabled(false);
  EXPECT_TRUE(cafe_app::build_ui(engine(), kLayoutScreen).items.empty());
}

TEST_F(UiLayoutTest, PressesReachTheTopmostElementOnly) {
  // Both buttons would hide Title, so whether Title is still active tells if a click ran. Title
  // itself lies at y 45..95, away from every press below. Cover comes last and so lies on top of
  // the rest.
  build({canvas(),
         element("Play", "Canvas", {{"sizeDelta", {200, 80}}},
                 json::array({image({0, 1, 0, 1}),
                              button({{"onClick", json::array({{{"target", "Title"},
                                                                {"op", "set_active"},
                                                                {"arg", false}}})}})})),
         element("Title", "Canvas", {{"anchoredPosition", {0, 200}}, {"sizeDelta", {200, 50}}},
                 json::array({image({1, 1, 1, 1})})),
         element("Locked", "Canvas", {{"anchoredPosition", {300, 0}}, {"sizeDelta", {100, 80}}},
                 json::array({image({0, 0, 1, 1}),
                              button({{"interactable", false},
                                      {"onClick", json::array({{{"target", "Title"},
                                                                {"op", "set_active"},
                                                                {"arg", false}}})}})})),
         element("Cover", "Canvas",
                 {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                 json::array({image({0, 0, 0, 0.8})}))});
  const glm::vec2 play_centre{480, 270}, locked_centre{780, 270};

  // A panel over the screen takes the press; the button under it does not run.
  auto ui = cafe_app::build_ui(engine(), kLayoutScreen);
  // True means that the interface took the press, not that a button ran: Cover has no button at
  // all.
  EXPECT_TRUE(cafe_app::press_at(ui, play_centre));
  EXPECT_TRUE(named("Title").active_self());

  named("Cover").set_active(false);
  // A frame is a list made at one moment, so it has to be built again after Cover is switched off.
  ui = cafe_app::build_ui(engine(), kLayoutScreen);
  // Not interactable: drawn grey (its blue gone) and dead.
  const cafe_app::UiItem* locked = nullptr;
  // Fully transparent items are skipped, so the colour checked below is one that can be seen.
  for (auto& i : ui.items)
    if (i.object == &named("Locked") && i.color.a > 0.0f) locked = &i;
  ASSERT_NE(locked, nullptr);
  EXPECT_GT(locked->color.r, 0.0f);
  EXPECT_FLOAT_EQ(locked->color.r, locked->color.b);
  // A dead button still takes its press; it does not let it through to the view behind.
  EXPECT_TRUE(cafe_app::press_at(ui, locked_centre));
  EXPECT_TRUE(named("Title").active_self());
  // Outside every element the press belongs to the view.
  EXPECT_FALSE(cafe_app::press_at(ui, {10, 10}));
  EXPECT_TRUE(named("Title").active_self());
  // The press that works comes last: once Title is hidden, a wrongly run click could no longer be
  // noticed.
  EXPECT_TRUE(cafe_app::press_at(ui, play_centre));
  EXPECT_FALSE(named("Title").active_self());
}

// One modal at a time: a panel's dimming on the HUD covers the on-screen controls of a canvas
// sorted above it, as it covers its own canvas; a pop-up of that upper canvas stays above both.
TEST_F(UiLayoutTest, AnOpenPanelsDimmingCoversTheControlsOfEveryCanvas) {
  const json full = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
  // Pause and Offer each cover the screen and hold a button, which makes them panels; Fade covers
  // it with no button inside. Controls has sorting order 1, so Use would normally be drawn above
  // everything on Canvas.
  build({canvas(),
         element("Pause", "Canvas", full, json::array({image({0, 0, 0, 0.8})})),
         element("Resume", "Pause", {{"anchoredPosition", {0, 200}}, {"sizeDelta", {200, 60}}},
                 json::array({image({1, 1, 1, 1}), button(json::object())})),
         {{"id", "Controls"},
          {"name", "Controls"},
          {"components", json::array({{{"type", "Canvas"}, {"fields", {{"sortingOrder", 1}}}}})}},
         element("Use", "Controls", {{"sizeDelta", {90, 90}}},
                 json::array({image({0.2, 0.2, 0.2, 0.9}),
                              {{"type", "TouchAxisButton"}, {"fields", {{"axis", "Use"}}}}})),
         element("Offer", "Controls", full, json::array({image({0, 0, 0, 0.6})})),
         element("Watch", "Offer", {{"anchoredPosition", {0, -200}}, {"sizeDelta", {200, 60}}},
                 json::array({image({1, 1, 1, 1}), button(json::object())})),
         // A bare full-screen picture (a fade) is a transition, not a panel: it lowers nothing.
         element("Fade", "Canvas", full, json::array({image({0, 0, 0, 1})}))});
  // Fade is the last child of Canvas and covers the screen, so it stays off until its own check at
  // the end.
  named("Fade").set_active(false);
  // Resume sits 200 units above the centre, at y = 270 - 200 = 70, clear of the Use button, which
  // spans y 225..315.
  const glm::vec2 use_centre{480, 270}, resume_centre{480, 70};
  // Gives the element's place in the draw list, where a higher number is drawn later and so lies
  // on top; -1 means it is not drawn.
  auto drawn_at = [](const cafe_app::UiFrame& ui, const engine::SceneObject& o) {
    for (std::size_t i = 0; i < ui.items.size(); ++i)
      if (ui.items[i].object == &o) return static_cast<int>(i);
    return -1;
  };
  const struct {
    const char* what;
    bool pause, offer;
    const char* pressed;  // the element a press on the Use button reaches
    // Read only in the cases where Pause is open.
    bool use_under_pause;
  } cases[] = {
      {"playing: the control takes the press", false, false, "Use", false},
      {"paused: the dimming covers the control and takes its press", true, false, "Pause", true},
      {"the upper canvas's own pop-up over the pause panel", true, true, "Offer", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both panels are set in every case, so no case depends on the one before it.
    named("Pause").set_active(c.pause);
    named("Offer").set_active(c.offer);
    const cafe_app::UiFrame ui = cafe_app::build_ui(engine(), kLayoutScreen);
    const cafe_app::PointerHit hit = cafe_app::pointer_hit(ui, use_centre);
    ASSERT_NE(hit.element, nullptr);
    EXPECT_EQ(hit.element->name(), c.pressed);
    // The axis button is reported only when the press reaches Use itself; under a panel the hold
    // must not start.
    EXPECT_EQ(hit.axis_button != nullptr, !c.pause && !c.offer);
    if (c.pause) {
      EXPECT_EQ(drawn_at(ui, named("Use")) < drawn_at(ui, named("Pause")), c.use_under_pause);
      // The panel's children have to stay above its dimming, or the pause could not be left.
      EXPECT_LT(drawn_at(ui, named("Pause")), drawn_at(ui, named("Resume")));
      // Offer covers the whole screen too, so when it is open it also takes the press meant for
      // Resume.
      EXPECT_EQ(cafe_app::pointer_hit(ui, resume_centre).element->name(),
                c.offer ? "Offer" : "Resume");
    }
    if (c.offer) {
      // Resume is already above Pause, so being above Resume puts Offer over the whole pause
      // panel.
      EXPECT_GT(drawn_at(ui, named("Offer")), drawn_at(ui, named("Resume")));
    }
  }
  named("Pause").set_active(false);
  named("Offer").set_active(false);
  named("Fade").set_active(true);
  const cafe_app::UiFrame faded = cafe_app::build_ui(engine(), kLayoutScreen);
  // Fade is opaque and covers the screen, yet with no button in it the usual canvas order holds
  // and Use keeps its press.
  EXPECT_GT(drawn_at(faded, named("Use")), drawn_at(faded, named("Fade")));
  EXPECT_NE(cafe_app::pointer_hit(faded, use_centre).axis_button, nullptr);
}

TEST_F(UiLayoutTest, AnInvisibleGroupTakesNoPresses) {
  // Play's click switches Play itself off, which shows that the click ran. Fade's image is opaque
  // and lies on top; only its group's alpha of 0 makes it invisible.
  build({canvas(),
         element("Play", "Canvas", {{"sizeDelta", {200, 80}}},
                 json::array({image({0, 1, 0, 1}),
                              button({{"onClick", json::array({{{"target", "Play"},
                                                                {"op", "set_active"},
                                                                {"arg", false}}})}})})),
         element("Fade", "Canvas",
                 {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                 json::array({{{"type", "CanvasGroup"}, {"fields", {{"alpha", 0}}}},
                              image({0, 0, 0, 1})}))});
  auto ui = cafe_app::build_ui(engine(), kLayoutScreen);
  // The press goes through the invisible cover to the button, which runs at once.
  EXPECT_TRUE(cafe_app::press_at(ui, {480, 270}));
  EXPECT_FALSE(named("Play").active_self());
}

TEST_F(UiLayoutTest, ASliderTakesTheValueUnderThePress) {
  build({canvas(), element("Volume", "Canvas", {{"sizeDelta", {200, 20}}},
                           json::array({{{"type", "Slider"},
                                         {"fields", {{"minValue", 0}, {"maxValue", 10}}}}}))});
  auto ui = cafe_app::build_ui(engine(), kLayoutScreen);
  // The slider spans x 380..580, so a press 150 units in is at 150 / 200 = 0.75 of its width, and
  // 0.75 of the range 0..10 is 7.5. It has no image of its own and still takes the press.
  EXPECT_TRUE(cafe_app::press_at(ui, {380 + 150, 270}));
  EXPECT_FLOAT_EQ(named("Volume").get_component<engine::Slider>()->value(), 7.5f);
}

}  // namespace

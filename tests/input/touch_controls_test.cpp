// The on-screen controls a scene places: a button holds its axis while pressed, the stick turns
// a finger's offset into the move axes within the unit circle, both let go when the game hides
// them, and both come from scene data like the engine's own components.
#include "platform/input/touch_controls.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/data/scene_loader.hpp"
#include "platform/input/register.hpp"
#include "platform/input/touch_input.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using input::TouchInput;

class TouchControlsTest : public cafe_test::EngineTest {
 protected:
  TouchControlsTest() {
    input::register_input();
    TouchInput::reset();
  }
  ~TouchControlsTest() override { TouchInput::reset(); }

  template <class T>
  T& control(const std::string& name) {
    return *engine().create_object(name).add_component<T>();
  }
};

TEST_F(TouchControlsTest, AButtonHoldsItsAxisWhilePressed) {
  auto& use = control<input::TouchAxisButton>("UseButton");
  use.axis = "Use";
  use.press();
  EXPECT_TRUE(use.held());
  EXPECT_EQ(TouchInput::get_axis("Use"), 1.0f);
  EXPECT_EQ(TouchInput::get_axis("Fire"), 0.0f);
  frames(1);
  use.release();
  EXPECT_FALSE(use.held());
  EXPECT_EQ(TouchInput::get_axis("Use"), 0.0f);
}

// What the game reads each frame: the axis as a component's per-frame call sees it.
class AxisReader : public engine::Component {
 public:
  static constexpr const char* kTypeName = "AxisReader";
  std::string axis;
  std::vector<float> seen;
  void on_frame() override { seen.push_back(TouchInput::get_axis(axis)); }
  static void describe(engine::TypeBuilder<AxisReader>&) {}
};

// A finger down and up before a frame ran (a quick tap, or both events in one batch) is still a
// press the game sees, for exactly one frame; a press that outlives a frame lets go at once.
TEST_F(TouchControlsTest, ATapQuickerThanAFrameIsSeenForOneFrame) {
  auto& use = control<input::TouchAxisButton>("UseButton");
  use.axis = "Use";
  auto& reader = *engine().create_object("Player").add_component<AxisReader>();
  reader.axis = "Use";
  frames(1);

  use.press();
  use.release();
  EXPECT_EQ(TouchInput::get_axis("Use"), 1.0f) << "held until a frame has seen it";
  frames(3);
  EXPECT_EQ(reader.seen, (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(use.held());

  // Tapped again while the first tap waits: the second press holds until its own release.
  reader.seen.clear();
  use.press();
  use.release();
  use.press();
  frames(2);
  EXPECT_TRUE(use.held());
  use.release();
  frames(1);
  EXPECT_EQ(reader.seen, (std::vector<float>{1.0f, 1.0f, 0.0f}));

  // Hidden while a tap waits: it lets go with the button.
  use.press();
  use.release();
  use.object().set_active(false);
  EXPECT_EQ(TouchInput::get_axis("Use"), 0.0f);
  EXPECT_FALSE(use.held());
}

TEST_F(TouchControlsTest, AnIdleControlLeavesTheAxesAlone) {
  // What the runner's `axis` command (or a keyboard) set stays set when a control that nobody
  // touches is released or hidden.
  auto& fire = control<input::TouchAxisButton>("AttackButton");
  fire.axis = "Fire";
  auto& stick = control<input::TouchStick>("Joystick");
  TouchInput::set_axis("Fire", 1.0f);
  TouchInput::set_axis("Vertical", 0.5f);
  fire.release();
  stick.release();
  fire.object().set_active(false);
  stick.object().set_active(false);
  EXPECT_EQ(TouchInput::get_axis("Fire"), 1.0f);
  EXPECT_EQ(TouchInput::get_axis("Vertical"), 0.5f);
}

TEST_F(TouchControlsTest, HidingAHeldControlLetsGoOfItsAxes) {
  engine::SceneObject& panel = engine().create_object("TouchControlPanel");
  auto* fire =
      engine().create_object("AttackButton", &panel).add_component<input::TouchAxisButton>();
  fire->axis = "Fire";
  auto* stick = engine().create_object("Joystick", &panel).add_component<input::TouchStick>();
  fire->press();
  stick->hold({0.0f, 80.0f}, {160.0f, 160.0f});
  ASSERT_EQ(TouchInput::get_axis("Fire"), 1.0f);
  ASSERT_EQ(TouchInput::get_axis("Vertical"), 1.0f);
  panel.set_active(false);
  EXPECT_FALSE(fire->held());
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(TouchInput::get_axis("Fire"), 0.0f);
  EXPECT_EQ(TouchInput::get_axis("Vertical"), 0.0f);
}

TEST_F(TouchControlsTest, TheStickDeflectsByTheOffsetOverHalfTheSmallerSide) {
  struct Case {
    const char* name;
    glm::vec2 offset, size, expected;
  } cases[] = {
      {"centre", {0, 0}, {160, 160}, {0, 0}},
      {"half way right", {40, 0}, {160, 160}, {0.5f, 0}},
      {"full up", {0, 80}, {160, 160}, {0, 1}},
      {"diagonal inside", {-24, -32}, {160, 160}, {-0.3f, -0.4f}},
      {"beyond the rim keeps the direction", {0, -400}, {160, 160}, {0, -1}},
      {"beyond the rim on a diagonal", {300, 400}, {160, 160}, {0.6f, 0.8f}},
      {"a wide stick uses its height", {50, 0}, {400, 100}, {1, 0}},
      {"a tall stick uses its width", {0, 25}, {100, 400}, {0, 0.5f}},
      {"no size gives nothing", {10, 10}, {0, 160}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec2 d = input::TouchStick::deflection_at(c.offset, c.size);
    EXPECT_NEAR(d.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(d.y, c.expected.y, 1e-5f);
  }
}

TEST_F(TouchControlsTest, AHeldStickDrivesTheMoveAxesUntilReleased) {
  auto& stick = control<input::TouchStick>("Joystick");
  stick.hold({40.0f, -20.0f}, {160.0f, 160.0f});
  EXPECT_TRUE(stick.held());
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Horizontal"), 0.5f);
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Vertical"), -0.25f);
  stick.hold({-200.0f, 0.0f}, {160.0f, 160.0f});  // the finger slid out past the rim
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Horizontal"), -1.0f);
  EXPECT_FLOAT_EQ(TouchInput::get_axis("Vertical"), 0.0f);
  stick.release();
  EXPECT_EQ(stick.deflection(), glm::vec2(0.0f));
  EXPECT_EQ(TouchInput::get_axis("Horizontal"), 0.0f);
  EXPECT_EQ(TouchInput::get_axis("Vertical"), 0.0f);
}

TEST_F(TouchControlsTest, SceneDataPlacesThemAndACopyIsNotHeld) {
  const nlohmann::json doc = nlohmann::json::parse(R"({"name": "T", "objects": [
    {"id": "Use", "name": "UseButton", "components": [
      {"type": "TouchAxisButton", "fields": {"axis": "Use"}}]},
    {"id": "Stick", "name": "Joystick", "components": [{"type": "TouchStick"}]}
  ]})");
  engine().begin_build();
  const auto problems = engine::build_scene_document(engine(), doc, "controls.json");
  ASSERT_TRUE(problems.empty()) << problems.front();
  engine().end_build();
  input::TouchAxisButton* use = nullptr;
  input::TouchStick* stick = nullptr;
  engine().for_each_object([&](engine::SceneObject& o) {
    if (auto* b = o.get_component<input::TouchAxisButton>()) use = b;
    if (auto* s = o.get_component<input::TouchStick>()) stick = s;
  });
  ASSERT_TRUE(use && stick);
  EXPECT_EQ(use->axis, "Use");

  use->press();
  engine::SceneObject& copy = engine().instantiate(use->object());
  auto* copied = copy.get_component<input::TouchAxisButton>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->axis, "Use");
  EXPECT_FALSE(copied->held());
}

}  // namespace

// Menu effects on small hand-built fixtures: the slide-in panels, the storm routine and the
// sparkles.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "game/menus/MainMenuGame.hpp"
#include "game/menus/menu_effects.hpp"
#include "platform/engine/components/animation.hpp"
#include "tests/game/menus_fixture.hpp"

namespace menus_test {
namespace {

class SlideInTest : public MenuUnitTest {
 protected:
  // The screen size is the distance a panel starts away from its resting place: 960 sideways and
  // 540 up or down.
  SlideInTest() { engine::Screen::set_size(960, 540); }

  // A panel resting at (10, 20); it wakes (and slides out) when shown.
  UISlideIn& panel(SlideType type, float smooth) {
    engine::SceneObject& o = engine().create_object("Panel");
    // The object is inactive while the component is added and filled in, because the slide reads
    // its type and factor on waking. Activating it earlier would start the slide with the default
    // values.
    o.set_active(false);
    rect_ = o.add_component<engine::RectTransform>();
    rect_->anchoredPosition = {10.0f, 20.0f};
    UISlideIn* slide = o.add_component<UISlideIn>();
    slide->slideType = type;
    slide->smooth = smooth;
    // `rect_` and `object_` follow the panel made last. After a second call position() reads the
    // new panel, and the first can no longer be reached through them.
    object_ = &o;
    o.set_active(true);
    return *slide;
  }
  glm::vec2 position() const { return rect_->anchoredPosition; }

  engine::RectTransform* rect_ = nullptr;
  engine::SceneObject* object_ = nullptr;
};

struct SlideCase {
  const char* name;
  SlideType type;
  glm::vec2 shown_at;  // where showing the panel puts it
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const SlideCase& c, std::ostream* os) {
  *os << c.name;
}

class SlideFromEdgeTest : public SlideInTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideFromEdgeTest, StartsOneScreenOutAndClosesTheSameShareOfTheGapEachFrame) {
  const SlideCase c = GetParam();
  panel(c.type, 0.1f);
  // Checked before any frame has run, so showing the panel must itself move it to the edge;
  // otherwise it would flash at its resting place.
  EXPECT_FLOAT_EQ(position().x, c.shown_at.x);
  EXPECT_FLOAT_EQ(position().y, c.shown_at.y);
  // smoothstep of 0.1: w = 3(0.01) - 2(0.001) = 0.028 of the remaining distance per frame.
  glm::vec2 expected = c.shown_at;
  // From the right, the gap is 960 at first, so frame one moves 960 * 0.028 = 26.88 to x = 943.12,
  // and frame two moves 933.12 * 0.028 = 26.13 to about 916.99. The steps shrink because each
  // takes a share of what is left.
  for (int frame = 0; frame < 3; ++frame) {
    frames(1);
    expected += (glm::vec2(10.0f, 20.0f) - expected) * 0.028f;
    EXPECT_NEAR(position().x, expected.x, 1e-3) << frame;
    EXPECT_NEAR(position().y, expected.y, 1e-3) << frame;
  }
}

// Each start is the resting place (10, 20) shifted by one screen: 10 + 960 = 970, 10 - 960 = -950,
// 20 + 540 = 560 and 20 - 540 = -520. The other coordinate stays untouched.
INSTANTIATE_TEST_SUITE_P(
    Edges, SlideFromEdgeTest,
    ::testing::Values(SlideCase{"FromRight", SlideType::FromRight, {970.0f, 20.0f}},
                      SlideCase{"FromLeft", SlideType::FromLeft, {-950.0f, 20.0f}},
                      SlideCase{"FromTop", SlideType::FromTop, {10.0f, 560.0f}},
                      SlideCase{"FromBottom", SlideType::FromBottom, {10.0f, -520.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlideInTest, FactorsOutsideZeroToOneAreClamped) {
  // Clamped to 1, the smoothstep gives 3 - 2 = 1, so the whole gap closes in one frame. Unclamped,
  // 1.7 would give 3(2.89) - 2(4.913) = -1.156 and push the panel away.
  panel(SlideType::FromRight, 1.7f);
  frames(1);
  EXPECT_FLOAT_EQ(position().x, 10.0f) << "above 1 behaves as 1: at rest in the first frame";
  object_->set_active(false);
  // Clamped to 0 the share is 0 and the panel stays put. Unclamped, -0.5 would give 0.75 + 0.25 =
  // 1 and bring it to rest at once.
  UISlideIn& still = panel(SlideType::FromRight, -0.5f);
  (void)still;
  frames(5);
  EXPECT_FLOAT_EQ(position().x, 970.0f) << "0 or below leaves it off-screen";
}

TEST_F(SlideInTest, ShowingAgainSlidesInAgainAndMidSlideStartsAScreenFurtherOut) {
  panel(SlideType::FromRight, 1.0f);
  frames(1);
  ASSERT_FLOAT_EQ(position().x, 10.0f);
  object_->set_active(false);
  object_->set_active(true);
  EXPECT_FLOAT_EQ(position().x, 970.0f) << "from the same edge after the slide finished";

  UISlideIn& slow = *object_->get_component<UISlideIn>();
  // The panel stands at 970 again after being shown, so one frame at the slower factor leaves it
  // in mid-slide, at about 943.12.
  slow.smooth = 0.1f;
  frames(1);
  const float mid = position().x;
  object_->set_active(false);
  object_->set_active(true);
  // The screen width is added to where the panel stood when it was hidden, not to its resting
  // place: 943.12 + 960 = 1903.12.
  EXPECT_FLOAT_EQ(position().x, mid + 960.0f);
}

// ---- storm and sparkles ----

class StormTest : public MenuUnitTest {
 protected:
  // The controller stays inactive until its three references are set, so the menu wakes with its
  // background and particles in place.
  StormTest() {
    engine::SceneObject& controller = engine().create_object("MainMenuController");
    controller.set_active(false);
    menu_ = controller.add_component<MainMenuGame>();
    engine::SceneObject& bg = engine().create_object("BG1");
    bg_image_ = bg.add_component<engine::Image>();
    engine::SceneObject& storm = engine().create_object("Storm_Particles");
    storm_ = storm.add_component<engine::ParticleSystem>();
    engine::SceneObject& sparkles = engine().create_object("Sparkles_Particles");
    // The sparkles start hidden so that a test can see the handler show them as well as play them.
    sparkles.set_active(false);
    sparkles_ = sparkles.add_component<engine::ParticleSystem>();
    menu_->BG1 = bg.handle();
    menu_->Storm_Particles = storm.handle();
    menu_->Sparkles_Particles = sparkles.handle();
    controller.set_active(true);
    frames(1);  // the first frame starts the storm
  }
  MainMenuGame* menu_ = nullptr;
  engine::Image* bg_image_ = nullptr;
  engine::ParticleSystem* storm_ = nullptr;
  engine::ParticleSystem* sparkles_ = nullptr;
};

TEST_F(StormTest, FlashHidesTheBackgroundForAFifthOfASecondEveryThreePointTwoSeconds) {
  // The times add up from the first frame: 2.95 is before the flash at 3.0, 3.05 is inside it,
  // 3.25 is after its end at 3.2, and 6.45 is past the second flash at 6.2.
  seconds(2.95);
  EXPECT_TRUE(bg_image_->enabled());
  EXPECT_EQ(storm_->plays(), 0);
  seconds(0.1);
  EXPECT_FALSE(bg_image_->enabled());
  EXPECT_EQ(storm_->plays(), 1);
  seconds(0.2);
  EXPECT_TRUE(bg_image_->enabled());
  seconds(3.2);
  EXPECT_EQ(storm_->plays(), 2);
}

TEST_F(StormTest, TwoMoreRoutinesGiveThreeInterleavedCycles) {
  seconds(1);
  // Each call starts a further routine beside the running one instead of restarting it, and each
  // has its own three-second wait.
  menu_->BG_Handler();
  seconds(1);
  menu_->BG_Handler();
  seconds(8);  // ten seconds in all
  // Flashes at about 3.0, 6.2, 9.4 (first frame), 4.0, 7.2 and 5.0, 8.2 (the two calls).
  EXPECT_EQ(storm_->plays(), 7);
}

TEST_F(StormTest, StormEndsWithTheMenu) {
  seconds(3.1);
  ASSERT_EQ(storm_->plays(), 1);
  // The storm's particle system sits on another object, so it outlives the menu and its play count
  // can still be read. A routine that went on would have raised it three times in these ten
  // seconds.
  engine().destroy(menu_->object());
  seconds(10);
  EXPECT_EQ(storm_->plays(), 1);
}

TEST_F(StormTest, SparklesShowAndPlayThroughTheMenuInstance) {
  // The handler is given no reference to the menu; it finds the menu through
  // MainMenuGame::Instance, which StormTest's controller has set by now.
  engine::SceneObject& button = engine().create_object("SparklesButton");
  SparklesHandler* handler = button.add_component<SparklesHandler>();
  handler->SparklesHandler_Func();
  EXPECT_TRUE(sparkles_->object().active_self());
  EXPECT_EQ(sparkles_->plays(), 1);
  EXPECT_TRUE(sparkles_->isPlaying());

  // Without a menu there is nothing to play.
  MainMenuGame::Instance = engine::Handle<MainMenuGame>();
  handler->SparklesHandler_Func();
  EXPECT_EQ(sparkles_->plays(), 1);
}

}  // namespace
}  // namespace menus_test

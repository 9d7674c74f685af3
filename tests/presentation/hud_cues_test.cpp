// The drawn cues as plain items: the goal marker over the view or at its edge, never over the
// crosshair, and the minimap of the surroundings around the player.
#include "apps/presentation/view/hud_cues.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr glm::vec2 kCueScreen{960.0f, 540.0f};
constexpr glm::vec3 kEye{0.0f, 1.6f, 0.0f};
constexpr engine::Color kGoal{1.0f, 0.25f, 0.85f, 1.0f};

// A view from the eye along +z, as the player's view at the start of a level.
cafe_app::SceneView view_ahead() {
  cafe_app::SceneView v;
  // The engine's cameras look along +z with x to the right; OpenGL's look along -z.
  v.view =
      glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::translate(glm::mat4(1.0f), -kEye);
  v.projection = glm::perspective(glm::radians(60.0f), kCueScreen.x / kCueScreen.y, 0.05f, 500.0f);
  v.player_view = true;
  return v;
}

bool overlaps(const cafe_app::Rect& a, const cafe_app::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The marker's disc: the round item in the goal's colour.
const cafe_app::UiItem* disc(const std::vector<cafe_app::UiItem>& items) {
  for (const auto& i : items)
    if (i.round && i.color == kGoal) return &i;
  return nullptr;
}

TEST(GoalMarker, PointsAtTheGoalOrTowardItFromTheEdgeAndNeverCoversTheCrosshair) {
  const struct {
    const char* where;
    glm::vec3 goal;
    enum { Middle, RightOfMiddle, RightEdge, LeftEdge } expect;
    const char* arrow;  // the edge arrow, if any
  } cases[] = {
      {"straight ahead at eye height", {0, 1.6f, 5}, decltype(cases[0].expect)::Middle, nullptr},
      {"ahead, a little right", {2, 1.2f, 6}, decltype(cases[0].expect)::RightOfMiddle, nullptr},
      {"far off to the right", {20, 1.6f, 1}, decltype(cases[0].expect)::RightEdge, "\u25B6"},
      {"behind, to the right", {3, 1.6f, -5}, decltype(cases[0].expect)::RightEdge, "\u25B6"},
      {"behind, to the left", {-3, 1.6f, -5}, decltype(cases[0].expect)::LeftEdge, "\u25C0"},
  };
  const cafe_app::Rect zone = cafe_app::crosshair_clear_zone(kCueScreen);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const auto items = cafe_app::goal_marker_items(view_ahead(), kCueScreen, c.goal, kEye, kGoal);
    const auto* d = disc(items);
    ASSERT_NE(d, nullptr);
    const glm::vec2 at = d->rect.center();
    EXPECT_TRUE(at.x >= 0 && at.x <= kCueScreen.x && at.y >= 0 && at.y <= kCueScreen.y);
    switch (c.expect) {
      case decltype(c.expect)::Middle:
        EXPECT_NEAR(at.x, kCueScreen.x / 2, 2.0f);
        EXPECT_LT(at.y, kCueScreen.y / 2) << "above the crosshair, not on it";
        break;
      case decltype(c.expect)::RightOfMiddle:
        EXPECT_GT(at.x, kCueScreen.x / 2 + 40);
        EXPECT_LT(at.x, kCueScreen.x - 60);
        break;
      case decltype(c.expect)::RightEdge:
        EXPECT_GT(at.x, kCueScreen.x - 60);
        break;
      case decltype(c.expect)::LeftEdge:
        EXPECT_LT(at.x, 60);
        break;
    }
    bool arrow = false;
    for (const auto& i : items) {
      EXPECT_FALSE(overlaps(i.rect, zone)) << "'" << i.text << "' covers the crosshair";
      arrow = arrow || (c.arrow && i.text == c.arrow);
    }
    EXPECT_EQ(arrow, c.arrow != nullptr);
  }
  // The distance is written by the marker.
  bool distance = false;
  for (const auto& i :
       cafe_app::goal_marker_items(view_ahead(), kCueScreen, {0, 1.6f, 7}, kEye, kGoal))
    distance = distance || i.text == "7 m";
  EXPECT_TRUE(distance);
}

TEST(Minimap, ShowsTheSurroundingsFromAboveWithThePlayerInTheMiddleAndTheGoalInside) {
  cafe_app::SceneView v = view_ahead();
  auto box = [&](glm::vec3 centre, glm::vec3 size, engine::Color color) {
    cafe_app::MeshDraw d;
    d.model = glm::scale(glm::translate(glm::mat4(1.0f), centre), size);
    d.color = color;
    v.draws.push_back(d);
  };
  const engine::Color wall{0.9f, 0.2f, 0.2f, 1}, floor{0.5f, 0.5f, 0.5f, 1}, roof{0, 0, 1, 1};
  box({0, 1.5f, 4}, {8, 3, 0.2f}, wall);       // a wall 4 m north, across the view
  box({0, -0.05f, 0}, {40, 0.1f, 40}, floor);  // the floor under everything
  box({0, 3.2f, 0}, {40, 0.2f, 40}, roof);     // the ceiling over the player's head
  const cafe_app::Rect area{770, 64, 160, 160};
  cafe_app::CueViewer viewer;
  viewer.feet = {0, 0, 0};
  viewer.forward = {0, 0, 1};
  const auto items = cafe_app::minimap_items(v, area, 24.0f, viewer, glm::vec3(100, 1, 0), kGoal);
  const float k = area.w / 24.0f;
  bool wall_seen = false, floor_first = false, goal_inside = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    EXPECT_GE(it.rect.x, area.x - 8);
    EXPECT_LE(it.rect.x + it.rect.w, area.x + area.w + 8) << "drawn outside the map";
    EXPECT_FALSE(it.color.r == 0 && it.color.g == 0 && it.color.b > 0)
        << "the ceiling hides the room";
    if (!it.round && it.color.r > 0.8f && it.color.g < 0.3f) {
      wall_seen = true;
      // North is up: the wall lies above the middle by its 4 m, across the map.
      EXPECT_NEAR(it.rect.center().y, area.center().y - 4 * k, 2.0f);
      EXPECT_NEAR(it.rect.w, 8 * k, 2.0f);
    }
    if (i == 0) floor_first = !it.round && it.color.r < 0.3f;  // dimmed and under the rest
    if (it.round && it.color == kGoal) {
      goal_inside =
          it.rect.x + it.rect.w <= area.x + area.w + 1 && it.rect.center().x > area.center().x;
    }
  }
  EXPECT_TRUE(wall_seen);
  EXPECT_TRUE(floor_first);
  EXPECT_TRUE(goal_inside) << "a goal beyond the map sits at its edge, on its side";
  // The player: a white disc in the middle and a dot ahead of it, to the north.
  int white = 0;
  for (const auto& it : items)
    if (it.round && it.color == engine::Color{1, 1, 1, 1}) {
      ++white;
      EXPECT_NEAR(it.rect.center().x, area.center().x, 0.5f);
      EXPECT_LE(it.rect.center().y, area.center().y + 0.5f);
    }
  EXPECT_EQ(white, 2);
}

}  // namespace

namespace {

// The ring over garbage being mopped: its dots lit clockwise from the top by the share done.
TEST(ProgressRing, LightsTheShareDoneClockwiseFromTheTop) {
  const glm::vec2 centre{480.0f, 270.0f};
  struct Case {
    float done;
    int lit;
  } cases[] = {{0.0f, 0}, {0.5f, 8}, {1.0f, 16}, {1.7f, 16}, {-0.2f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.done);
    const auto items = cafe_app::progress_ring_items(centre, c.done);
    ASSERT_EQ(items.size(), 32u) << "an outline and a dot for each of 16 places";
    int lit = 0;
    for (std::size_t i = 1; i < items.size(); i += 2) lit += items[i].color.a == 1.0f;
    EXPECT_EQ(lit, c.lit);
    // The first dot is straight above the centre.
    const cafe_app::Rect top = items[1].rect;
    EXPECT_NEAR(top.x + top.w * 0.5f, centre.x, 0.01f);
    EXPECT_LT(top.y, centre.y);
  }
}

}  // namespace

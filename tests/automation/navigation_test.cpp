// The navigation grid the scripted player walks by: paths keep the walker's radius from every
// solid box, go through openings the body fits and not through narrower ones, walk over what is
// low enough to step on, end inside the goal, and find nothing where there is no floor.
#include "apps/automation/autoplay/navigation.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using nav::Box;

Box floor_box(float x0, float z0, float x1, float z1) {
  return {{x0, -0.2f, z0}, {x1, 0.0f, z1}};
}
Box wall_box(float x0, float z0, float x1, float z1, float height = 3.0f) {
  return {{x0, 0.0f, z0}, {x1, height, z1}};
}

// A 10 x 10 m room split at z = 5 by a wall with an opening `gap` wide around x = 5.
std::vector<Box> split_room(float gap) {
  return {floor_box(0, 0, 10, 10), wall_box(0, 4.9f, 5 - gap / 2, 5.1f),
          wall_box(5 + gap / 2, 4.9f, 10, 5.1f)};
}

// Every stretch of the path, sampled finely, keeps the body clear of every box.
void expect_clear(const std::vector<glm::vec3>& path, const std::vector<Box>& boxes,
                  const nav::Body& body) {
  for (std::size_t i = 0; i + 1 < path.size(); ++i)
    for (int k = 0; k <= 50; ++k) {
      const glm::vec3 p = path[i] + (path[i + 1] - path[i]) * (static_cast<float>(k) / 50.0f);
      for (const Box& b : boxes)
        ASSERT_FALSE(nav::overlaps_body(b, p, body))
            << "stretch " << i << " passes through a box at (" << p.x << ", " << p.z << ")";
    }
}

float length(const std::vector<glm::vec3>& path) {
  float sum = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) sum += glm::distance(path[i], path[i + 1]);
  return sum;
}

TEST(NavigationGrid, GoesThroughAnOpeningTheBodyFitsAndNotThroughANarrowerOne) {
  const nav::Body body;  // 0.6 m wide
  struct Case {
    float gap;
    bool passes;
  } cases[] = {{0.5f, false}, {0.6f, false}, {0.9f, true}, {2.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("opening " + std::to_string(c.gap) + " m");
    const auto boxes = split_room(c.gap);
    const nav::Grid grid(boxes, 0.0f, body);
    const auto path = grid.path({1, 0, 1}, nav::Goal::near({9, 0, 9}, 0.2f));
    ASSERT_EQ(path.has_value(), c.passes);
    if (!path) continue;
    expect_clear(*path, boxes, body);
    EXPECT_EQ(path->front(), glm::vec3(1, 0, 1));
    EXPECT_LE(glm::distance(path->back(), glm::vec3(9, 0, 9)), 0.2f + 0.1f);
    // Through the opening, not around the world: near the straight line's 11.3 m plus the dog-leg.
    EXPECT_LT(length(*path), 13.0f);
  }
}

TEST(NavigationGrid, StraightensOpenFloorIntoOneStretch) {
  const std::vector<Box> boxes = {floor_box(0, 0, 10, 10)};
  const nav::Grid grid(boxes, 0.0f);
  const auto path = grid.path({1, 0, 1}, nav::Goal::near({8, 0, 6}, 0.1f));
  ASSERT_TRUE(path);
  EXPECT_LE(path->size(), 3u) << "a diagonal across an empty room needs no zig-zag";
  EXPECT_NEAR(length(*path), glm::distance(glm::vec3(1, 0, 1), glm::vec3(8, 0, 6)), 0.15f);
}

TEST(NavigationGrid, StepsOverLowBoxesAndGoesAroundTallerOnes) {
  // A sill across the whole room: passable when it is a step, a wall when it is higher.
  struct Case {
    float height;
    bool passes;
  } cases[] = {{0.2f, true}, {0.3f, true}, {0.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("sill " + std::to_string(c.height) + " m high");
    const std::vector<Box> boxes = {floor_box(0, 0, 10, 10), wall_box(0, 4.9f, 10, 5.1f, c.height)};
    const nav::Grid grid(boxes, 0.0f);
    EXPECT_EQ(grid.path({5, 0, 1}, nav::Goal::near({5, 0, 9}, 0.2f)).has_value(), c.passes);
  }
}

TEST(NavigationGrid, FindsNothingOffTheFloorAndNothingWithoutOne) {
  const std::vector<Box> boxes = {floor_box(0, 0, 4, 4), floor_box(6, 0, 10, 4)};
  const nav::Grid grid(boxes, 0.0f);
  EXPECT_FALSE(grid.walkable({5, 0, 2})) << "the gap between two floors";
  EXPECT_FALSE(grid.path({2, 0, 2}, nav::Goal::near({8, 0, 2}, 0.2f))) << "across the gap";
  // A floor far below the feet is a drop, not a floor.
  const nav::Grid high(boxes, 2.0f);
  EXPECT_EQ(high.walkable_cells(), 0u);
  EXPECT_FALSE(high.path({2, 2, 2}, nav::Goal::near({3, 2, 3}, 0.2f)));
}

TEST(NavigationGrid, EndsInsideATriggerThatOverlapsAnObstacle) {
  // A marker half over a desk: the path must end where the body overlaps the marker.
  const std::vector<Box> boxes = {floor_box(0, 0, 10, 10), wall_box(3, 6, 7, 7, 0.75f)};
  const Box marker{{4, 0, 5.5f}, {6, 2, 7}};
  const nav::Body body;
  const nav::Grid grid(boxes, 0.0f, body);
  const auto path = grid.path({5, 0, 1}, nav::Goal::inside(marker, body));
  ASSERT_TRUE(path);
  expect_clear(*path, boxes, body);
  const glm::vec3 end = path->back();
  EXPECT_LT(nav::flat_distance({end.x, end.z}, marker), body.radius - 0.05f)
      << "the body must reach into the marker";
}

TEST(NavigationGrid, StartsFromAPlaceAgainstAWall) {
  // Feet closer to a wall than the radius (the controller lets a body touch): the path still
  // starts there and leads away.
  const std::vector<Box> boxes = {floor_box(0, 0, 10, 10), wall_box(0, 9.9f, 10, 10.1f)};
  const nav::Grid grid(boxes, 0.0f);
  ASSERT_FALSE(grid.walkable({5, 0, 9.75f}));
  const auto path = grid.path({5, 0, 9.75f}, nav::Goal::near({5, 0, 2}, 0.2f));
  ASSERT_TRUE(path);
  EXPECT_EQ(path->front(), glm::vec3(5, 0, 9.75f));
  EXPECT_TRUE(grid.walkable((*path)[1]));
}

TEST(NavigationBody, OverlapIgnoresTheFloorItStandsOnButNotABoxItStandsIn) {
  const nav::Body body;
  const glm::vec3 feet{0, 0, 0};
  EXPECT_FALSE(nav::overlaps_body(floor_box(-1, -1, 1, 1), feet, body));
  EXPECT_TRUE(nav::supports(floor_box(-1, -1, 1, 1), feet, body));
  EXPECT_TRUE(nav::overlaps_body(wall_box(0.25f, -1, 0.45f, 1), feet, body)) << "within the radius";
  EXPECT_FALSE(nav::overlaps_body(wall_box(0.31f, -1, 0.5f, 1), feet, body)) << "just beyond it";
  EXPECT_FALSE(nav::overlaps_body({{-1, 1.85f, -1}, {1, 2, 1}}, feet, body)) << "above the head";
  EXPECT_FALSE(nav::supports(floor_box(2, 2, 3, 3), feet, body)) << "a floor beside the feet";
}

}  // namespace

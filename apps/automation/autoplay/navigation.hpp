#pragma once
// Where a walking player can go: a grid over the floors of a level, built from the solid
// colliders' boxes, with the walker's radius as clearance, and A* paths over it. The scripted
// player steers along these paths; the scene audit uses the same body test for the spawns.
//
//   nav::Grid grid(solid_boxes, feet_height);
//   auto path = grid.path(player_feet, nav::Goal::near(target_centre, reach));
//   // path: corner points from the start to a point of the goal, or nullopt
//
// Heights: a box whose top lies within a step of the feet (and not far below them) is floor;
// a box that reaches into the body above the step height and below the head is an obstacle.
// Everything is axis-aligned boxes: a turned collider counts with its world bounds.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

namespace nav {

struct Box {
  glm::vec3 min{0.0f}, max{0.0f};
};

// The walker: an upright capsule with its feet at the position (the kit's walker sizes).
struct Body {
  float radius = 0.3f;
  float height = 1.8f;
  float step = 0.3f;  // ledges up to this height are walked onto, not walked around
};

// Horizontal distance from a point to a box's footprint (0 inside it).
float flat_distance(glm::vec2 p, const Box& b);

// The body with its feet at `feet` overlaps the box (touching the floor it stands on does not
// count): the box reaches into the body's height and its footprint comes nearer than the radius.
bool overlaps_body(const Box& b, glm::vec3 feet, const Body& body);

// The box holds the body up with its feet at `feet`: its footprint is under the feet and its
// top is within a step of them.
bool supports(const Box& b, glm::vec3 feet, const Body& body);

// Where a path may end: within `radius` of the footprint of `area` (a point when min == max).
struct Goal {
  glm::vec2 min{0.0f}, max{0.0f};
  float radius = 0.0f;
  static Goal near(glm::vec3 point, float radius);
  // The body overlaps the footprint (a trigger's) by at least `inside` metres.
  static Goal inside(const Box& area, const Body& body, float inside = 0.1f);
  float distance(glm::vec2 p) const;  // 0 once reached
};

class Grid {
 public:
  Grid(const std::vector<Box>& solids, float feet_height, Body body = {}, float cell = 0.1f);

  bool walkable(glm::vec3 p) const;
  // Corner points of a shortest 8-way path from `from` to the goal, straightened where the
  // walker can go straight, the first point being `from` and the last a point of the goal; an
  // empty optional when no walkable place of the goal can be reached. A start that stands just
  // off the walkable cells (against a wall) starts from the nearest walkable cell within 1 m.
  std::optional<std::vector<glm::vec3>> path(glm::vec3 from, const Goal& goal) const;
  // A straight walk from a to b stays on walkable cells.
  bool clear_line(glm::vec3 a, glm::vec3 b) const;

  int width() const { return width_; }
  int depth() const { return depth_; }
  float cell() const { return cell_; }
  std::size_t walkable_cells() const;

 private:
  int index(int x, int z) const { return z * width_ + x; }
  bool inside(int x, int z) const { return x >= 0 && z >= 0 && x < width_ && z < depth_; }
  bool open(int x, int z) const { return inside(x, z) && walkable_[index(x, z)]; }
  glm::ivec2 cell_of(glm::vec3 p) const;
  glm::vec3 centre_of(int x, int z) const;
  std::optional<glm::ivec2> nearest_open(glm::ivec2 c, float within) const;

  float cell_;
  float feet_height_;
  glm::vec2 origin_{0.0f};  // the corner of cell (0, 0)
  int width_ = 0, depth_ = 0;
  std::vector<std::uint8_t> walkable_;
  // Search scratch, kept between searches so a path allocates nothing once warmed up.
  mutable std::vector<float> cost_;
  mutable std::vector<int> came_from_;
  mutable std::vector<std::uint32_t> visit_;
  mutable std::uint32_t search_ = 0;
};

}  // namespace nav

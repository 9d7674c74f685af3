#include "apps/automation/autoplay/navigation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace nav {

namespace {

// Floors lower than this under the feet are a drop, not a floor.
constexpr float kFloorBelow = 0.5f;
// Touching the floor is not an overlap; a box must reach this far into the body.
constexpr float kSkin = 0.02f;
constexpr float kDiagonal = 1.41421356f;

glm::vec2 flat(glm::vec3 p) {
  return {p.x, p.z};
}

}  // namespace

float flat_distance(glm::vec2 p, const Box& b) {
  const float dx = std::max({b.min.x - p.x, 0.0f, p.x - b.max.x});
  const float dz = std::max({b.min.z - p.y, 0.0f, p.y - b.max.z});
  return std::sqrt(dx * dx + dz * dz);
}

bool overlaps_body(const Box& b, glm::vec3 feet, const Body& body) {
  if (b.max.y <= feet.y + kSkin || b.min.y >= feet.y + body.height) return false;
  return flat_distance(flat(feet), b) < body.radius;
}

bool supports(const Box& b, glm::vec3 feet, const Body& body) {
  if (b.max.y > feet.y + body.step || b.max.y < feet.y - kFloorBelow) return false;
  return flat_distance(flat(feet), b) == 0.0f;
}

Goal Goal::near(glm::vec3 point, float radius) {
  return {flat(point), flat(point), std::max(radius, 0.0f)};
}

Goal Goal::inside(const Box& area, const Body& body, float inside) {
  // The body's footprint (radius r) overlaps the area's by `inside` once its centre is within
  // r - inside of the area; an area narrower than that asks for the centre inside it.
  return {flat(area.min), flat(area.max), std::max(body.radius - inside, 0.0f)};
}

float Goal::distance(glm::vec2 p) const {
  const float dx = std::max({min.x - p.x, 0.0f, p.x - max.x});
  const float dz = std::max({min.y - p.y, 0.0f, p.y - max.y});
  return std::max(std::sqrt(dx * dx + dz * dz) - radius, 0.0f);
}

Grid::Grid(const std::vector<Box>& solids, float feet_height, Body body, float cell)
    : cell_(cell), feet_height_(feet_height) {
  // The grid covers the floors at the feet's height.
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  std::vector<const Box*> floors, obstacles;
  for (const Box& b : solids) {
    const bool floor = b.max.y <= feet_height + body.step && b.max.y >= feet_height - kFloorBelow;
    const bool obstacle = b.max.y > feet_height + body.step && b.min.y < feet_height + body.height;
    if (floor) {
      floors.push_back(&b);
      lo = glm::min(lo, flat(b.min));
      hi = glm::max(hi, flat(b.max));
    }
    if (obstacle) obstacles.push_back(&b);
  }
  if (floors.empty()) return;
  origin_ = lo;
  width_ = static_cast<int>(std::ceil((hi.x - lo.x) / cell_));
  depth_ = static_cast<int>(std::ceil((hi.y - lo.y) / cell_));
  walkable_.assign(static_cast<std::size_t>(width_) * depth_, 0);

  // Cells whose centre lies within `grow` of a footprint, as a range of cell indexes.
  auto cover = [&](const Box& b, float grow, auto&& mark) {
    const int x0 = std::max(0, static_cast<int>(std::floor((b.min.x - grow - lo.x) / cell_)));
    const int x1 =
        std::min(width_ - 1, static_cast<int>(std::ceil((b.max.x + grow - lo.x) / cell_)));
    const int z0 = std::max(0, static_cast<int>(std::floor((b.min.z - grow - lo.y) / cell_)));
    const int z1 =
        std::min(depth_ - 1, static_cast<int>(std::ceil((b.max.z + grow - lo.y) / cell_)));
    for (int z = z0; z <= z1; ++z) {
      const float cz = origin_.y + (static_cast<float>(z) + 0.5f) * cell_;
      const float dz = std::max({b.min.z - cz, 0.0f, cz - b.max.z});
      for (int x = x0; x <= x1; ++x) {
        const float cx = origin_.x + (static_cast<float>(x) + 0.5f) * cell_;
        const float dx = std::max({b.min.x - cx, 0.0f, cx - b.max.x});
        if (dx * dx + dz * dz <= grow * grow) mark(index(x, z));
      }
    }
  };
  for (const Box* f : floors) cover(*f, 0.0f, [&](int i) { walkable_[i] = 1; });
  // The capsule keeps its radius from every obstacle.
  for (const Box* o : obstacles) cover(*o, body.radius, [&](int i) { walkable_[i] = 0; });

  cost_.assign(walkable_.size(), 0.0f);
  came_from_.assign(walkable_.size(), -1);
  visit_.assign(walkable_.size(), 0);
}

glm::ivec2 Grid::cell_of(glm::vec3 p) const {
  return {static_cast<int>(std::floor((p.x - origin_.x) / cell_)),
          static_cast<int>(std::floor((p.z - origin_.y) / cell_))};
}

glm::vec3 Grid::centre_of(int x, int z) const {
  return {origin_.x + (static_cast<float>(x) + 0.5f) * cell_, feet_height_,
          origin_.y + (static_cast<float>(z) + 0.5f) * cell_};
}

bool Grid::walkable(glm::vec3 p) const {
  const glm::ivec2 c = cell_of(p);
  return open(c.x, c.y);
}

std::size_t Grid::walkable_cells() const {
  return static_cast<std::size_t>(std::count(walkable_.begin(), walkable_.end(), 1));
}

std::optional<glm::ivec2> Grid::nearest_open(glm::ivec2 c, float within) const {
  const int reach = static_cast<int>(std::ceil(within / cell_));
  std::optional<glm::ivec2> best;
  int best_d = std::numeric_limits<int>::max();
  for (int dz = -reach; dz <= reach; ++dz)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int d = dx * dx + dz * dz;
      if (d < best_d && d <= reach * reach && open(c.x + dx, c.y + dz)) {
        best_d = d;
        best = glm::ivec2(c.x + dx, c.y + dz);
      }
    }
  return best;
}

bool Grid::clear_line(glm::vec3 a, glm::vec3 b) const {
  // Samples at a third of a cell: fine enough that no blocked cell is stepped over.
  const glm::vec2 d = flat(b) - flat(a);
  const int samples = std::max(1, static_cast<int>(std::ceil(glm::length(d) / (cell_ / 3.0f))));
  for (int i = 0; i <= samples; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(samples);
    if (!walkable(a + (b - a) * t)) return false;
  }
  return true;
}

std::optional<std::vector<glm::vec3>> Grid::path(glm::vec3 from, const Goal& goal) const {
  if (walkable_.empty()) return std::nullopt;
  from.y = feet_height_;
  std::optional<glm::ivec2> start = nearest_open(cell_of(from), 1.0f);
  if (!start) return std::nullopt;

  // A* over 8 neighbours; a diagonal step needs both cells beside it open, so no corner is cut.
  if (++search_ == 0) {
    std::fill(visit_.begin(), visit_.end(), 0);
    search_ = 1;
  }
  auto reached = [&](int x, int z) { return goal.distance(flat(centre_of(x, z))) == 0.0f; };
  auto estimate = [&](int x, int z) { return goal.distance(flat(centre_of(x, z))) / cell_; };
  using Entry = std::pair<float, int>;  // (cost so far + estimate, cell)
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open_list;
  const int s = index(start->x, start->y);
  visit_[s] = search_;
  cost_[s] = 0.0f;
  came_from_[s] = -1;
  open_list.push({estimate(start->x, start->y), s});
  int end = -1;
  while (!open_list.empty()) {
    const auto [f, i] = open_list.top();
    open_list.pop();
    const int x = i % width_, z = i / width_;
    if (f - estimate(x, z) > cost_[i] + 1e-4f) continue;  // a stale entry
    if (reached(x, z)) {
      end = i;
      break;
    }
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        if ((dx == 0 && dz == 0) || !open(x + dx, z + dz)) continue;
        if (dx != 0 && dz != 0 && (!open(x + dx, z) || !open(x, z + dz))) continue;
        const int n = index(x + dx, z + dz);
        const float g = cost_[i] + ((dx != 0 && dz != 0) ? kDiagonal : 1.0f);
        if (visit_[n] == search_ && g >= cost_[n]) continue;
        visit_[n] = search_;
        cost_[n] = g;
        came_from_[n] = i;
        open_list.push({g + estimate(x + dx, z + dz), n});
      }
  }
  if (end < 0) return std::nullopt;

  std::vector<glm::vec3> cells;
  for (int i = end; i >= 0; i = came_from_[i]) cells.push_back(centre_of(i % width_, i / width_));
  std::reverse(cells.begin(), cells.end());
  // Straighten: from each corner, go on along the cells while the line to them stays clear.
  std::vector<glm::vec3> corners = {from};
  glm::vec3 at = walkable(from) ? from : cells.front();
  if (at != from) corners.push_back(at);
  std::size_t next = 0;
  while (next + 1 < cells.size()) {
    std::size_t far = next + 1;
    while (far + 1 < cells.size() && clear_line(at, cells[far + 1])) ++far;
    at = cells[far];
    corners.push_back(at);
    next = far;
  }
  if (corners.size() == 1) corners.push_back(cells.back());
  return corners;
}

}  // namespace nav

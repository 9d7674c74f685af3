// The scripted player's navigation over the shipped cafe: one path across it, from the front
// corner by the counter to the far corner behind the PC desks (BM_NavPath, goal at most 1 ms),
// and the grid built from the level's solid colliders (BM_NavGrid).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "apps/automation/autoplay/navigation.hpp"
#include "apps/automation/protocol/protocol_util.hpp"
#include "apps/automation/session/runner.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The solid boxes of "Cafe" at level index 4 (the garbage level), as the autoplay reads them.
std::vector<nav::Box> cafe_solids() {
  const fs::path data =
      fs::temp_directory_path() / ("cafe-nav-bench-" + std::to_string(::getpid()));
  fs::remove_all(data);
  std::vector<nav::Box> boxes;
  {
    runner::Options options;
    options.data = data;
    options.echo_log = false;
    runner::Session session(options);
    session.handle({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 4}});
    session.handle({{"cmd", "load"}, {"scene", "Cafe"}});
    session.handle({{"cmd", "seconds"}, {"s", 0.5}});
    const json reply = session.handle({{"cmd", "colliders"}});
    for (const auto& c : reply["colliders"])
      boxes.push_back({runner::detail::vec3_of(c["min"]), runner::detail::vec3_of(c["max"])});
  }
  fs::remove_all(data);
  return boxes;
}

const std::vector<nav::Box>& solids() {
  static const std::vector<nav::Box> boxes = cafe_solids();
  return boxes;
}

void BM_NavPath(benchmark::State& state) {
  const nav::Grid grid(solids(), 0.0f);
  const glm::vec3 from{-5.0f, 0.0f, -3.0f};
  const nav::Goal to = nav::Goal::near({5.0f, 0.0f, 5.0f}, 0.3f);
  std::size_t corners = 0;
  float metres = 0;
  for (auto _ : state) {
    auto path = grid.path(from, to);
    if (!path) {
      state.SkipWithError("no path across the cafe");
      return;
    }
    corners = path->size();
    metres = 0;
    for (std::size_t i = 0; i + 1 < path->size(); ++i)
      metres += glm::distance((*path)[i], (*path)[i + 1]);
    benchmark::DoNotOptimize(path);
  }
  state.counters["corners"] = static_cast<double>(corners);
  state.counters["metres"] = metres;
  state.counters["cells"] = static_cast<double>(grid.width() * grid.depth());
}
BENCHMARK(BM_NavPath)->Unit(benchmark::kMicrosecond);

void BM_NavGrid(benchmark::State& state) {
  std::size_t walkable = 0;
  for (auto _ : state) {
    const nav::Grid grid(solids(), 0.0f);
    walkable = grid.walkable_cells();
    benchmark::DoNotOptimize(walkable);
  }
  state.counters["walkable_cells"] = static_cast<double>(walkable);
  state.counters["solids"] = static_cast<double>(solids().size());
}
BENCHMARK(BM_NavGrid)->Unit(benchmark::kMicrosecond);

}  // namespace

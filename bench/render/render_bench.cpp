// The window's frame cost: BM_RenderCafe draws one frame of the level-9 cafe (the bullies among
// eight PC stations) at 1280x720 offscreen, submission plus glFinish; BM_RenderClear only clears
// and swaps, the floor under every frame. Both report the scene's draw calls and triangles.
// Goals: at most 150 draw calls and 200,000 triangles for the cafe.
//
//   SDL_VIDEODRIVER=offscreen build/apps/cafe/cafe-render-bench
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "apps/cafe/render/gl.hpp"
#include "apps/cafe/window/frontend.hpp"

namespace {

// One window over the shipped content, loaded at level 9 (index 8), for every benchmark.
cafe_app::Frontend& cafe_at_level_nine() {
  static std::unique_ptr<cafe_app::Frontend> frontend = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    cafe_app::FrontendOptions options;
    options.run.content = CAFE_CONTENT_DIR;
    options.run.data = std::filesystem::temp_directory_path() /
                       ("cafe-render-bench-" + std::to_string(::getpid()));
    options.width = 1280;
    options.height = 720;
    options.sound = false;
    options.vsync = false;
    auto f = std::make_unique<cafe_app::Frontend>(options);
    auto& s = f->session();
    s.handle({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 8}});
    s.handle({{"cmd", "load"}, {"scene", "Cafe"}});
    s.handle({{"cmd", "until"}, {"scene", "Cafe"}, {"timeout", 10}});
    s.handle({{"cmd", "frames"}, {"n", 30}});
    return f;
  }();
  return *frontend;
}

void report(benchmark::State& state, const cafe_app::RenderStats& stats) {
  state.counters["draw_calls"] = stats.draw_calls;
  state.counters["shadow_draw_calls"] = stats.shadow_draw_calls;
  state.counters["triangles"] = static_cast<double>(stats.triangles);
  state.counters["culled"] = stats.culled;
}

void BM_RenderCafe(benchmark::State& state) {
  auto& f = cafe_at_level_nine();
  for (auto _ : state) {
    f.draw();
    glFinish();
  }
  report(state, f.renderer().scene_stats());
}
BENCHMARK(BM_RenderCafe)->Unit(benchmark::kMillisecond);

void BM_RenderClear(benchmark::State& state) {
  auto& f = cafe_at_level_nine();
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    f.present();
    glFinish();
  }
  report(state, cafe_app::RenderStats{});
}
BENCHMARK(BM_RenderClear)->Unit(benchmark::kMillisecond);

}  // namespace

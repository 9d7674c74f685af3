// The window's frame cost: BM_RenderCafe draws one frame of the level-9 cafe (the bullies among
// eight PC stations) at 1280x720 offscreen, submission plus glFinish; BM_RenderClear only clears
// and swaps, the floor under every frame. Both report the scene's draw calls and triangles.
// Goals: at most 150 draw calls and 200,000 triangles for the cafe. BM_Particles is the CPU
// cost of 500 live particles a frame: the systems' step, the view's sprites and the front end's
// sorting into the sprite passes (goal: at most 1 ms).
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
#include "apps/presentation/view/draw_lists.hpp"
#include "platform/engine/components/animation.hpp"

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

// Meshes for the front end that has no draws to place: the particles' passes need none.
class NoMeshes : public cafe_app::MeshSource {
 public:
  const cafe_app::MeshShape& primitive(cafe_app::MeshKind) override { return box_; }
  const cafe_app::MeshShape* model(const std::string&) override { return nullptr; }
  std::uint32_t texture(const std::string&) override { return 0; }

 private:
  cafe_app::MeshShape box_;
};

void BM_Particles(benchmark::State& state) {
  auto& f = cafe_at_level_nine();
  // Five fires' worth in front of the player, half smoke laid over the picture, half flames.
  std::vector<engine::ParticleSystem*> systems;
  for (int i = 0; i < 10; ++i) {
    auto& o = f.engine().create_object("Bench Particles " + std::to_string(i));
    o.transform().set_position({-2.0f + 0.4f * static_cast<float>(i), 1.0f, 2.0f});
    auto* ps = o.add_component<engine::ParticleSystem>();
    ps->loop = true;
    ps->rate = 50.0f;
    ps->lifetime = 1.0f;
    ps->spread = 0.3f;
    ps->maxParticles = 50;
    ps->blend =
        i % 2 ? engine::ParticleSystem::Blend::Additive : engine::ParticleSystem::Blend::Alpha;
    ps->Play();
    systems.push_back(ps);
  }
  for (int i = 0; i < 240; ++i)
    for (auto* ps : systems) ps->advance(1.0f / 60.0f);
  NoMeshes meshes;
  // The player's view, without the cafe's meshes (those are BM_RenderCafe's).
  cafe_app::SceneView camera = cafe_app::build_scene_view(f.engine(), 16.0f / 9.0f);
  camera.draws.clear();
  camera.sprites.clear();
  std::size_t live = 0, drawn = 0;
  for (auto _ : state) {
    cafe_app::SceneView view = camera;
    for (auto* ps : systems) {
      ps->advance(1.0f / 60.0f);
      cafe_app::append_sprites(*ps, view.sprites);
    }
    const auto lists = cafe_app::build_draw_lists(view, meshes, {1280, 720}, {0, 0});
    drawn = lists.laid_sprites.size() + lists.added_sprites.size();
    benchmark::DoNotOptimize(lists);
  }
  live = 0;
  for (auto* ps : systems) live += ps->particles().size();
  state.counters["live_particles"] = static_cast<double>(live);
  state.counters["drawn_particles"] = static_cast<double>(drawn);
  for (auto* ps : systems) f.engine().destroy(ps->object());
}
BENCHMARK(BM_Particles)->Unit(benchmark::kMillisecond);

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

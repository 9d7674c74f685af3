// What live editing costs the window: one look at the content folder for changed files (four a
// second while it plays), and the check of the gameplay scene that an edit of one of its files
// brings before the scene reloads.
#include <benchmark/benchmark.h>

#include "apps/automation/content/scene_edit.hpp"
#include "apps/automation/session/runner.hpp"
#include "apps/cafe/tools/live_content.hpp"
#include "game/register.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/data/scene_loader.hpp"

namespace {

void BM_ContentFolderLook(benchmark::State& state) {
  const auto content = runner::default_content_folder();
  cafe_app::ContentWatcher watcher({content / "scenes", content / "templates"});
  for (auto _ : state) benchmark::DoNotOptimize(watcher.changes());
}
BENCHMARK(BM_ContentFolderLook);

void BM_LiveEditCheckCafe(benchmark::State& state) {
  game::register_all();
  auto sink = engine::Log::set_sink({});
  const auto cafe = runner::default_content_folder() / "scenes" / "Cafe.json";
  for (auto _ : state) {
    benchmark::DoNotOptimize(runner::scene_files_of(cafe));
    benchmark::DoNotOptimize(engine::SceneLibrary::validate_file(cafe));
  }
  engine::Log::set_sink(sink);
}
BENCHMARK(BM_LiveEditCheckCafe)->Unit(benchmark::kMillisecond);

}  // namespace

// The window's mixer: how long one audio block takes with many voices and a music track
// streaming. A block of 1024 frames lasts 23 ms at 44.1 kHz; the mix must take a small part of it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "apps/presentation/sound/mixer.hpp"
#include "apps/presentation/sound/sound_bank.hpp"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 1024;

const cafe_app::SoundBank& bank() {
  static const cafe_app::SoundBank b = [] {
    cafe_app::SoundBank bank(kRate);
    bank.load(nlohmann::json{{"folder", CAFE_SOUNDS_DIR},
                             {"clips",
                              {{"crackle", {{"synth", "fire_crackle"}}},
                               {"music", {{"file", "music_gameplay.ogg"}, {"music", true}}}}}},
              "/");
    return bank;
  }();
  return b;
}

void BM_MixBlock(benchmark::State& state) {
  cafe_app::Mixer mixer(kRate);
  std::vector<cafe_app::SoundRequest> voices;
  for (int i = 0; i < state.range(0); ++i) {
    cafe_app::SoundRequest r;
    r.key = static_cast<std::uint64_t>(i + 1);
    r.play = 1;
    r.clip = bank().find("crackle");
    r.loop = true;
    r.gain = 0.1f;
    voices.push_back(r);
  }
  std::vector<cafe_app::MusicRequest> music;
  if (state.range(1)) music.push_back({bank().find("music"), 1.0f});
  mixer.set(voices, music);
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    mixer.render(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_MixBlock)->Args({0, 1})->Args({8, 0})->Args({32, 0})->Args({32, 1})->Args({128, 1});

}  // namespace

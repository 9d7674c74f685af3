// The store is read every frame (coins, unlocked vehicles, flags): a read must cost about what a
// plain hash-map lookup costs, and a write must not stall the frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/persistence/prefs.hpp"

namespace {

namespace fs = std::filesystem;

// About the keys a played-through game holds.
std::vector<std::string> game_keys() {
  std::vector<std::string> keys = {
      "Sound",         "Music",          "Vibrate",        "UnlockLevelValue", "SaveLevelValue",
      "SaveBikeValue", "Coins",          "OneTimeWatchAd", "OneTime",          "ConsentSet",
      "PrivacyPolicy", "LevelSelection", "Level_Number",   "UnlockLevel",      "FirstTimeInLobby"};
  for (int n = 0; n < 6; ++n) keys.push_back("UnlockBike" + std::to_string(n));
  for (int i = 0; i < 13; ++i) keys.push_back("UnlockLevelValue" + std::to_string(i));
  for (const char* colour : {"Red", "Green", "Blue"}) {
    keys.push_back(std::string("Key: ") + colour);
    keys.push_back(std::string("Color: ") + colour);
  }
  return keys;  // 40 keys
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "prefs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_PrefRead(benchmark::State& state) {
  TempFolder folder;
  const auto keys = game_keys();
  engine::PreferenceStore store(folder.path());
  for (std::size_t i = 0; i < keys.size(); ++i) store.set_int(keys[i], static_cast<int>(i));
  store.flush();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.get_int(keys[i]));
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(BM_PrefRead);

void BM_MapRead(benchmark::State& state) {
  const auto keys = game_keys();
  std::unordered_map<std::string, int> map;
  for (std::size_t i = 0; i < keys.size(); ++i) map[keys[i]] = static_cast<int>(i);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto it = map.find(keys[i]);
    benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(BM_MapRead);

// What the main thread pays for a write; the commit happens on the writer thread meanwhile.
void BM_PrefWrite(benchmark::State& state) {
  TempFolder folder;
  const auto keys = game_keys();
  engine::PreferenceStore store(folder.path());
  for (std::size_t i = 0; i < keys.size(); ++i) store.set_int(keys[i], 0);
  store.flush();
  std::size_t i = 0;
  int value = 0;
  for (auto _ : state) {
    store.set_int(keys[i], ++value);  // a new value every time, so every write is recorded
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(BM_PrefWrite);

}  // namespace

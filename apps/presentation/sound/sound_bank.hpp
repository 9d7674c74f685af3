#pragma once
// The clips the scenes' audio sources name, read from the content's sounds.json:
//   {"folder": "../third_party/sounds",
//    "clips": {"door_open": {"file": "door_open.ogg"},
//              "LobbyMusic": {"file": "menu_theme.ogg", "music": true},
//              "footstep": {"synth": "footstep", "volume": 0.7}}}
// Effects are decoded whole and resampled to the mixer's rate (mono, since the mixer places them
// itself); music keeps its compressed bytes and is streamed while it plays.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cafe_app {

struct Clip {
  std::string name;
  bool music = false;
  float volume = 1.0f;
  std::vector<float> samples;                               // effects: mono at the bank's rate
  std::shared_ptr<const std::vector<std::uint8_t>> stream;  // music: the OGG file
  double seconds = 0.0;
};

class SoundBank {
 public:
  explicit SoundBank(int rate) : rate_(rate) {}
  // Reads `catalogue` with files relative to `base` joined with its "folder". Clips that cannot
  // be read are left out and named in problems().
  void load(const nlohmann::json& catalogue, const std::filesystem::path& base);
  // The content folder's sounds.json; a folder without one has no clips (and no problem).
  void load_folder(const std::filesystem::path& content);

  const Clip* find(const std::string& name) const;
  const std::map<std::string, Clip>& clips() const { return clips_; }
  const std::vector<std::string>& problems() const { return problems_; }
  int rate() const { return rate_; }

 private:
  int rate_;
  std::map<std::string, Clip> clips_;
  std::vector<std::string> problems_;
};

// Linear resampling of interleaved `channels` audio to mono at `to` samples per second.
std::vector<float> mono_at_rate(const std::vector<float>& interleaved, int channels, int from,
                                int to);

}  // namespace cafe_app

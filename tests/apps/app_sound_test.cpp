// The game's sound: the clips the scenes name, where a world source is heard from, the mixer's
// voices and music, the sound and music settings, and a recording of the mixed output of a
// level played in the offscreen window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "apps/cafe/audio/audio_out.hpp"
#include "apps/cafe/window/frontend.hpp"
#include "apps/presentation/sound/mixer.hpp"
#include "apps/presentation/sound/sound_bank.hpp"
#include "apps/presentation/sound/vorbis.hpp"
#include "tests/apps/app_content.hpp"

namespace {

using cafe_app::Mixer;
using cafe_app::SoundBank;
using cafe_app::SoundRequest;
using nlohmann::json;
constexpr int kRate = cafe_app::AudioOut::kRate;

std::filesystem::path shipped_sounds() {
  return cafe_test::AppContent::shipped() / ".." / "third_party" / "sounds";
}

double rms(const std::vector<float>& s, std::size_t from, std::size_t count, int step = 1) {
  double e = 0.0;
  std::size_t n = 0;
  for (std::size_t i = from; i < std::min(s.size(), from + count); i += step, ++n) e += s[i] * s[i];
  return n ? std::sqrt(e / n) : 0.0;
}

// Every AudioSource's clip in a scene file and the files it includes (all of content/scenes).
std::set<std::string> clips_named_by_scenes() {
  std::set<std::string> clips;
  std::function<void(const json&)> walk = [&](const json& j) {
    if (j.is_object()) {
      if (j.value("type", "") == "AudioSource" && j.contains("fields"))
        clips.insert(j["fields"].value("clip", ""));
      for (const auto& [k, v] : j.items()) walk(v);
    } else if (j.is_array()) {
      for (const auto& v : j) walk(v);
    }
  };
  for (const auto& f :
       std::filesystem::recursive_directory_iterator(cafe_test::AppContent::shipped() / "scenes"))
    if (f.path().extension() == ".json") walk(json::parse(std::ifstream(f.path())));
  return clips;
}

TEST(SoundBankTest, EveryClipTheScenesNameExistsAndDecodes) {
  SoundBank bank(kRate);
  bank.load_folder(cafe_test::AppContent::shipped());
  for (const auto& problem : bank.problems()) ADD_FAILURE() << problem;
  const auto named = clips_named_by_scenes();
  ASSERT_GT(named.size(), 20u);
  for (const std::string& name : named) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(name.empty()) << "an audio source without a clip";
    const cafe_app::Clip* clip = bank.find(name);
    ASSERT_NE(clip, nullptr) << "not in content/sounds.json";
    if (clip->music) {
      // A track streams: its first second is real sound.
      cafe_app::VorbisStream stream(clip->stream);
      ASSERT_TRUE(stream.valid());
      std::vector<float> second(2 * static_cast<std::size_t>(stream.rate()));
      ASSERT_EQ(stream.read_looped(second.data(), stream.rate()), stream.rate());
      EXPECT_GT(rms(second, 0, second.size()), 0.01);
      EXPECT_GT(clip->seconds, 20.0) << "a music track, not a jingle";
    } else {
      ASSERT_FALSE(clip->samples.empty());
      float peak = 0.0f;
      for (float x : clip->samples) peak = std::max(peak, std::abs(x));
      EXPECT_GT(peak, 0.1f) << "audible";
      EXPECT_LT(clip->seconds, 6.0) << "an effect, not a track";
    }
  }
}

TEST(SoundBankTest, MissingFilesAndRecipesAreReportedAndLeftOut) {
  SoundBank bank(kRate);
  bank.load(json{{"folder", shipped_sounds().string()},
                 {"clips",
                  {{"good", {{"file", "door_open.ogg"}}},
                   {"gone", {{"file", "no_such.ogg"}}},
                   {"not_ogg", {{"file", "LICENSE-game_over.txt"}}},
                   {"odd", {{"synth", "trumpet"}}}}}},
            "/");
  EXPECT_NE(bank.find("good"), nullptr);
  for (const char* name : {"gone", "not_ogg", "odd"}) EXPECT_EQ(bank.find(name), nullptr) << name;
  EXPECT_EQ(bank.problems().size(), 3u);
}

TEST(PlacementTest, GainFallsWithDistanceAndPansWithTheSide) {
  // The listener at the origin with its right along +x.
  const cafe_app::ListenerPose ears{{0, 0, 0}, {1, 0, 0}};
  auto gain = [](cafe_app::Placement p) { return std::hypot(p.left, p.right); };
  struct Case {
    glm::vec3 at;
    float blend;
    float gain;  // left and right together (equal power)
    int side;    // -1 louder left, 0 even, 1 louder right
  };
  const Case cases[] = {
      {{0, 0, 0.5f}, 1, 1.0f, 0},     // within the near distance: full
      {{0, 0, 2}, 1, 0.5f, 0},        // ahead at twice the near distance: half
      {{0, 0, 4}, 1, 0.25f, 0},       // four times: a quarter
      {{0, 0, 30}, 1, 0.0f, 0},       // past the far distance: nothing
      {{3, 0, 0}, 1, 1.0f / 3, 1},    // to the right
      {{-3, 0, 0}, 1, 1.0f / 3, -1},  // to the left
      {{-3, 0, 0}, 0, 1.0f, 0},       // an interface sound ignores where it is
      {{0, 0, 30}, 0.5f, 0.5f, 0},    // half placed: half of it carries everywhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z << " blend " << c.blend);
    const auto p = cafe_app::place(c.at, ears, c.blend, 1.0f, 25.0f);
    EXPECT_NEAR(gain(p), c.gain, 0.02f);
    if (c.side == 0) {
      EXPECT_NEAR(p.left, p.right, 1e-4f);
    } else if (c.side > 0) {
      EXPECT_GT(p.right, 2.0f * p.left);
    } else {
      EXPECT_GT(p.left, 2.0f * p.right);
    }
  }
  // Turning the head turns the sides: the same source, the listener facing the other way.
  const auto turned = cafe_app::place({3, 0, 0}, {{0, 0, 0}, {-1, 0, 0}}, 1, 1, 25);
  EXPECT_GT(turned.left, 2.0f * turned.right);
}

class MixerTest : public ::testing::Test {
 protected:
  MixerTest() {
    bank_.load(json{{"folder", shipped_sounds().string()},
                    {"clips",
                     {{"tick", {{"synth", "coin_tick"}}},
                      {"crackle", {{"synth", "fire_crackle"}}},
                      {"menu", {{"file", "music_menu.ogg"}, {"music", true}}},
                      {"game", {{"file", "music_gameplay.ogg"}, {"music", true}}}}}},
               "/");
  }
  // Mixes `seconds` and returns the left channel.
  std::vector<float> mix(double seconds) {
    std::vector<float> stereo(2 * static_cast<std::size_t>(seconds * kRate));
    std::vector<float> left(stereo.size() / 2);
    // In blocks as a device pulls them.
    for (std::size_t at = 0; at < left.size(); at += 512) {
      const int n = static_cast<int>(std::min<std::size_t>(512, left.size() - at));
      mixer_.render(stereo.data() + 2 * at, n);
    }
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
    return left;
  }
  SoundRequest request(const char* clip, std::uint32_t play, SoundRequest::State state,
                       bool loop = false) {
    SoundRequest r;
    r.key = 7;
    r.play = play;
    r.clip = bank_.find(clip);
    r.loop = loop;
    r.state = state;
    return r;
  }
  SoundBank bank_{kRate};
  Mixer mixer_{kRate};
};

TEST_F(MixerTest, AOneShotPlaysOncePerStartRingsOutAndStopsWhenCut) {
  using State = SoundRequest::State;
  const std::size_t clip = bank_.find("tick")->samples.size();
  mixer_.set({request("tick", 1, State::Playing)}, {});
  auto out = mix(0.3);
  EXPECT_GT(rms(out, 0, clip), 0.05);
  EXPECT_EQ(rms(out, clip + 600, out.size()), 0.0) << "the clip ended and did not start again";
  // Still asked for with the same play: no second start.
  mixer_.set({request("tick", 1, State::Playing)}, {});
  EXPECT_EQ(rms(mix(0.1), 0, kRate / 10), 0.0);
  // A new play starts it again.
  mixer_.set({request("tick", 2, State::Playing)}, {});
  EXPECT_GT(rms(mix(0.1), 0, clip), 0.05);

  // A started clip whose source's time ran out rings to its end; a cut one goes silent at once.
  mixer_.set({request("tick", 3, State::Playing)}, {});
  mix(0.01);
  mixer_.set({request("tick", 3, State::RanOut)}, {});
  EXPECT_GT(rms(mix(0.03), 0, kRate / 50), 0.01);
  mixer_.set({request("tick", 4, State::Playing)}, {});
  mix(0.01);
  mixer_.set({request("tick", 4, State::Cut)}, {});
  auto cut = mix(0.05);
  EXPECT_EQ(rms(cut, 600, cut.size()), 0.0) << "after one block's fade";
  EXPECT_EQ(mixer_.voices(), 0u);
}

TEST_F(MixerTest, ALoopGoesOnUntilItsSourceIsGone) {
  using State = SoundRequest::State;
  const double loop_seconds = bank_.find("crackle")->seconds;
  mixer_.set({request("crackle", 1, State::Playing, true)}, {});
  auto out = mix(loop_seconds * 2.5);
  const std::size_t tail = static_cast<std::size_t>(loop_seconds * 2.2 * kRate);
  EXPECT_GT(rms(out, tail, kRate / 10), 0.01) << "past its length, round again";
  mixer_.set({}, {});
  mix(0.02);
  EXPECT_EQ(mixer_.voices(), 0u);
}

TEST_F(MixerTest, MusicCrossFadesBetweenTracks) {
  mixer_.set({}, {{bank_.find("menu"), 1.0f}});
  mix(Mixer::kMusicFadeSeconds + 0.1);
  EXPECT_FLOAT_EQ(mixer_.music_fades()["menu"], 1.0f);
  // The game's scene asks for its track: the menu's fades out while it fades in.
  mixer_.set({}, {{bank_.find("game"), 1.0f}});
  mix(Mixer::kMusicFadeSeconds / 2);
  auto halfway = mixer_.music_fades();
  EXPECT_NEAR(halfway["menu"], 0.5f, 0.02f);
  EXPECT_NEAR(halfway["game"], 0.5f, 0.02f);
  const auto later = mix(Mixer::kMusicFadeSeconds / 2 + 0.1);
  auto after = mixer_.music_fades();
  EXPECT_EQ(after.count("menu"), 0u);
  EXPECT_FLOAT_EQ(after["game"], 1.0f);
  EXPECT_GT(rms(later, later.size() - kRate / 20, kRate / 20), 0.01);
  // Nothing asked for: silence after the fade.
  mixer_.set({}, {});
  mix(Mixer::kMusicFadeSeconds + 0.1);
  EXPECT_TRUE(mixer_.music_fades().empty());
  EXPECT_EQ(rms(mix(0.1), 0, kRate / 10), 0.0);
}

// The shipped game in the offscreen window, its sound heard through the shipped clips.
class ShippedSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("cafe-app-sound-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder_);
    bank_.load_folder(cafe_test::AppContent::shipped());
  }
  void TearDown() override {
    frontend_.reset();
    std::filesystem::remove_all(folder_);
  }
  void start(bool record) {
    std::filesystem::remove_all(folder_ / "data");  // a first start: the consent screen again
    cafe_app::FrontendOptions o;
    o.run.content = cafe_test::AppContent::shipped();
    o.run.data = folder_ / "data";
    o.run.echo_log = false;
    // A recording mixes step by step; otherwise the sound goes to SDL's dummy device, whose
    // thread pulls the mixer while the game runs.
    o.sound = !record;
    o.vsync = false;
    o.manual_ads = false;
    if (record) o.record_audio = wav();
    frontend_ = std::make_unique<cafe_app::Frontend>(o);
  }
  json ask(const json& request) {
    json r = frontend_->session().handle(request);
    EXPECT_TRUE(r.value("ok", false)) << request.dump() << " -> " << r.dump();
    return r;
  }
  cafe_app::HeardScene heard() {
    return cafe_app::heard_scene(frontend_->engine(), bank_,
                                 cafe_app::listener_pose(frontend_->engine()));
  }
  bool effect_playing(const std::string& clip) {
    for (const auto& r : heard().sounds)
      if (r.clip->name == clip && r.state == SoundRequest::State::Playing && r.gain > 0)
        return true;
    return false;
  }
  std::filesystem::path wav() const { return folder_ / "mix.wav"; }
  // The recording as mono samples (the header's sizes are written when the window closes).
  std::vector<float> recording() {
    frontend_.reset();
    std::ifstream in(wav(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_GT(bytes.size(), 44u);
    std::vector<float> mono;
    for (std::size_t i = 44; i + 3 < bytes.size(); i += 4) {
      std::int16_t l, r;
      std::memcpy(&l, &bytes[i], 2);
      std::memcpy(&r, &bytes[i + 2], 2);
      mono.push_back((l + r) / 65536.0f);
    }
    return mono;
  }
  std::filesystem::path folder_;
  SoundBank bank_{kRate};
  std::unique_ptr<cafe_app::Frontend> frontend_;
};

TEST_F(ShippedSoundTest, TheSettingsSilenceMusicAndEffectsSeparately) {
  struct Case {
    int sound, music;  // stored settings: 0 on, 1 off
  };
  for (Case c : {Case{0, 1}, Case{1, 0}, Case{1, 1}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << "sound " << c.sound << " music " << c.music);
    start(false);
    ask({{"cmd", "pref"}, {"key", "Sound"}, {"value", c.sound}});
    ask({{"cmd", "pref"}, {"key", "Music"}, {"value", c.music}});
    ask({{"cmd", "restart_app"}});
    ask({{"cmd", "until"}, {"object", "PrivacyPolicyPanel"}, {"active", true}, {"timeout", 20}});
    ask({{"cmd", "press"}, {"op", "MainMenuGame.OnAccept"}});
    ask({{"cmd", "until"}, {"object", "LobbyPanel"}, {"active", true}, {"timeout", 20}});
    EXPECT_EQ(heard().music.size(), c.music == 0 ? 1u : 0u);
    ask({{"cmd", "click"}, {"object", "SettingsButton"}});
    EXPECT_EQ(effect_playing("Tap"), c.sound == 0);
    frontend_.reset();
  }
}

// A level played in the window with its sound recorded: music under the play, footsteps while
// the player walks, and the level-complete sting, once, when the level is done.
TEST_F(ShippedSoundTest, ARecordedLevelHasMusicFootstepsAndTheSting) {
  start(true);
  ask({{"cmd", "seconds"}, {"s", 1}});
  ask({{"cmd", "load"}, {"scene", "Cafe"}});
  ask({{"cmd", "seconds"}, {"s", 12}});
  ask({{"cmd", "axis"}, {"name", "Vertical"}, {"value", 1}});
  ask({{"cmd", "seconds"}, {"s", 2}});
  ask({{"cmd", "axis"}, {"name", "Vertical"}, {"value", 0}});
  ask({{"cmd", "seconds"}, {"s", 0.5}});
  if (ask({{"cmd", "scene"}}).value("timescale", 1.0) > 0.0)
    ask({{"cmd", "call"}, {"component", "GamePlay"}, {"op", "LevelCompleteAction"}});
  ask({{"cmd", "seconds"}, {"s", 4}});
  const json events = frontend_->session().events_since(0);
  const std::uint64_t first_recorded = 1;  // the run's frame 0 came before the window's sound
  std::vector<std::uint64_t> steps, stings;
  for (const auto& e : events) {
    if (e.value("kind", "") != "audio" || e.value("op", "") != "play") continue;
    if (e.value("clip", "") == "footstep") steps.push_back(e["frame"].get<std::uint64_t>());
    if (e.value("clip", "") == "level_complete") stings.push_back(e["frame"].get<std::uint64_t>());
  }
  ASSERT_GE(steps.size(), 4u) << "two seconds of walking";
  ASSERT_EQ(stings.size(), 1u) << "the sting plays once, though two parts of the game ask for it";
  const std::vector<float> mix = recording();
  const std::size_t per_frame = kRate / 60;
  auto at = [&](std::uint64_t frame) { return (frame - first_recorded) * per_frame; };

  // Where the game asked for a clip, the recording holds it: the best match of the clip's start
  // within a frame of that moment.
  auto match = [&](const std::string& name, std::uint64_t frame, double seconds) {
    const std::vector<float>& c = bank_.find(name)->samples;
    const std::size_t n = std::min(c.size(), static_cast<std::size_t>(seconds * kRate));
    double best = 0.0;
    for (std::size_t start = at(frame) - std::min<std::size_t>(at(frame), per_frame);
         start <= at(frame) + per_frame && start + n < mix.size(); start += 4) {
      double xy = 0, xx = 0, yy = 0;
      for (std::size_t i = 0; i < n; ++i) {
        xy += mix[start + i] * c[i];
        xx += mix[start + i] * mix[start + i];
        yy += c[i] * c[i];
      }
      if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
  };
  // The music fading out and the coins ticking lie over the sting; elsewhere a clip matches the
  // mix at about 0.01.
  EXPECT_GT(match("level_complete", stings[0], 0.5), 0.4);
  EXPECT_LT(match("level_complete", steps[1], 0.5), 0.1);
  for (std::uint64_t f : {steps[1], steps[steps.size() / 2], steps.back()})
    EXPECT_GT(match("footstep", f, 0.1), 0.4) << "footstep at frame " << f;
  EXPECT_LT(match("footstep", 30, 0.1), 0.1) << "no step in the lobby";
  // Music in the lobby and under the level before the end.
  EXPECT_GT(rms(mix, kRate / 2, kRate / 2), 0.01) << "lobby";
  EXPECT_GT(rms(mix, at(steps[0]) - 3 * kRate, kRate), 0.01) << "before walking";
}

}  // namespace

// The engine objects the game drives, each rule pinned once: clip events at their times on
// scaled or real time, a slider's clamped value, and when an audio source is heard.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/audio.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;

// Each test builds a few objects from JSON, drives one component by calls or by stepping frames,
// and reads its state back by object name. Objects are looked up afresh through named(), while
// component pointers are held only within a test. Time moves only through frames(), so calls made
// between two of them fall in the same frame.
class SceneObjectsTest : public cafe_test::EngineTest {
 protected:
  bool active(const std::string& name) { return named(name).active_in_hierarchy(); }
};

// A clip that switches on `flag` 0.5 s after it starts.
json clock(const std::string& name, const std::string& flag, bool unscaled) {
  // The additional braces round the components, clips, events and calls make one-element arrays.
  // Without them the name and value pairs inside would turn into a single object.
  return {
      {"name", name},
      {"components",
       {{{"type", "Animation"},
         {"fields",
          {{"clip", "Tick"},
           {"unscaledTime", unscaled},
           {"clips",
            {{{"name", "Tick"},
              {"length", 1.0},
              {"events",
               {{{"time", 0.5},
                 {"calls", {{{"target", flag}, {"op", "set_active"}, {"arg", true}}}}}}}}}}}}}}}};
}

// Both flags start inactive, so finding one active proves that its clip's event ran.
TEST_F(SceneObjectsTest, ClipEventsComeAtTheirTimeOnScaledOrRealTime) {
  build({clock("Scaled", "ScaledFlag", false),
         clock("Real", "RealFlag", true),
         {{"name", "ScaledFlag"}, {"active", false}},
         {{"name", "RealFlag"}, {"active", false}}});
  frames(29);  // 0.48 s
  EXPECT_FALSE(active("ScaledFlag"));
  EXPECT_FALSE(active("RealFlag"));
  // 31 frames come to about 0.52 s. Stepping two frames passes over frame 30, which lands on 0.5 s
  // itself, where rounding could decide either way.
  frames(2);
  EXPECT_TRUE(active("ScaledFlag"));
  EXPECT_TRUE(active("RealFlag"));

  // At time scale 0 a scaled clip stands still and a real-time clip goes on.
  for (const char* name : {"Scaled", "Real"})
    named(name).get_component<engine::Animation>()->Play();
  // The event at 0.5 s has already gone by in both clips, so a flag can come on again only if Play
  // started its clip from the beginning.
  named("ScaledFlag").set_active(false);
  named("RealFlag").set_active(false);
  engine().set_time_scale(0.0f);
  // About 0.67 s of real time: past the event, but short of the clip's one-second length.
  frames(40);
  EXPECT_FALSE(active("ScaledFlag"));
  EXPECT_TRUE(active("RealFlag"));
  EXPECT_FALSE(named("Scaled").get_component<engine::Animation>()->Play("NoSuchClip"))
      << "no clip of that name";
}

TEST_F(SceneObjectsTest, ASliderKeepsItsValueBetweenItsBounds) {
  build({{{"name", "Volume"},
          {"components",
           {{{"type", "Slider"}, {"fields", {{"minValue", 2}, {"maxValue", 8}, {"value", 5}}}}}}}});
  auto* slider = named("Volume").get_component<engine::Slider>();
  EXPECT_EQ(slider->value(), 5.0f);
  // Naming std::pair in the first element fixes the type for the other braces. The cases are below
  // the range (1 becomes 2), above it (9 becomes 8) and inside it (6.5 stays).
  for (auto [set, got] : {std::pair{1.0f, 2.0f}, {9.0f, 8.0f}, {6.5f, 6.5f}}) {
    slider->set_value(set);
    EXPECT_EQ(slider->value(), got) << set;
  }
}

TEST_F(SceneObjectsTest, AnAudioSourceIsHeardOnlyWhenNothingSilencesIt) {
  build({{{"name", "Beep"},
          {"components",
           {{{"type", "AudioSource"}, {"fields", {{"clip", "beep"}, {"length", 5.0}}}}}}}});
  auto* beep = named("Beep").get_component<engine::AudioSource>();
  // A reference to the engine's own listener, so the writes in the loop act on the engine at once
  // and have to be undone afterwards.
  engine::AudioListener& listener = engine().listener();
  EXPECT_FALSE(beep->audible()) << "not playing";
  beep->Play();
  // A row gives a value for every setting, so no row depends on what the one before it left
  // behind. Those that expect silence differ from "playing" in a single setting, which is then the
  // only possible cause.
  struct Case {
    const char* name;
    bool mute, paused, ignore_pause;
    float volume, listener_volume;
    bool ignore_volume, heard;
  } cases[] = {
      {"playing", false, false, false, 1, 1, false, true},
      {"muted", true, false, false, 1, 1, false, false},
      {"volume 0", false, false, false, 0, 1, false, false},
      {"listener paused", false, true, false, 1, 1, false, false},
      {"listener paused, ignored", false, true, true, 1, 1, false, true},
      {"listener volume 0", false, false, false, 1, 0, false, false},
      {"listener volume 0, ignored", false, false, false, 1, 0, true, true},
  };
  // No frames are stepped in this loop, so the five-second clip cannot run out and silence a later
  // row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    beep->mute = c.mute;
    beep->volume = c.volume;
    beep->ignoreListenerPause = c.ignore_pause;
    beep->ignoreListenerVolume = c.ignore_volume;
    listener.pause = c.paused;
    listener.volume = c.listener_volume;
    EXPECT_EQ(beep->audible(), c.heard);
  }
  // Mute, volume and the listener are put back first, so that the silence checked below can come
  // only from disabling the source.
  listener = {};
  beep->mute = false;
  beep->volume = 1;
  beep->set_enabled(false);
  EXPECT_FALSE(beep->audible()) << "a disabled source is silent";
}

TEST_F(SceneObjectsTest, APlayRequestIsOneSoundPerFrameAndTracedWithItsClip) {
  build(
      {{{"name", "Sting"},
        {"components",
         {{{"type", "AudioSource"}, {"fields", {{"clip", "level_complete"}, {"length", 0.5}}}}}}}});
  auto* sting = named("Sting").get_component<engine::AudioSource>();
  // Reads the trace from its start, so the result is a running total over the test and not a count
  // since the last call. The clip name is checked on every play found.
  auto plays_traced = [&] {
    int n = 0;
    for (const auto& e : engine().trace().since(0))
      if (e.kind == "audio" && e.data.value("op", "") == "play") {
        EXPECT_EQ(e.data.value("clip", ""), "level_complete");
        ++n;
      }
    return n;
  };
  // Two parts of the game ask in the same frame: one start.
  sting->Play();
  sting->Play();
  EXPECT_EQ(sting->plays(), 1u);
  EXPECT_EQ(plays_traced(), 1);
  // Asked again a frame later, it starts over.
  frames(1);
  // One frame is far less than the 0.5 s length, so this request arrives while the sound is still
  // playing and must count as a new start.
  sting->Play();
  EXPECT_EQ(sting->plays(), 2u);
  EXPECT_EQ(plays_traced(), 2);

  // How the play ended tells a mixer whether the clip may ring out.
  frames(40);
  // 40 frames are about 0.67 s, longer than the clip, so it ended by itself without a Stop.
  EXPECT_FALSE(sting->isPlaying());
  EXPECT_EQ(sting->last_end(), engine::AudioSource::End::RanOut);
  sting->Play();
  sting->Stop();
  EXPECT_EQ(sting->last_end(), engine::AudioSource::End::Stopped);
  sting->Play();
  EXPECT_TRUE(sting->isPlaying()) << "a request after a stop starts again, even in that frame";
  sting->object().set_active(false);
  EXPECT_EQ(sting->last_end(), engine::AudioSource::End::Stopped) << "a hidden source is cut";
}

}  // namespace

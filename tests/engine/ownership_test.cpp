// What the engine keeps for a playing clip or sound must live exactly as long as the component
// that plays it: a clip list rewritten while it plays, and a clip or sound started on an object
// that was never woken and then unloaded, must never leave the frame loop reading freed memory.
// Under the sanitizer build (-DCAFE_SANITIZE=ON) a stale pointer here is a reported error.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/audio.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;

class OwnershipTest : public cafe_test::EngineTest {};

// "Clock" plays "Tick" (1 s) on enable; at 0.5 s it switches on "Flag".
json ticking_clock(bool active = true) {
  json tick = {
      {"name", "Tick"},
      {"length", 1.0},
      {"events",
       {{{"time", 0.5}, {"calls", {{{"target", "Flag"}, {"op", "set_active"}, {"arg", true}}}}}}}};
  return {
      {"name", "Clock"},
      {"active", active},
      {"components", {{{"type", "Animation"}, {"fields", {{"clip", "Tick"}, {"clips", {tick}}}}}}}};
}

TEST_F(OwnershipTest, AClipListRewrittenWhileAClipPlaysLeavesThePlayingClipWhole) {
  build({ticking_clock(), {{"name", "Flag"}, {"active", false}}});
  auto* clock = named("Clock").get_component<engine::Animation>();
  const std::vector<engine::AnimationClip> original = clock->clips;
  frames(10);
  ASSERT_TRUE(clock->isPlaying());
  struct Case {
    const char* name;
    std::vector<engine::AnimationClip> clips;
  };
  engine::AnimationClip other;
  other.name = "Other";
  const Case cases[] = {
      {"emptied", {}},
      {"replaced by a longer list", {other, other, other, other, other}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    named("Flag").set_active(false);
    clock->Play("Tick");
    frames(10);
    clock->clips = c.clips;  // frees the list the playing clip came from
    clock->clips.shrink_to_fit();
    EXPECT_EQ(clock->playing_clip(), "Tick");
    frames(30);  // past 0.5 s: the playing clip's event still comes
    EXPECT_TRUE(named("Flag").active_self());
    frames(40);  // past its end it stops
    EXPECT_FALSE(clock->isPlaying());
    EXPECT_FALSE(clock->Play("Tick")) << "the new list has no Tick";
    clock->clips = original;
  }
}

TEST_F(OwnershipTest, AClipOrSoundStartedOnASleepingObjectDiesWithItsObject) {
  build({ticking_clock(/*active=*/false),
         {{"name", "Flag"}, {"active", false}},
         {{"name", "Beep"},
          {"active", false},
          {"components", {{{"type", "AudioSource"}, {"fields", {{"length", 5.0}}}}}}}});
  // Components on an object that was never active were never created; starting them is what a
  // cupboard's handler does when its cupboard is switched off.
  ASSERT_TRUE(named("Clock").get_component<engine::Animation>()->Play("Tick"));
  named("Beep").get_component<engine::AudioSource>()->Play();
  engine().destroy(named("Clock"));
  engine().destroy(named("Beep"));
  frames(2);   // swept: the components are freed
  frames(60);  // the frame loop must not tick them any more
  EXPECT_FALSE(named("Flag").active_self());
}

}  // namespace

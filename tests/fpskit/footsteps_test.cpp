// Footsteps follow the distance the player walks, not the frames drawn.
#include "platform/fpskit/footsteps.hpp"

#include <gtest/gtest.h>

#include "platform/engine/components/audio.hpp"
#include "tests/fpskit/kit_fixture.hpp"

namespace {

class FootstepsTest : public fpskit_test::KitTest {
 protected:
  // The step sounds and their audio source sit together on a child of the player. With a stride of
  // 1 m, the steps expected equal the whole metres walked.
  fpskit::FootstepSounds& feet(fpskit::FirstPersonPlayer& player) {
    auto& o = engine().create_object("Footsteps", &player.object());
    o.add_component<engine::AudioSource>()->clip = "footstep";
    auto* f = o.add_component<fpskit::FootstepSounds>();
    f->stride = 1.0f;
    return *f;
  }
  // Moves the rig `per_frame` metres along +x each frame for `frames` frames of `dt`.
  void walk(fpskit::FirstPersonPlayer& p, float per_frame, int count, double dt) {
    for (int i = 0; i < count; ++i) {
      // Teleporting sets the distance exactly, independent of walking speed and frame time.
      p.teleport(p.object().transform().position() + glm::vec3(per_frame, 0, 0));
      frames(1, dt);
    }
  }
};

TEST_F(FootstepsTest, OneStepPerStrideWhateverTheFrameRate) {
  struct Case {
    const char* name;
    float per_frame;
    int frames;
    double dt;
    int steps;
  };
  // At 60 frames each move is about 0.083 m, at 20 frames 0.25 m, and both add up to 5 m. The 10 m
  // jumps cover 50 m in all yet must add nothing.
  const Case cases[] = {
      {"5 m at 60 frames a second", 5.0f / 60, 60, 1.0 / 60, 5},
      {"5 m at 20 frames a second", 5.0f / 20, 20, 1.0 / 20, 5},
      {"standing still", 0.0f, 60, 1.0 / 60, 0},
      {"half a stride", 0.5f / 30, 30, 1.0 / 60, 0},
      {"jumps of 10 m are teleports", 10.0f, 5, 1.0 / 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& p = rig();
    auto& f = feet(p);
    frames(1);
    walk(p, c.per_frame, c.frames, c.dt);
    EXPECT_EQ(f.steps(), c.steps);
    EXPECT_EQ(f.object().get_component<engine::AudioSource>()->plays(),
              static_cast<std::uint32_t>(c.steps));
    // The cases share one engine, so each removes its rig before the next builds another.
    engine().destroy(p.object());
    frames(1);
  }
}

TEST_F(FootstepsTest, ADeadPlayerTakesNoSteps) {
  auto& p = rig();
  auto& f = feet(p);
  frames(1);
  p.ApplyDamage(p.hitPoints + 1.0f);
  // 30 moves of 0.1 m make 3 m, enough for steps if the player were alive.
  walk(p, 0.1f, 30, 1.0 / 60);
  EXPECT_EQ(f.steps(), 0);
}

}  // namespace

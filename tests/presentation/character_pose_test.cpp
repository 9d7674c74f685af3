// The characters' poses: a walker bobs with its steps, a hit rocks it back until it recovers,
// all on the engine's time; the memory of each character is its own and ends with it.
#include "apps/presentation/view/character_pose.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/fpskit/damage.hpp"
#include "platform/fpskit/register.hpp"
#include "tests/support/test_engine.hpp"

namespace {

// The last two arguments are the metres walked and the seconds since the last hit, and a negative
// time means never hit. The comparison is exact, so a resting character must get the identity
// matrix itself.
TEST(CharacterPose, StandingStillUnhitIsNoPose) {
  const glm::mat4 m = cafe_app::pose_matrix({1, 0, 2}, {0, 0, 1}, 0.0f, -1.0f);
  EXPECT_EQ(m, glm::mat4(1.0f));
}

TEST(CharacterPose, AWalkerBobsWithItsStepsAndAHitRocksItBackUntilItRecovers) {
  const glm::vec3 at(0, 0, 0), forward(0, 0, 1);
  const glm::vec3 head(0, 1.7f, 0);
  // Gives how far the pose shifts a point at head height, so the checks read as plain offsets in
  // metres.
  auto moved = [&](float walked, float since_hit) {
    return glm::vec3(cafe_app::pose_matrix(at, forward, walked, since_hit) *
                     glm::vec4(head, 1.0f)) -
           head;
  };
  // A step is 0.7 m long: halfway, at 0.35 m, the lift peaks near 0.05 m, and at 0.7 m it is back
  // to zero.
  EXPECT_NEAR(moved(0.35f, -1).y, 0.05f, 0.01f) << "mid-step the body is up";
  EXPECT_NEAR(moved(0.7f, -1).y, 0.0f, 0.01f) << "at the footfall it is down";
  EXPECT_LT(moved(0.0f, 0.0f).z, -0.3f) << "just hit, the head goes back (against its facing)";
  EXPECT_LT(std::abs(moved(0.0f, 0.3f).z), std::abs(moved(0.0f, 0.0f).z)) << "it recovers";
  EXPECT_NEAR(glm::length(moved(0.0f, 0.7f)), 0.0f, 1e-5f) << "and stands straight again";
}

class PoseMemoryTest : public cafe_test::EngineTest {
 protected:
  PoseMemoryTest() { fpskit::register_fpskit(); }
  engine::SceneObject& character(const char* name) {
    engine::SceneObject& o = engine().create_object(name);
    // This component makes an object a character to the pose memory; the prop below goes without
    // it and gets no pose.
    o.add_component<fpskit::CharacterDamage>();
    return o;
  }
  // How far the pose lifts a point 1.7 m above the character's feet.
  static float lift(const glm::mat4& pose, const engine::SceneObject& o) {
    const glm::vec3 head = o.transform().position() + glm::vec3(0, 1.7f, 0);
    return (glm::vec3(pose * glm::vec4(head, 1.0f)) - head).y;
  }
};

TEST_F(PoseMemoryTest, ACharacterWalksAndRecoversOnTheTimeItIsGiven) {
  engine::SceneObject& walker = character("walker");
  engine::SceneObject& prop = engine().create_object("prop");
  cafe_app::PoseMemory poses;
  EXPECT_EQ(poses.pose(prop, 0.0), glm::mat4(1.0f)) << "no character, no pose";
  EXPECT_EQ(poses.pose(walker, 0.0), glm::mat4(1.0f)) << "first seen: standing";
  walker.transform().set_position({0, 0, 0.35f});
  EXPECT_NEAR(lift(poses.pose(walker, 0.1), walker), 0.05f, 0.01f) << "mid-step, up";
  // 9.65 m in 0.1 s is far too fast for walking, so the distance walked stays at 0.35 m and the
  // lift stays as it was.
  walker.transform().set_position({0, 0, 10.0f});
  EXPECT_NEAR(lift(poses.pose(walker, 0.2), walker), 0.05f, 0.01f)
      << "a jump (a respawn) is no step";

  // Nothing tells the memory about the hit: it shows as fewer hit points than at the previous pose
  // call.
  walker.get_component<fpskit::CharacterDamage>()->hitPoints -= 10;
  const glm::mat4 hit = poses.pose(walker, 1.0);
  EXPECT_NE(hit, poses.pose(walker, 1.0 + 0.7)) << "it recovers as time goes on";
}

TEST_F(PoseMemoryTest, ANewCharacterInAGoneOnesPlaceStartsAfresh) {
  cafe_app::PoseMemory poses;
  engine::SceneObject& first = character("first");
  (void)poses.pose(first, 0.0);
  first.transform().set_position({0, 0, 0.35f});
  // Shows that the first character had a walk to remember; without it the fresh start below would
  // prove nothing.
  ASSERT_GT(lift(poses.pose(first, 0.1), first), 0.03f);
  engine().destroy(first);
  frames(1);
  engine::SceneObject& second = character("second");  // may take the freed slot
  // Same spot as the first one, so an inherited 0.35 m of walking would show up as a lift.
  second.transform().set_position({0, 0, 0.35f});
  EXPECT_EQ(poses.pose(second, 0.2), glm::mat4(1.0f)) << "it has walked nowhere yet";

  poses.forget_unseen(0.2 + 2.5);
  EXPECT_EQ(poses.remembered(), 0u) << "characters not posed for a while are forgotten";
}

}  // namespace

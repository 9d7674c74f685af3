// FollowTarget: a guide arrow that stays over a goal that moves, and stays put once the goal is
// gone or switched off.
#include <gtest/gtest.h>

#include "game/level_objects/FollowTarget.hpp"
#include "tests/game/level_objects_fixture.hpp"

namespace {

using level_objects_test::LevelObjectsTest;

class FollowTargetTest : public LevelObjectsTest {
 protected:
  static void expect_at(const engine::SceneObject& o, glm::vec3 where) {
    const glm::vec3 p = o.transform().position();
    EXPECT_NEAR(p.x, where.x, 1e-4f);
    EXPECT_NEAR(p.y, where.y, 1e-4f);
    EXPECT_NEAR(p.z, where.z, 1e-4f);
  }
};

TEST_F(FollowTargetTest, StaysOverTheTargetInWorldAxesWhateverTheParentsDo) {
  // The arrow and the target sit under differently placed and turned parents, as the level's
  // arrow and customer may: the offset is in world axes, so the arrow stays straight above.
  engine::SceneObject& arrow_parent = make("Arrow Parent");
  arrow_parent.transform().set_local_position({10, 0, -3});
  arrow_parent.transform().set_local_euler_angles({0, 90, 0});
  engine::SceneObject& target_parent = make("Target Parent");
  target_parent.transform().set_local_position({-4, 1, 2});
  target_parent.transform().set_local_euler_angles({0, 45, 0});
  engine::SceneObject& target = make("Customer", &target_parent);
  target.transform().set_local_position({1, 0, 0});
  engine::SceneObject& arrow = make("Arrow", &arrow_parent);
  arrow.transform().set_local_position({0, 2, 5});
  auto* follow = arrow.add_component<FollowTarget>();
  follow->target = target.handle();
  follow->offset = {0, 2.3f, 0};

  frames(1);
  expect_at(arrow, target.transform().position() + glm::vec3(0, 2.3f, 0));

  // The target runs off, then turns about: the arrow keeps up and does not swing.
  target.transform().set_position({3, 0, 7});
  frames(1);
  expect_at(arrow, {3, 2.3f, 7});
  target.transform().set_euler_angles({0, 180, 0});
  target_parent.transform().set_local_position({-4, 1, 4});
  frames(1);
  expect_at(arrow, target.transform().position() + glm::vec3(0, 2.3f, 0));
}

TEST_F(FollowTargetTest, WithoutAnActiveTargetTheArrowStaysWhereItLastWas) {
  enum class Lose { NoneNamed, SwitchedOff, Destroyed };
  for (Lose lose : {Lose::NoneNamed, Lose::SwitchedOff, Lose::Destroyed}) {
    SCOPED_TRACE(static_cast<int>(lose));
    engine::SceneObject& target = make("Customer");
    target.transform().set_position({1, 0, 1});
    engine::SceneObject& arrow = make("Arrow");
    arrow.transform().set_position({0, 2, 5});
    auto* follow = arrow.add_component<FollowTarget>();
    if (lose != Lose::NoneNamed) follow->target = target.handle();
    frames(1);
    const glm::vec3 last = lose == Lose::NoneNamed ? glm::vec3(0, 2, 5) : glm::vec3(1, 2.3f, 1);
    expect_at(arrow, last);

    if (lose == Lose::Destroyed) {
      engine().destroy(target);
    } else {
      if (lose == Lose::SwitchedOff) target.set_active(false);
      target.transform().set_position({9, 0, 9});  // moves where the arrow must not go
    }
    frames(2);
    expect_at(arrow, last);
    EXPECT_EQ(follow->follow(), false);
  }
}

}  // namespace

namespace {

TEST_F(FollowTargetTest, AnArrowThatHidesWithItsTargetShowsAgainWhenItComesBack) {
  engine::SceneObject& bully = make("Bully");
  engine::SceneObject& arrow = make("Arrow");
  engine::SceneObject& body = make("Body", &arrow);
  auto* follow = arrow.add_component<FollowTarget>();
  follow->target = bully.handle();
  follow->hideWhenTargetGone = true;
  frames(1);
  EXPECT_TRUE(body.active_self());
  bully.set_active(false);  // defeated
  frames(1);
  EXPECT_FALSE(body.active_self()) << "the arrow points at where the bully stood";
  EXPECT_TRUE(arrow.active_self()) << "the arrow itself keeps watching";
  bully.set_active(true);
  frames(1);
  EXPECT_TRUE(body.active_self());
  engine().destroy(bully);
  frames(2);
  EXPECT_FALSE(body.active_self()) << "a destroyed target hides it too";
}

}  // namespace

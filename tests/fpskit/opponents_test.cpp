// Opponents with a behaviour of their own: bullies that close in and hit, a customer that runs.
#include <algorithm>

#include "platform/engine/core/runtime.hpp"
#include "tests/fpskit/kit_fixture.hpp"

namespace fpskit_test {
namespace {

using fpskit::CharacterDamage;
using fpskit::FirstPersonPlayer;
using fpskit::FleeingNpc;
using fpskit::MeleeOpponent;

class OpponentTest : public KitTest {
 protected:
  float flat_distance(const engine::SceneObject& a, const engine::SceneObject& b) {
    glm::vec3 d = a.transform().position() - b.transform().position();
    return std::sqrt(d.x * d.x + d.z * d.z);
  }
};

TEST_F(OpponentTest, MeleeOpponentKillsAPlayerWhoStandsStill) {
  auto& player = rig();
  int deaths = 0;
  player.died.connect([&](FirstPersonPlayer&) { ++deaths; });
  auto& bully = box("Bully", {0.0f, 0.0f, 5.0f});
  bully.add_component<CharacterDamage>();
  auto* melee = bully.add_component<MeleeOpponent>();  // 2.5/s, range 1.5, 10 every 1 s

  seconds(1.0);
  EXPECT_LT(flat_distance(bully, player.object()), 5.0f) << "closes in";
  EXPECT_FLOAT_EQ(player.hitPoints, 100.0f);
  seconds(2.0);
  EXPECT_LE(flat_distance(bully, player.object()), melee->attackRange);
  EXPECT_GT(flat_distance(bully, player.object()), 0.5f) << "stops short of the player";
  EXPECT_LT(player.hitPoints, 100.0f);

  seconds(15.0);
  EXPECT_TRUE(player.dead());
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(melee->hits_landed(), 10) << "no more blows once the player is dead";
}

TEST_F(OpponentTest, MeleeOpponentHitsOnItsPaceInScaledTimeOnly) {
  auto& player = rig();
  auto& bully = box("Bully", {0.0f, 0.0f, 1.0f});  // already in range
  auto* melee = bully.add_component<MeleeOpponent>();
  melee->attackSeconds = 0.5f;
  melee->attackDamage = 7.0f;
  frames(1);
  seconds(2.0);
  EXPECT_EQ(melee->hits_landed(), 4);
  EXPECT_FLOAT_EQ(player.hitPoints, 100.0f - 28.0f);
  engine::Time::set_time_scale(0.0f);
  seconds(3.0);
  EXPECT_EQ(melee->hits_landed(), 4);
}

TEST_F(OpponentTest, MeleeOpponentIgnoresAPlayerOutsideItsAggroRadiusAndStopsWhenDead) {
  auto& player = rig();
  auto& bully = box("Bully", {0.0f, 0.0f, 12.0f});
  auto* damage = bully.add_component<CharacterDamage>();
  auto* melee = bully.add_component<MeleeOpponent>();
  seconds(2.0);
  EXPECT_FLOAT_EQ(bully.transform().position().z, 12.0f);

  player.teleport({0.0f, 0.0f, 10.5f});  // in range now
  damage->ApplyDamage(1000.0f);
  bully.set_active(true);  // a scene that shows the body again: it still does nothing
  seconds(3.0);
  EXPECT_EQ(melee->hits_landed(), 0);
  EXPECT_FLOAT_EQ(player.hitPoints, 100.0f);
}

TEST_F(OpponentTest, FleeingNpcRunsAwayWithinItsBoundsAndCanBeCornered) {
  auto& player = rig();
  auto& customer = box("Customer", {1.0f, 0.0f, 3.0f});
  customer.add_component<CharacterDamage>();
  auto* npc = customer.add_component<FleeingNpc>();  // 3/s within 6
  npc->boundsMin = {-4.0f, -1.0f, -4.0f};
  npc->boundsMax = {4.0f, 1.0f, 6.0f};
  frames(1);

  // The player walks straight at it; the customer keeps its distance for a while, never leaves
  // the box, and is driven into a corner where the walker catches up (both bodies are solid, so
  // the walker stops at arm's length).
  player.look_at(customer.transform().position() + glm::vec3(0.0f, kEye, 0.0f));
  hold(input::axis::kVertical, 1.0f);
  float closest_early = 1e9f;
  bool caught_in_the_corner = false;
  for (int i = 0; i < 240; ++i) {
    frames(1);
    glm::vec3 p = customer.transform().position();
    ASSERT_TRUE(p.x >= -4.0f && p.x <= 4.0f && p.z >= -4.0f && p.z <= 6.0f) << "frame " << i;
    if (i < 20) closest_early = std::min(closest_early, flat_distance(customer, player.object()));
    if (p.x == 4.0f && p.z == 6.0f && flat_distance(customer, player.object()) < 1.0f)
      caught_in_the_corner = true;
    // Keep heading for it as it slides along the walls.
    glm::vec3 to = p - player.object().transform().position();
    player.transform().set_euler_angles({0.0f, glm::degrees(std::atan2(to.x, to.z)), 0.0f});
  }
  EXPECT_GT(closest_early, 2.0f) << "it moved away rather than waiting";
  EXPECT_TRUE(npc->fleeing());
  EXPECT_TRUE(caught_in_the_corner);
}

TEST_F(OpponentTest, FleeingNpcStandsWhileThePlayerIsFarAndOnceDead) {
  auto& player = rig();
  auto& customer = box("Customer", {0.0f, 0.0f, 8.0f});
  auto* damage = customer.add_component<CharacterDamage>();
  customer.add_component<FleeingNpc>();
  seconds(1.0);
  EXPECT_FLOAT_EQ(customer.transform().position().z, 8.0f);

  player.teleport({0.0f, 0.0f, 6.0f});
  seconds(0.5);
  EXPECT_GT(customer.transform().position().z, 8.0f);

  damage->ApplyDamage(1000.0f);
  customer.set_active(true);
  glm::vec3 at_death = customer.transform().position();
  seconds(1.0);
  EXPECT_EQ(customer.transform().position(), at_death);
}

}  // namespace
}  // namespace fpskit_test

namespace fpskit_test {
namespace {

// With a wall straight ahead of its flight, the customer turns along it rather than standing
// and facing the wall, and it never turns back toward the player.
TEST_F(OpponentTest, FleeingNpcRunsAlongAWallInItsWayInsteadOfFacingIt) {
  auto& player = rig({0.0f, 0.0f, 0.0f});
  auto& customer = box("Customer", {0.0f, 0.0f, 3.0f});
  customer.add_component<CharacterDamage>();
  auto* npc = customer.add_component<FleeingNpc>();
  npc->boundsMin = {-8.0f, -1.0f, -8.0f};
  npc->boundsMax = {8.0f, 1.0f, 8.0f};
  box("Wall", {0.0f, 1.0f, 4.2f}, {12.0f, 2.0f, 0.2f});  // just behind it, across its way
  frames(60);
  const glm::vec3 p = customer.transform().position();
  EXPECT_GT(std::abs(p.x), 1.0f) << "it stood against the wall";
  EXPECT_GE(flat_distance(customer, player.object()), 3.0f - 0.05f) << "it ran toward the player";
  EXPECT_LT(customer.transform().forward().z, 0.5f) << "it faces the wall";
  EXPECT_TRUE(npc->fleeing());
}

}  // namespace
}  // namespace fpskit_test

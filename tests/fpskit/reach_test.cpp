// The reach ray: what it hits, what it passes through, and that the game's frame hook sees the
// target of the frame it runs in.
#include <optional>
#include <string>
#include <vector>

#include "tests/fpskit/kit_fixture.hpp"

namespace fpskit_test {
namespace {

using fpskit::FirstPersonPlayer;

class ReachTest : public KitTest {};

struct ReachCase {
  const char* name;
  float reach;
  std::vector<float> faces;     // near-face distances of boxes straight ahead
  std::optional<int> expected;  // index into faces, or no target
};

TEST_F(ReachTest, HitsTheNearestColliderWithinReachOnly) {
  const ReachCase cases[] = {
      {"one box inside reach", 2.0f, {1.5f}, 0},
      {"one box beyond reach", 2.0f, {2.2f}, std::nullopt},
      {"face exactly at the reach", 2.0f, {2.0f}, 0},
      {"nearest of two, listed far first", 2.0f, {1.8f, 0.7f}, 1},
      {"near one beyond, far one farther", 2.0f, {2.5f, 3.5f}, std::nullopt},
      {"the level 4 reach of 3", 3.0f, {2.8f}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();  // one fresh scene per case
    engine_ = std::make_unique<engine::Engine>();
    auto& player = rig();
    player.useReach = c.reach;
    std::vector<engine::SceneObject*> boxes;
    for (std::size_t i = 0; i < c.faces.size(); ++i)
      boxes.push_back(&box_ahead("Box" + std::to_string(i), c.faces[i]));
    frames(1);
    if (c.expected) {
      ASSERT_EQ(player.reach_target(), boxes[*c.expected]);
      EXPECT_NEAR(player.reach_distance(), c.faces[*c.expected], 1e-4f);
      EXPECT_EQ(player.reach_collider(), boxes[*c.expected]->get_component<engine::Collider>());
    } else {
      EXPECT_EQ(player.reach_target(), nullptr);
      EXPECT_EQ(player.reach_collider(), nullptr);
    }
  }
}

TEST_F(ReachTest, PassesThroughTheRigsOwnCollidersAndVolumesItStartsIn) {
  auto& player = rig();
  // A held item with a collider right in front of the eye, and a trigger volume around the
  // player (a checkpoint the player stands in): neither hides the box behind them.
  box("HeldItem", {0.0f, kEye, 0.4f}, glm::vec3(0.3f), "Untagged", &player.object());
  auto& zone = box("Zone", {0.0f, 1.0f, 0.0f}, glm::vec3(6.0f), "Usable");
  zone.get_component<engine::BoxCollider>()->isTrigger = true;
  auto& target = box_ahead("Target", 1.5f);
  frames(1);
  EXPECT_EQ(player.reach_target(), &target);

  // A trigger ahead of the player is hit like any other collider.
  auto& ahead = box_ahead("TriggerAhead", 1.0f);
  ahead.get_component<engine::BoxCollider>()->isTrigger = true;
  frames(1);
  EXPECT_EQ(player.reach_target(), &ahead);
}

TEST_F(ReachTest, FrameHookSeesThisFramesTargetBeforeTheRigMoves) {
  auto& player = rig();
  auto& a = box_ahead("A", 1.0f);
  auto& b = box("B", {1.2f, kEye + 0.5f, 0.8f});
  struct Seen {
    std::string target;
    float z;
  };
  std::vector<Seen> seen;
  player.each_frame.connect([&](FirstPersonPlayer& p) {
    seen.push_back({p.reach_target() ? p.reach_target()->name() : "", p.transform().position().z});
  });

  frames(1);
  a.set_active(false);  // gone before the next frame: the hook must not see it
  frames(1);
  player.look_at(b.transform().position());  // aimed between frames
  frames(1);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].target, "A");
  EXPECT_EQ(seen[1].target, "");
  EXPECT_EQ(seen[2].target, "B");

  // Walking comes after the hook: the hook of the first walking frame sees the old position.
  seen.clear();
  hold(input::axis::kVertical, 1.0f);
  player.look_at(player.eye_position() + glm::vec3(0, 0, 1));
  frames(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen[0].z, 0.0f);
  EXPECT_GT(seen[1].z, 0.0f);
}

TEST_F(ReachTest, ReticleFollowsUsableTagsAndTheGamesRequest) {
  FirstPersonPlayer::set_usable_tags({"Usable", "Start CPU"});
  auto& player = rig();
  auto& reticle = engine().create_object("UseReticle");
  reticle.set_active(false);
  player.useReticle = reticle.handle();
  auto& cpu = box_ahead("Cpu", 1.0f, "Start CPU");

  struct Case {
    const char* tag;
    bool shown;
  };
  const Case cases[] = {{"Start CPU", true},
                        {"Usable", true},
                        {"Start  CPU", false},
                        {"usable", false},
                        {"Untagged", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    cpu.set_tag(c.tag);
    frames(1);
    EXPECT_EQ(player.reticle_shown(), c.shown);
    EXPECT_EQ(reticle.active_self(), c.shown);
  }

  // The game may show it for a frame on an untagged target; the next ray clears that.
  player.show_use_reticle();
  EXPECT_TRUE(player.reticle_shown());
  EXPECT_TRUE(reticle.active_self());
  frames(1);
  EXPECT_FALSE(player.reticle_shown());
}

TEST_F(ReachTest, LookAtAimsTheRayAtAPoint) {
  auto& player = rig({2.0f, 0.0f, -1.0f});
  struct Case {
    const char* name;
    glm::vec3 centre;
  };
  const Case cases[] = {{"behind and left", {0.5f, 1.6f, -2.0f}},
                        {"low on the floor", {2.5f, 0.2f, 0.0f}},
                        {"high up", {1.5f, 2.8f, -0.5f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& target = box(c.name, c.centre, glm::vec3(0.2f));
    player.look_at(c.centre);
    player.cast_reach_ray();
    EXPECT_EQ(player.reach_target(), &target);
    glm::vec3 expected = glm::normalize(c.centre - player.eye_position());
    EXPECT_NEAR(glm::dot(player.view_forward(), expected), 1.0f, 1e-4f);
    target.set_active(false);
  }
}

}  // namespace
}  // namespace fpskit_test

namespace fpskit_test {
namespace {

// A small usable box beside the view's centre: found within the aim tolerance, and only when the
// centre itself finds nothing usable.
TEST_F(ReachTest, AUsableThingJustOffTheCentreIsTheTargetWithinTheAimTolerance) {
  struct Case {
    const char* name;
    float tolerance;     // degrees
    float offset;        // metres sideways of the box 2 m ahead (its half width is 0.1)
    bool centre_usable;  // a usable box straight ahead as well, farther away
    const char* target;  // expected reach target, or nullptr
  };
  const Case cases[] = {
      {"exact aim needed without tolerance", 0.0f, 0.25f, false, nullptr},
      {"found 7 degrees off with 8 of tolerance", 8.0f, 0.25f, false, "Garbage"},
      {"too far off even so", 8.0f, 0.6f, false, nullptr},
      {"the centre's usable hit comes first", 8.0f, 0.25f, true, "Centre"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    FirstPersonPlayer::set_usable_tags({"Garbage"});
    auto& player = rig();
    player.useReach = 3.0f;
    player.useAimTolerance = c.tolerance;
    box("Garbage", {c.offset, kEye, 2.0f}, glm::vec3(0.2f), "Garbage");
    if (c.centre_usable) box("Centre", {0.0f, kEye, 2.8f}, glm::vec3(0.2f), "Garbage");
    box("Wall", {0.0f, kEye, 3.5f}, glm::vec3(4.0f, 4.0f, 0.2f));  // behind, not usable
    frames(1);
    engine::SceneObject* target = player.reach_target();
    if (c.target) {
      ASSERT_NE(target, nullptr);
      EXPECT_EQ(target->name(), c.target);
      EXPECT_TRUE(player.reticle_shown());
    } else {
      EXPECT_TRUE(target == nullptr || target->name() == "Wall");
    }
  }
}

}  // namespace
}  // namespace fpskit_test

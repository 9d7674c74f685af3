// The character controller under the walker and the opponents: walls hold, ledges and slopes up
// to their limits are climbed, gravity lands on floors, leaves that a clip moves block and free
// the way, and a player fallen out of the level comes back to its spawn.
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/components/animation.hpp"
#include "platform/engine/core/runtime.hpp"
#include "tests/fpskit/kit_fixture.hpp"

namespace fpskit_test {
namespace {

using fpskit::FirstPersonPlayer;

int g_trigger_enters = 0;

class EnterCount : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ControllerTestEnterCount";
  void on_trigger_enter(engine::Collider&) override { ++g_trigger_enters; }
  static void describe(engine::TypeBuilder<EnterCount>&) {}
};

class ControllerTest : public KitTest {
 protected:
  ControllerTest() {
    engine::Registry::instance().add<EnterCount>();
    g_trigger_enters = 0;
  }
  ~ControllerTest() override { release(); }

  // A fresh engine for the next case of a table.
  void fresh() {
    release();
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
  }

  // A wide floor whose top is at `top`.
  engine::SceneObject& floor(float top = 0.0f) {
    return box("Floor", {0.0f, top - 0.5f, 0.0f}, {60.0f, 1.0f, 60.0f});
  }

  FirstPersonPlayer& walker(glm::vec3 feet, float yaw = 0.0f, bool gravity = false) {
    auto& p = rig(feet);
    p.useGravity = gravity;
    p.transform().set_euler_angles({0.0f, yaw, 0.0f});
    frames(1);
    return p;
  }

  // Holds the stick for `s` seconds, then lets go.
  void hold_stick(float h, float v, double s) {
    hold(input::axis::kHorizontal, h);
    hold(input::axis::kVertical, v);
    seconds(s);
    release();
  }
  static void release() {
    hold(input::axis::kHorizontal, 0.0f);
    hold(input::axis::kVertical, 0.0f);
  }

  static glm::vec3 feet(const FirstPersonPlayer& p) { return p.transform().position(); }

  // A leaf (a door or a drawer) whose clip "Open" moves it from `closed` to `open` in a second,
  // through the poses given.
  engine::SceneObject& leaf(glm::vec3 size, std::vector<engine::PoseKey> open_poses) {
    engine::SceneObject& o = engine().create_object("Leaf");
    o.transform().set_local_position(open_poses.front().position);
    o.transform().set_local_euler_angles(open_poses.front().euler);
    o.add_component<engine::BoxCollider>()->size = size;
    auto* animation = o.add_component<engine::Animation>();
    animation->playAutomatically = false;
    engine::AnimationClip open{"Open", open_poses.back().time, false, {}, std::move(open_poses), "",
                               false};
    animation->clips.push_back(std::move(open));
    return o;
  }
};

TEST_F(ControllerTest, AWallStopsTheWalkerAndItSlidesAlongIt) {
  struct Case {
    const char* name;
    float yaw;
    float wall_thickness;
    float x_after;  // after a second of walking into the wall
  };
  const float along = 4.0f * std::sin(glm::radians(40.0f));
  const Case cases[] = {
      {"straight on", 0.0f, 0.4f, 0.0f},
      {"at an angle it slides at the speed along the wall", 40.0f, 0.4f, along},
      {"a thin pane holds as well", 40.0f, 0.02f, along},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // The wall's near face is at z = 1.5.
    box("Wall", {0.0f, 1.0f, 1.5f + c.wall_thickness / 2}, {20.0f, 2.0f, c.wall_thickness});
    auto& p = walker({0.0f, 0.0f, 0.0f}, c.yaw);
    hold_stick(0.0f, 1.0f, 1.0f);
    const float stop = 1.5f - p.radius;
    EXPECT_NEAR(feet(p).z, stop, 0.01f);
    EXPECT_NEAR(feet(p).x, c.x_after, 0.05f);
    EXPECT_NEAR(feet(p).y, 0.0f, 1e-4f);
  }
}

TEST_F(ControllerTest, WalkingIntoACornerStopsAtBothWalls) {
  box("Front", {0.0f, 1.0f, 2.0f}, {20.0f, 2.0f, 0.2f});
  box("Side", {1.5f, 1.0f, 0.0f}, {0.2f, 2.0f, 20.0f});
  auto& p = walker({0.0f, 0.0f, 0.0f}, 45.0f);
  hold_stick(0.0f, 1.0f, 2.0f);
  EXPECT_NEAR(feet(p).z, 1.9f - p.radius, 0.01f);
  EXPECT_NEAR(feet(p).x, 1.4f - p.radius, 0.01f);
}

TEST_F(ControllerTest, StepsOntoLedgesUpToTheStepHeightOnly) {
  struct Case {
    float height;
    bool climbs;
  };
  for (const Case& c : {Case{0.1f, true}, Case{0.3f, true}, Case{0.5f, false}}) {
    SCOPED_TRACE(c.height);
    fresh();
    floor();
    box("Ledge", {0.0f, c.height / 2, 6.0f}, {4.0f, c.height, 10.0f});  // from z = 1 on
    auto& p = walker({0.0f, 0.0f, 0.0f}, 0.0f, true);
    hold_stick(0.0f, 1.0f, 1.0f);
    if (c.climbs) {
      EXPECT_NEAR(feet(p).y, c.height, 0.01f);
      EXPECT_NEAR(feet(p).z, 4.0f, 0.05f) << "climbing costs no time";
    } else {
      EXPECT_NEAR(feet(p).y, 0.0f, 0.01f);
      EXPECT_NEAR(feet(p).z, 1.0f - p.radius, 0.01f);
    }
  }
}

TEST_F(ControllerTest, ClimbsSlopesUpToTheSlopeLimitOnly) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (const Case& c :
       {Case{20.0f, true}, Case{40.0f, true}, Case{50.0f, false}, Case{65.0f, false}}) {
    SCOPED_TRACE(c.degrees);
    fresh();
    floor();
    // A ramp 10 m long whose top surface rises from the floor at z = 1 towards +z.
    const glm::quat tilt = engine::quat_from_euler_degrees({-c.degrees, 0.0f, 0.0f});
    const glm::vec3 centre = glm::vec3(0.0f, 0.0f, 1.0f) - tilt * glm::vec3(0.0f, 0.1f, -5.0f);
    auto& ramp = box("Ramp", centre, {4.0f, 0.2f, 10.0f});
    ramp.transform().set_rotation(tilt);
    auto& p = walker({0.0f, 0.0f, 0.0f}, 0.0f, true);
    hold_stick(0.0f, 1.0f, 1.5f);
    if (c.degrees <= 45.0f) {
      // On the ramp's surface, well up it.
      const float surface = (feet(p).z - 1.0f) * std::tan(glm::radians(c.degrees));
      EXPECT_GT(feet(p).y, 1.0f);
      EXPECT_NEAR(feet(p).y, surface,
                  0.05f + p.radius * (1.0f / std::cos(glm::radians(c.degrees)) - 1.0f));
      EXPECT_TRUE(p.motor().grounded());
    } else {
      EXPECT_LT(feet(p).y, p.stepOffset) << "held at the foot of the ramp";
      EXPECT_LT(feet(p).z, 1.5f);
    }
  }
}

TEST_F(ControllerTest, GravityLandsOnTheFloorAndStaysThere) {
  for (float start : {0.0f, 0.2f, 4.0f}) {
    SCOPED_TRACE(start);
    fresh();
    floor(0.5f);
    auto& p = walker({0.0f, 0.5f + start, 0.0f}, 0.0f, true);
    seconds(2.0);
    EXPECT_NEAR(feet(p).y, 0.5f, 0.01f);
    EXPECT_TRUE(p.motor().grounded());
    // Standing and walking on it for a while: no sinking, no bobbing.
    float lowest = feet(p).y, highest = feet(p).y;
    hold(input::axis::kVertical, 1.0f);
    for (int i = 0; i < 120; ++i) {
      frames(1);
      lowest = std::min(lowest, feet(p).y);
      highest = std::max(highest, feet(p).y);
    }
    release();
    EXPECT_GT(lowest, 0.49f);
    EXPECT_LT(highest, 0.51f);
    EXPECT_NEAR(feet(p).z, 8.0f, 0.05f);
  }
}

TEST_F(ControllerTest, WalkingOffALedgeFallsAndDownASmallStepKeepsItsFooting) {
  floor();
  box("Ledge", {0.0f, 0.125f, 0.0f}, {4.0f, 0.25f, 4.0f});  // a step of 0.25 down at z = 2
  box("Table", {0.0f, 1.0f, 10.0f}, {4.0f, 2.0f, 4.0f});    // a drop of 2 m at z = 12
  auto& p = walker({0.0f, 0.25f, 0.0f}, 0.0f, true);
  hold(input::axis::kVertical, 1.0f);
  seconds(0.75);  // down the small step at once
  EXPECT_TRUE(p.motor().grounded());
  EXPECT_NEAR(feet(p).y, 0.0f, 0.01f);
  release();

  p.teleport({0.0f, 2.0f, 10.0f});
  frames(2);
  hold(input::axis::kVertical, 1.0f);
  seconds(0.6);  // over the edge of the table: a fall, not a glide
  release();
  seconds(1.0);
  EXPECT_NEAR(feet(p).y, 0.0f, 0.01f);
  EXPECT_GT(feet(p).z, 12.0f);
}

TEST_F(ControllerTest, WithoutGravityTheWalkerKeepsItsHeight) {
  auto& p = walker({0.0f, 3.0f, 0.0f});  // the kit's default: gravity off
  seconds(1.0);
  hold_stick(0.0f, 1.0f, 1.0f);
  EXPECT_NEAR(feet(p).y, 3.0f, 1e-5f);
  EXPECT_NEAR(feet(p).z, 4.0f, 1e-3f);
}

TEST_F(ControllerTest, AFallBelowTheLevelPutsThePlayerBackAtItsSpawn) {
  floor();
  auto& p = walker({20.0f, 0.0f, 20.0f}, 0.0f, true);
  p.set_spawn_point({1.0f, 0.0f, 1.0f}, engine::quat_from_euler_degrees({0.0f, 90.0f, 0.0f}));
  p.teleport({40.0f, 0.0f, 40.0f});  // off the floor's edge
  float lowest = 0.0f;
  for (int i = 0; i < 240 && !logged("Player fell below the level and is back at the spawn point");
       ++i) {
    frames(1);
    lowest = std::min(lowest, feet(p).y);
  }
  ASSERT_TRUE(logged("Player fell below the level and is back at the spawn point"));
  EXPECT_GT(lowest, -p.fallResetDepth - 0.5f) << "put back as soon as it is that far down";
  EXPECT_NEAR(glm::distance(feet(p), glm::vec3(1.0f, 0.0f, 1.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(p.transform().euler_angles().y, 90.0f, 1e-2f);
  EXPECT_EQ(p.motor().vertical_speed(), 0.0f) << "the fall is over";
  seconds(1.0);
  EXPECT_NEAR(feet(p).y, 0.0f, 0.01f) << "and it stands on the floor there";
}

TEST_F(ControllerTest, AClosedDoorBlocksTheDoorwayAndAnOpenOneLetsThePlayerThrough) {
  // A wall across z = 3 with a doorway 1.2 m wide; the leaf hangs on a hinge at x = -0.6 and its
  // clip swings it a quarter turn away from the player.
  box("WallLeft", {-5.6f, 1.1f, 3.0f}, {10.0f, 2.2f, 0.2f});
  box("WallRight", {5.6f, 1.1f, 3.0f}, {10.0f, 2.2f, 0.2f});
  const glm::vec3 hinge(-0.6f, 1.1f, 3.0f);
  std::vector<engine::PoseKey> swing;
  for (int i = 0; i <= 4; ++i) {
    float a = 22.5f * static_cast<float>(i);
    glm::vec3 centre =
        hinge + engine::quat_from_euler_degrees({0.0f, -a, 0.0f}) * glm::vec3(0.6f, 0.0f, 0.0f);
    swing.push_back({0.25f * static_cast<float>(i), centre, {0.0f, -a, 0.0f}});
  }
  auto& door = leaf({1.2f, 2.2f, 0.1f}, swing);

  auto& p = walker({0.0f, 0.0f, 0.0f});
  hold_stick(0.0f, 1.0f, 3.0f);
  EXPECT_NEAR(feet(p).z, 2.95f - p.radius, 0.01f) << "in front of the closed door";

  ASSERT_TRUE(door.get_component<engine::Animation>()->Play("Open"));
  seconds(1.5);
  hold_stick(0.0f, 1.0f, 3.0f);
  EXPECT_GT(feet(p).z, 6.0f) << "through the doorway";
  EXPECT_NEAR(feet(p).x, 0.0f, 0.05f);
}

TEST_F(ControllerTest, ALeafClosingOnThePlayerNeitherTrapsItNorPushesItThroughAWall) {
  // A wall behind the player (its face at z = -0.4) and a drawer that slides shut from z = 3 to
  // where the player stands.
  floor();
  box("Wall", {0.0f, 1.0f, -0.5f}, {20.0f, 2.0f, 0.2f});
  auto& drawer =
      leaf({1.0f, 1.0f, 0.6f}, {{0.0f, {0.0f, 0.5f, 3.0f}, {}}, {1.0f, {0.0f, 0.5f, 0.0f}, {}}});
  auto& p = walker({0.0f, 0.0f, 0.0f}, 0.0f, true);
  drawer.get_component<engine::Animation>()->Play("Open");
  float nearest_wall = 1.0f;
  for (int i = 0; i < 90; ++i) {
    frames(1);
    nearest_wall = std::min(nearest_wall, feet(p).z);
  }
  EXPECT_GT(nearest_wall, -0.4f + p.radius - 0.01f) << "never pushed into the wall";
  // The drawer now covers the player's spot; the player walks out of it sideways.
  hold_stick(1.0f, 0.0f, 1.0f);
  EXPECT_GT(feet(p).x, 3.5f);
  EXPECT_GT(feet(p).z, -0.4f + p.radius - 0.01f);
}

TEST_F(ControllerTest, TriggersDoNotHoldTheWalkerBackAndTellEachEntryOnce) {
  auto& zone = box("Zone", {0.0f, 1.0f, 2.0f}, {2.0f, 2.0f, 1.0f});
  zone.get_component<engine::BoxCollider>()->isTrigger = true;
  zone.add_component<EnterCount>();
  auto& p = walker({0.0f, 0.0f, 0.0f});
  hold_stick(0.0f, 1.0f, 1.0f);  // through it to z = 4
  EXPECT_NEAR(feet(p).z, 4.0f, 1e-3f);
  EXPECT_EQ(g_trigger_enters, 1);
  hold_stick(0.0f, -1.0f, 1.0f);  // back through it
  EXPECT_EQ(g_trigger_enters, 2);
}

TEST_F(ControllerTest, AnOpponentIsHeldBackByAWallAndCannotReachThePlayer) {
  box("Wall", {0.0f, 1.0f, 2.5f}, {20.0f, 2.0f, 0.2f});
  auto& p = walker({0.0f, 0.0f, 0.0f});
  auto& bully = box("Bully", {0.0f, 0.9f, 5.0f}, {0.6f, 1.8f, 0.6f});
  bully.transform().set_position({0.0f, 0.0f, 5.0f});
  bully.get_component<engine::BoxCollider>()->center = {0.0f, 0.9f, 0.0f};
  auto* melee = bully.add_component<fpskit::MeleeOpponent>();
  seconds(5.0);
  EXPECT_NEAR(bully.transform().position().z, 2.6f + melee->radius, 0.01f);
  EXPECT_EQ(melee->hits_landed(), 0);
  EXPECT_FLOAT_EQ(p.hitPoints, p.maxHitPoints);
}

}  // namespace
}  // namespace fpskit_test

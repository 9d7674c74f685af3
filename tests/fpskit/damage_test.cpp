// Hit points and deaths: the opponents' death event, body parts, and the player's death.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "tests/fpskit/kit_fixture.hpp"

namespace fpskit_test {
namespace {

using fpskit::BodyPartDamage;
using fpskit::CharacterDamage;
using fpskit::FirstPersonPlayer;

// Stands in for a game rule bound to a death event: counts its calls and notes whether the
// dying character was still switched on when it ran.
class DeathProbe : public engine::Component {
 public:
  static constexpr const char* kTypeName = "DeathProbe";
  // Filled from the scene data by object id, so the probe watches whichever character the document
  // names.
  engine::ObjectRef watched;
  int calls = 0;
  bool watched_was_active = false;
  void Dead() {
    ++calls;
    // Overwritten on each call, so it tells the state at the latest call. It is read inside the
    // handler because afterwards the character is switched off and the order could no longer be
    // told.
    watched_was_active = engine::is_active(watched);
  }
  static void describe(engine::TypeBuilder<DeathProbe>& t) {
    t.field("watched", &DeathProbe::watched);
    // The name given here is the one a scene's "op" entry must use to reach the method.
    t.op("Dead", &DeathProbe::Dead);
  }
};

class DamageTest : public KitTest {
 protected:
  // The type has to be registered before a scene document that names it is built, so it happens in
  // the constructor, ahead of the test body.
  DamageTest() { engine::Registry::instance().add<DeathProbe>(); }
};

TEST_F(DamageTest, DeathEventBoundInSceneDataRunsOnceThenTheCharacterIsOff) {
  // The two objects refer to each other: the probe's field names Bully, which is listed after it,
  // and Bully's event names Rules. References in both directions have to resolve for the problem
  // list to stay empty.
  const auto doc = nlohmann::json::parse(R"({"name": "t", "objects": [
    {"id": "Rules", "name": "Rules", "components": [{"type": "DeathProbe", "fields": {"watched": "Bully"}}]},
    {"id": "Bully", "name": "Bully", "components": [
      {"type": "CharacterDamage", "fields": {"hitPoints": 60,
        "onDeath": [{"target": "Rules", "component": "DeathProbe", "op": "Dead"}]}}]}]})");
  engine().begin_build();
  auto problems = engine::build_scene_document(engine(), doc, "test");
  engine().end_build();
  ASSERT_TRUE(problems.empty()) << problems.front();
  frames(1);
  engine::SceneObject* bully = nullptr;
  engine::SceneObject* rules = nullptr;
  engine().for_each_object([&](engine::SceneObject& o) {
    if (o.name() == "Bully") bully = &o;
    if (o.name() == "Rules") rules = &o;
  });
  ASSERT_TRUE(bully && rules);
  auto* damage = bully->get_component<CharacterDamage>();
  auto* probe = rules->get_component<DeathProbe>();

  struct Step {
    float amount;
    float hit_points_after;
    int deaths_after;
  };
  // The rows build on each other, since hit points carry over: 60 - 25 = 35, three amounts that
  // change nothing, 35 - 35 = 0, then a blow to the dead.
  const Step steps[] = {
      {25, 35, 0}, {0, 35, 0}, {-10, 35, 0}, {NAN, 35, 0},  // nothing that is not damage counts
      {35, 0, 1},                                           // exactly 0 is death
      {25, 0, 1},                                           // the dead take no more
  };
  for (const auto& s : steps) {
    damage->ApplyDamage(s.amount);
    EXPECT_FLOAT_EQ(damage->hitPoints, s.hit_points_after) << "after " << s.amount;
    // No frame runs between the blow and this check, so the event has to fire within ApplyDamage
    // itself.
    EXPECT_EQ(probe->calls, s.deaths_after) << "after " << s.amount;
  }
  EXPECT_TRUE(damage->dead());
  EXPECT_TRUE(probe->watched_was_active) << "the event runs before the character is switched off";
  EXPECT_FALSE(bully->active_self());
  // Switched back on (a respawn by the scene), it stays dead and silent.
  bully->set_active(true);
  damage->ApplyDamage(50);
  EXPECT_EQ(probe->calls, 1);
}

TEST_F(DamageTest, BodyPartsPassDamageToTheirCharacter) {
  auto& guard = engine().create_object("Guard");
  auto* character = guard.add_component<CharacterDamage>();
  character->hitPoints = 100;
  auto& spine = engine().create_object("Spine", &guard);
  auto& head = engine().create_object("Head", &spine);
  // The head is two levels below the guard and the spine between them has no damage component, so
  // the search for the character must go on past the direct parent.
  auto* head_part = head.add_component<BodyPartDamage>();
  head_part->damageScale = 2.0f;
  auto* arm_part = engine().create_object("Arm", &spine).add_component<BodyPartDamage>();
  auto& loose = engine().create_object("LooseDummy");
  auto* loose_part = loose.add_component<BodyPartDamage>();
  loose_part->hitPoints = 30;

  EXPECT_EQ(head_part->character(), character);
  // 20 at a scale of 2 takes 40 from the guard: 100 - 40 = 60.
  head_part->ApplyDamage(20);
  EXPECT_FLOAT_EQ(character->hitPoints, 60);
  EXPECT_FLOAT_EQ(head_part->hitPoints, 100) << "the part keeps none of it";
  // The arm keeps its default scale, and 60 must use up exactly the 60 hit points left.
  arm_part->ApplyDamage(60);
  EXPECT_TRUE(character->dead());
  EXPECT_FALSE(guard.active_self());

  // A part with no character above it wears down itself.
  EXPECT_EQ(loose_part->character(), nullptr);
  // 30 - 20 leaves 10, so the dummy stays on; the second 20 exceeds what is left and switches it
  // off.
  loose_part->ApplyDamage(20);
  EXPECT_TRUE(loose.active_self());
  loose_part->ApplyDamage(20);
  EXPECT_TRUE(loose_part->dead());
  EXPECT_FALSE(loose.active_self());
}

TEST_F(DamageTest, KitDamageFindsTheNearestTakerAboveTheHitObject) {
  auto& npc = engine().create_object("Npc");
  auto* character = npc.add_component<CharacterDamage>();
  auto& limb = engine().create_object("Limb", &npc);
  auto* part = limb.add_component<BodyPartDamage>();
  part->damageScale = 0.5f;
  auto& hand = engine().create_object("Hand", &limb);  // no damage component of its own
  auto& wall = engine().create_object("Wall");

  // The hand has no taker, so the search climbs to the limb, whose part halves 40 to 20 and passes
  // it on: 100 - 20 = 80.
  EXPECT_TRUE(fpskit::apply_kit_damage(hand, 40));
  EXPECT_FLOAT_EQ(character->hitPoints, 80) << "through the limb's scale";
  // A hit on the character's own object meets no body part, so the full 40 counts: 80 - 40 = 40.
  EXPECT_TRUE(fpskit::apply_kit_damage(npc, 40));
  EXPECT_FLOAT_EQ(character->hitPoints, 40);
  // With no taker on the wall or above it, the result is false, which tells the caller that
  // nothing took the damage.
  EXPECT_FALSE(fpskit::apply_kit_damage(wall, 40));
}

TEST_F(DamageTest, PlayerDeathHookRunsOnceAndReplacesTheKitsDeath) {
  auto& player = rig();
  int deaths = 0;
  // The hook captures the local counter by reference, and it must find the hit points already used
  // up when it runs.
  player.died.connect([&](FirstPersonPlayer& p) {
    EXPECT_EQ(&p, &player);
    EXPECT_LE(p.hitPoints, 0.0f);
    ++deaths;
  });
  player.ApplyDamage(60);
  EXPECT_EQ(deaths, 0);
  // The first 60 left 40, so this blow kills. The next one lands on a dead player and must not run
  // the hook again.
  player.ApplyDamage(60);
  player.ApplyDamage(60);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(player.dead());
  EXPECT_FALSE(logged("Player died"));

  // A revive gives a new life that can be lost again.
  player.Revive();
  EXPECT_FALSE(player.dead());
  EXPECT_FLOAT_EQ(player.hitPoints, player.maxHitPoints);
  player.ApplyDamage(100);
  EXPECT_EQ(deaths, 2);
}

TEST_F(DamageTest, ACopiedRigStartsAliveWithItsOwnView) {
  auto& player = rig();
  player.ApplyDamage(200);
  ASSERT_TRUE(player.dead());
  // The copy is made from a dead rig on purpose: taking over the original's state unchanged would
  // give a player that is dead from the start.
  auto& copy_object =
      engine().instantiate(player.object(), {5.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
  auto* copy = copy_object.get_component<FirstPersonPlayer>();
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->dead());
  EXPECT_FLOAT_EQ(copy->hitPoints, copy->maxHitPoints) << "alive, so not with no hit points";
  ASSERT_NE(copy->view.get(), nullptr);
  // A view reference carried over as it stands would still lead to the original's view, so the
  // parent is compared with the new object.
  EXPECT_EQ(copy->view->parent(), &copy_object) << "the copy looks through its own view";
  copy->Revive();
  copy->ApplyDamage(10);
  EXPECT_FLOAT_EQ(copy->hitPoints, copy->maxHitPoints - 10);
}

TEST_F(DamageTest, WithoutAHookTheKitsOwnDeathLogsAndFreezesTheRig) {
  auto& player = rig();
  frames(1);
  player.ApplyDamage(150);
  // A blow after death must not log a second line, hence the exact count below.
  player.ApplyDamage(10);
  EXPECT_EQ(std::count(log_lines().begin(), log_lines().end(), "Player died"), 1);
  // A living walker covers about 2 m in 30 frames with this input (8 m in 120 in the controller
  // tests), so staying at z = 0 shows that the dead rig ignores the stick.
  hold(input::axis::kVertical, 1.0f);
  frames(30);
  EXPECT_FLOAT_EQ(player.transform().position().z, 0.0f);
}

}  // namespace
}  // namespace fpskit_test

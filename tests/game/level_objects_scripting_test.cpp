// The pieces the rescue levels are scripted with: use actions once per press, the code lock, the
// key lock of a door, the objective watch and the hazard zone's lives, each on a small scene.
#include <gtest/gtest.h>

#include "game/level_objects/DoorScript.hpp"
#include "game/level_objects/LevelScripting.hpp"
#include "game/level_objects/PlayerInteraction.hpp"
#include "game/level_objects/SmallBehaviours.hpp"
#include "game/level_objects/Text_Handler.hpp"
#include "platform/engine/components/ui.hpp"
#include "tests/game/level_objects_fixture.hpp"

namespace {

using level_objects_test::LevelObjectsTest;

class ScriptingTest : public LevelObjectsTest {
 protected:
  ScriptingTest() {
    // Counter is static, so a count left by an earlier test would still be there; each test starts
    // from zero.
    GamePlay::Counter = 0;
    player = &rig();
    make("PlayerInteraction").add_component<PlayerInteraction>();
  }
  // A call that counts one in GamePlay.Counter, so a test sees how often bound calls ran.
  engine::BoundCall count_one() { return {gp().object().handle(), "GamePlay", "Stairs_Func", {}}; }
  static int counted() { return GamePlay::Counter; }
  // Holds Use for the given number of frames, then lets go and runs one more frame. That last
  // frame lets the release be seen, so the next call counts as a new press rather than the same
  // one held on.
  void press_use(int held_frames) {
    hold("Use", 1);
    frames(held_frames);
    hold("Use", 0);
    frames(1);
  }
  fpskit::FirstPersonPlayer* player;
};

TEST_F(ScriptingTest, UseActionsRunOncePerPressOnlyWhileAimedAtAndNotWhilePaused) {
  engine::SceneObject& box = box_ahead("Clothes", "Usable");
  box.add_component<UseActions>()->onUse = {count_one()};
  frames(1);
  press_use(10);
  EXPECT_EQ(counted(), 1) << "a held Use runs the actions once";
  press_use(1);
  EXPECT_EQ(counted(), 2);
  engine::Time::set_time_scale(0.0f);
  press_use(1);
  EXPECT_EQ(counted(), 2) << "a frozen game took a use";
  // Time has to run again before the last press. Otherwise the frozen game alone would keep the
  // count at 2 and the check on aiming would prove nothing.
  engine::Time::set_time_scale(1.0f);
  player->look_at({0.0f, kEye, -5.0f});  // away from the box
  press_use(1);
  EXPECT_EQ(counted(), 2) << "used without looking at it";
}

TEST_F(ScriptingTest, CodeLockOpensOnTheLastDigitsTypedAndOnlyOnce) {
  struct Case {
    const char* typed;
    bool solved;
  };
  // "991705" opens because its last four digits match, whatever came before them. "1750" has the
  // right digits in the wrong order. "17051705" completes the code twice, yet the count must stay
  // at 1.
  for (const Case& c : {Case{"1705", true}, Case{"991705", true}, Case{"170", false},
                        Case{"1750", false}, Case{"17051705", true}}) {
    SCOPED_TRACE(c.typed);
    GamePlay::Counter = 0;
    auto* lock = make(std::string("Lock ") + c.typed).add_component<CodeLock>();
    lock->code = "1705";
    lock->onSolved = {count_one()};
    frames(1);
    for (const char* d = c.typed; *d; ++d)
      PushTheButton::ButtonPressed.get().emit(std::string(1, *d));
    EXPECT_EQ(lock->solved(), c.solved);
    EXPECT_EQ(counted(), c.solved ? 1 : 0) << "solved actions ran more than once";
    // Every lock here has the same code and hears the same static event. Left active, the unsolved
    // lock of the "170" case would also be solved by the later "17051705", and that case would
    // count 2.
    lock->object().set_active(false);  // stops listening to the keypad
    frames(1);
  }
}

TEST_F(ScriptingTest, KeyLockKeepsTheDoorShutUntilTheKeyIsTakenThenOpensItsVariant) {
  engine::Text* hint = make("Hint").add_component<engine::Text>();
  auto* hints = make("Hints").add_component<Text_Handler>();
  hints->HintDescription = engine::Handle<engine::Text>(hint);
  engine::SceneObject& door = box_ahead("LaundryDoor", "Usable");
  door.add_component<DoorScript>();
  auto* anim = door.add_component<engine::Animation>();
  // With automatic play on, a clip could already be running, and the isPlaying check after the
  // refused try would not show that the door stayed shut.
  anim->playAutomatically = false;
  anim->clips = {silent_clip("RoomDoorOpen"), silent_clip("RoomDoorOpen 1")};
  auto* lock = door.add_component<KeyLock>();
  // The tag picks the variant: "Door2" goes with the clip "RoomDoorOpen 1", the second of the two.
  // The door wears this tag only once it is unlocked.
  lock->openTag = "Door2";
  frames(1);
  lock->TryOpen();
  EXPECT_EQ(hint->text, "The Door Is Locked Find The Main Door Key To Escape");
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(door.tag(), "Usable") << "a locked door must stay out of the use check's door rules";
  lock->TakeKey();
  lock->TryOpen();
  EXPECT_TRUE(lock->unlocked());
  EXPECT_EQ(door.tag(), "Door2");
  EXPECT_EQ(anim->playing_clip(), "RoomDoorOpen 1") << "opened with another variant's clip";
}

TEST_F(ScriptingTest, ObjectiveWatchRunsOnceWhenEveryWatchedObjectIsGone) {
  engine::SceneObject& a = make("Guard A");
  engine::SceneObject& b = make("Guard B");
  auto* watch = make("Watch").add_component<ObjectiveWatch>();
  watch->watched = {a.handle(), b.handle()};
  watch->onAllGone = {count_one()};
  // This watch has nothing to watch and shares the counter with the other one. If an empty list
  // counted as all gone, the first check would already read more than 0.
  auto* idle = make("Empty Watch").add_component<ObjectiveWatch>();
  idle->onAllGone = {count_one()};
  frames(2);
  a.set_active(false);
  frames(2);
  EXPECT_EQ(counted(), 0) << "ran with a guard still standing";
  // One guard is switched off and the other destroyed, so both ways of leaving the scene must
  // count as gone. The frames that follow give a repeated run the chance to show up.
  engine::Objects::destroy(b);
  frames(3);
  EXPECT_EQ(counted(), 1) << "a watch over nothing, or a second run";
}

TEST_F(ScriptingTest, HazardZoneCostsALifeAndFailsTheLevelAtTheLastWithoutACheckpoint) {
  // Two lives cover both outcomes: the first entry goes from 2 to 1 without a failure, the second
  // from 1 to 0 with exactly one.
  gp().outcome.Lives = 2;
  engine::SceneObject& zone = make("Hazard");
  zone.add_component<engine::BoxCollider>()->isTrigger = true;
  auto* hazard = zone.add_component<HazardZone>();
  frames(1);
  engine::Collider* body = player->object().get_component<engine::Collider>();
  // The trigger callback is called directly, so each call stands for one entry and the player need
  // not be moved into the zone.
  hazard->on_trigger_enter(*body);
  EXPECT_EQ(gp().outcome.Lives, 1);
  EXPECT_EQ(failures(), 0);
  hazard->on_trigger_enter(*body);
  EXPECT_EQ(gp().outcome.Lives, 0);
  EXPECT_EQ(failures(), 1);
}

}  // namespace

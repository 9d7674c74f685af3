// Course objects: checkpoints and respawn, the finish line, obstacles, the air check, struck
// characters, spawners, the tutorial marker and the bike cutscene.
#include <gtest/gtest.h>

#include <set>

#include "game/level_objects/Checkpoint.hpp"
#include "game/level_objects/CourseHelpers.hpp"
#include "game/level_objects/CutSceneBike.hpp"
#include "game/level_objects/Hazards.hpp"
#include "game/level_objects/ObstacleController.hpp"
#include "game/level_objects/Spawners.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/core/random.hpp"
#include "tests/game/level_objects_fixture.hpp"

namespace {

using level_objects_test::LevelObjectsTest;

// Moves vehicles and other bodies through a small scene and checks how course objects react in
// state, sounds, log lines and completions. The usual path is to build the objects, run a frame so
// that components start, set a position, and run frames so that the trigger or ray sees it. Counts
// such as vibrations, failures and completions run on through a test, so they are often compared
// with a value taken earlier. FinishTest and TutorialTest build on the vehicle and trigger helpers
// here, while the other groups need just the common fixture.
class CourseTest : public LevelObjectsTest {
 protected:
  // A vehicle: a kinematic body whose child carries the collider tagged "Player" (the finish
  // stops the body on the collider's parent).
  engine::SceneObject& vehicle(glm::vec3 at) {
    engine::SceneObject& body = make("Vehicle");
    body.transform().set_position(at);
    // A kinematic body is not moved by gravity, so the vehicle stays exactly where a test puts it.
    body.add_component<engine::Rigidbody>()->isKinematic = true;
    engine::SceneObject& shell = make("Shell", &body);
    shell.set_tag("Player");
    shell.add_component<engine::BoxCollider>();
    return body;
  }
  // Puts a trigger box and a T on a new object. The collider is added first, so T finds it in
  // place from the beginning.
  template <class T>
  T& trigger(const std::string& name, glm::vec3 at) {
    engine::SceneObject& o = make(name);
    o.transform().set_position(at);
    o.add_component<engine::BoxCollider>()->isTrigger = true;
    return *o.add_component<T>();
  }
  int vibrations() const { return trace_count("vibrate"); }
};

TEST_F(CourseTest, FirstCheckpointIsSilentLaterOnesVibrateAndReport) {
  Checkpoint& a = trigger<Checkpoint>("A", {0, 0, 10});
  Checkpoint& b = trigger<Checkpoint>("B", {0, 0, 20});
  engine::SceneObject& car = vehicle({0, 0, 0});
  // Both checkpoints start while the car is away from them, so the moves below are what enters
  // them.
  frames(1);
  int vibrations_before = vibrations();

  // The first pass finds isOneTime still set, clears it and stays silent. The second pass at z =
  // 20 then finds it cleared, vibrates and reports the sound.
  car.transform().set_position({0, 0, 10});
  frames(2);
  EXPECT_EQ(gp().levelObjects.LastCheckPointPosition.get(), &a.object());
  EXPECT_EQ(Checkpoint::lastPoint.get().get(), &a.object());
  EXPECT_FALSE(a.object().active_self());
  EXPECT_FALSE(Checkpoint::isOneTime.get());
  EXPECT_EQ(vibrations(), vibrations_before);
  EXPECT_FALSE(logged("Checkpoint Sound Play"));

  car.transform().set_position({0, 0, 20});
  frames(2);
  EXPECT_EQ(gp().levelObjects.LastCheckPointPosition.get(), &b.object());
  EXPECT_FALSE(b.object().active_self());
  EXPECT_EQ(vibrations(), vibrations_before + 1);
  EXPECT_TRUE(logged("Checkpoint Sound Play"));
}

TEST_F(CourseTest, CheckpointIgnoresOtherCollidersAndVibrateOff) {
  // A stored 1 means vibration is off.
  engine::Prefs::set_int("Vibrate", 1);
  trigger<Checkpoint>("A", {0, 0, 10});
  Checkpoint& b = trigger<Checkpoint>("B", {0, 0, 20});
  engine::SceneObject& car = vehicle({0, 0, 0});
  engine::SceneObject& crate = make("Crate");
  // With a collider and a body the crate is a real visitor to the trigger at B, so the missing tag
  // is what keeps it from counting.
  crate.add_component<engine::BoxCollider>();
  crate.add_component<engine::Rigidbody>();
  crate.transform().set_position({0, 0, 20});
  frames(2);
  EXPECT_TRUE(b.object().active_self()) << "an untagged collider passes nothing";
  // Passing A first uses up the silent first checkpoint. Without this step, B would be silent for
  // that reason and the setting would go untested.
  car.transform().set_position({0, 0, 10});
  frames(2);
  car.transform().set_position({0, 0, 20});
  frames(2);
  EXPECT_EQ(gp().levelObjects.LastCheckPointPosition.get(), &b.object());
  EXPECT_EQ(vibrations(), 0);
}

TEST_F(CourseTest, ResetFailsWithoutLivesAndRespawnsWithThem) {
  struct Case {
    int lives;
    bool fails;
  };
  gp().allCar.push_back(vehicle({0, 0, 0}).handle());
  engine::SceneObject& point = make("B");
  point.transform().set_position({3, 0, 7});
  gp().levelObjects.LastCheckPointPosition = point.handle();
  // Placed 50 units from the car and the respawn point, so that nothing enters it and the direct
  // Reset call is what acts.
  Checkpoint& cp = trigger<Checkpoint>("Reset", {50, 0, 0});
  // 0 and 1 are the two sides of the limit: a single life is enough to respawn.
  for (Case c : {Case{0, true}, Case{1, false}, Case{3, false}}) {
    SCOPED_TRACE(c.lives);
    gp().outcome.Lives = c.lives;
    int failed = failures();
    // Cleared in each round so that a controller found afterwards must come from this Reset and
    // not from the round before.
    gp().CurrentController.reset();
    cp.Reset();
    EXPECT_EQ(failures() - failed, c.fails ? 1 : 0);
    if (!c.fails) {
      ASSERT_TRUE(gp().CurrentController);
      EXPECT_EQ(gp().CurrentController->transform().position(), glm::vec3(3, 0, 7))
          << "respawned at B";
    }
  }
}

class FinishTest : public CourseTest {
 protected:
  // Builds a finish at z = 10 with its line, effects, music and jingle, and a car at the origin.
  // No frame runs here, so a test can still add the camera handler before anything starts.
  FinishTest() {
    finish = &trigger<Finish>("Finish", {0, 0, 10});
    engine::SceneObject& line = make("Line", &finish->object());
    sprite = line.add_component<engine::SpriteRenderer>();
    effect1 = &make("Effect1", &finish->object());
    effect2 = &make("Effect2", &finish->object());
    effect1->set_active(false);
    effect2->set_active(false);
    // The local copy and the game's field refer to the same source, so a mute made through the
    // game shows in `music`.
    music = gp().audio.GamePlaySound =
        GamePlay::AudioRef(make("GamePlaySound").add_component<engine::AudioSource>());
    jingle_path = gp_sound(&GamePlay::Audio::LevelCompleteSound, "LevelCompleteSound");
    car = &vehicle({0, 0, 0});
  }
  // The finish depends on an object with this tag. The camera below it starts switched off so that
  // a test can see it come on.
  void camera_handler() {
    engine::SceneObject& h = make("Camera Handler");
    h.set_tag("Camera Handler");
    camera = &make("FinishCamera", &h);
    camera->set_active(false);
  }
  void arrive() {
    auto* body = car->get_component<engine::Rigidbody>();
    // The car needs some speed before it arrives, or a zero velocity afterwards would not show
    // that the finish stopped it.
    body->velocity = {0, 0, 5};
    car->transform().set_position({0, 0, 10});
    frames(2);
  }
  // Takes the car out of the trigger. A trigger reports entering, so a second arrive() without
  // this would not count as a new arrival.
  void leave() {
    car->transform().set_position({0, 0, 0});
    frames(2);
  }
  Finish* finish;
  engine::SpriteRenderer* sprite;
  engine::SceneObject *effect1, *effect2, *car, *camera = nullptr;
  GamePlay::AudioRef music;
  std::string jingle_path;
};

TEST_F(FinishTest, CompletesOnceAndStopsTheVehicleEveryTime) {
  camera_handler();
  frames(1);
  arrive();
  EXPECT_TRUE(effect1->active_self());
  EXPECT_TRUE(effect2->active_self());
  EXPECT_FALSE(sprite->enabled());
  EXPECT_TRUE(camera->active_self());
  EXPECT_TRUE(finish->isOne);
  EXPECT_EQ(completions(), 1);
  EXPECT_TRUE(music->mute);
  EXPECT_EQ(play_count(jingle_path), 1);
  EXPECT_TRUE(gp().audio.LevelCompleteSound->ignoreListenerPause);
  EXPECT_EQ(car->get_component<engine::Rigidbody>()->velocity, glm::vec3(0.0f));

  // On the second arrival isOne holds back another completion, but the stop does not depend on it
  // and must happen again.
  leave();
  arrive();
  EXPECT_EQ(completions(), 1) << "the finish completes once per scene load";
  EXPECT_EQ(car->get_component<engine::Rigidbody>()->velocity, glm::vec3(0.0f)) << "stopped again";
  // vehicle() made the body kinematic, so the finish is what switched this off.
  EXPECT_FALSE(car->get_component<engine::Rigidbody>()->isKinematic);
}

TEST_F(FinishTest, SoundSettingDecidesTheJingle) {
  struct Case {
    int sound;
    bool plays;
    bool ignores;  // listener pause and volume
  };
  // Neither value plays the jingle. They differ in the two listener flags, which start as true: 1
  // must clear them, while 2 must end with them true.
  for (Case c : {Case{1, false, false}, Case{2, false, true}}) {
    SCOPED_TRACE(c.sound);
    engine::Prefs::set_int("Sound", c.sound);
    // One finish serves both rounds, so its once-only mark is taken back by hand. Otherwise the
    // second round would not complete.
    finish->isOne = false;
    gp().audio.LevelCompleteSound->ignoreListenerPause = true;  // as a previous finish left it
    gp().audio.LevelCompleteSound->ignoreListenerVolume = true;
    // The handler from the first round is still in the scene, so a second one is not made.
    if (!camera) camera_handler();
    int plays = play_count(jingle_path);
    int completed = completions();
    arrive();
    EXPECT_EQ(play_count(jingle_path) - plays, c.plays ? 1 : 0);
    EXPECT_EQ(gp().audio.LevelCompleteSound->ignoreListenerPause, c.ignores);
    EXPECT_EQ(gp().audio.LevelCompleteSound->ignoreListenerVolume, c.ignores);
    EXPECT_EQ(completions() - completed, 1) << "the level still completes";
    EXPECT_TRUE(music->mute);
    leave();
  }
}

// Showing the effects and stopping the car work without the handler. Hiding the line, setting
// isOne and completing the level do not, so a scene that lacks the tagged object cannot be
// finished here.
TEST_F(FinishTest, WithoutCameraHandlerOnlyTheEffectsShow) {
  frames(1);
  arrive();
  EXPECT_TRUE(effect1->active_self());
  EXPECT_TRUE(sprite->enabled());
  EXPECT_FALSE(finish->isOne);
  EXPECT_EQ(completions(), 0);
  EXPECT_EQ(car->get_component<engine::Rigidbody>()->velocity, glm::vec3(0.0f));
}

class ObstacleTest : public LevelObjectsTest {
 protected:
  // Makes the three parts and sets x, y and z, so a test must call it before using them. Motion
  // flags stay as they are for the test to choose before its first frame.
  ObstacleController& obstacle() {
    engine::SceneObject& o = make("Obstacle");
    x = &make("X", &o);
    y = &make("Y", &o);
    z = &make("Z", &o);
    auto* c = o.add_component<ObstacleController>();
    c->X_Axis = x->handle();
    c->Y_Axis = y->handle();
    c->Z_Axis = z->handle();
    c->IsMovable = true;
    return *c;
  }
  engine::SceneObject *x, *y, *z;
  // A fixed step makes the sums exact enough to check: at Speed 1 a part moves 0.01 in a frame.
  static constexpr double kDt = 0.01;
};

TEST_F(ObstacleTest, MoveFlipsOnTheBoundFrameAndAppliesThePreviousValueOnce) {
  ObstacleController& c = obstacle();
  c.Mx = true;
  c.My = true;  // cleared for good by Mx
  c.Speed = 1;
  c.Max = 1;
  // Chosen to cross the bound of 1 on the second frame: 0.985, 0.995, 1.005. The third frame sees
  // the bound passed and flips, yet still moves up to 1.015, and the fourth returns to 1.005.
  x->transform().set_local_position({0.985f, 0, 0});
  auto at = [&] { return x->transform().local_position().x; };
  frames(1, kDt);
  EXPECT_FALSE(c.My);
  EXPECT_NEAR(at(), 0.995f, 1e-4);
  frames(1, kDt);
  EXPECT_NEAR(at(), 1.005f, 1e-4);
  EXPECT_FALSE(c.Toggle);
  frames(1, kDt);  // at the bound: only the flag flips, so +1 x dt once more
  EXPECT_TRUE(c.Toggle);
  EXPECT_NEAR(at(), 1.015f, 1e-4);
  frames(1, kDt);
  EXPECT_NEAR(at(), 1.005f, 1e-4) << "then back";
  EXPECT_EQ(y->transform().local_position(), glm::vec3(0.0f));
  // The same at the lower bound.
  x->transform().set_local_position({-1.0f, 0, 0});
  // The part was moving down and now stands on the lower bound, so this frame flips the flag and
  // still takes one step down. The next frame brings it back to -1.
  frames(1, kDt);
  EXPECT_FALSE(c.Toggle);
  EXPECT_NEAR(at(), -1.01f, 1e-4);
  frames(1, kDt);
  EXPECT_NEAR(at(), -1.0f, 1e-4);
}

TEST_F(ObstacleTest, MoveWithZTurnDriftsTheZPart) {
  ObstacleController& c = obstacle();
  c.Mx = true;
  c.Rz = true;
  c.Speed = 10;
  c.Max = 60;
  // In its own space the part's x axis would swing with the Z turn and bend the path. World space
  // keeps the drift straight along x.
  c.moveUnitsPerSecond.space = engine::Space::World;
  frames(30, kDt);
  EXPECT_EQ(c.Tranx.get(), z);
  EXPECT_EQ(x->transform().local_position(), glm::vec3(0.0f)) << "X_Axis is never moved";
  // Drifts +x the whole time: the decision reads X_Axis, which stays at 0.
  EXPECT_NEAR(z->transform().local_position().x, 3.0f, 0.05f);
  // 330 frames in all make 3.3 s, and at 10 units a second that is 33 units.
  frames(300, kDt);
  EXPECT_NEAR(z->transform().local_position().x, 33.0f, 0.2f);
  EXPECT_FALSE(c.Toggle);
}

TEST_F(ObstacleTest, ZTurnSwingsBetweenATwelfthOfMaxAndMax) {
  ObstacleController& c = obstacle();
  // The turn's lower bound is Max / 12, so 60 / 12 = 5 degrees and not 0. At 60 degrees a second
  // each frame turns 0.6 degrees.
  c.Rz = true;
  c.Speed = 60;
  c.Max = 60;
  float lo = 1000, hi = -1000;
  bool went_down = false;
  // Up from 0 to 60 (1 s), down to 5 (~0.9 s), up again.
  for (int i = 0; i < 300; ++i) {
    frames(1, kDt);
    float a = z->transform().euler_angles().z;
    // Angles are read as 0 to 360, so a turn slightly below zero would look like a large one:
    // 359.4 becomes -0.6.
    if (a > 180) a -= 360;
    hi = std::max(hi, a);
    if (c.ToggleR) went_down = true;
    // The swing starts at 0, below its own lower bound. Recording the minimum before the first
    // turn back would give 0 instead of 5.
    if (went_down) lo = std::min(lo, a);
  }
  // A bound frame only flips the direction, so the turn overshoots by up to two frames' steps.
  EXPECT_NEAR(hi, 60.0f, 1.5f);
  EXPECT_NEAR(lo, 5.0f, 1.5f);
  // The wide tolerances above would also accept a swing that turns back too early. These two
  // checks show that it reaches 60 and 5, apart from rounding.
  EXPECT_GT(hi, 59.9f);
  EXPECT_LT(lo, 5.1f);
  EXPECT_EQ(x->transform().euler_angles(), glm::vec3(0.0f));
}

TEST_F(ObstacleTest, ContinuousTurnsNeverStopAndFlagsOffClearTheMotion) {
  ObstacleController& c = obstacle();
  c.Ry = true;
  c.Speed = 90;
  c.moveUnitsPerSecond.value = {0, 0, 2};  // kept and applied with a turn alone
  c.moveUnitsPerSecond.space = engine::Space::World;
  // One second in all: 2 units along z and 90 degrees about y. World space keeps the path straight
  // while the part turns.
  frames(100, kDt);
  EXPECT_NEAR(y->transform().position().z, 2.0f, 0.05f);
  EXPECT_NEAR(y->transform().euler_angles().y, 90.0f, 1.5f);
  // With no flag left, the obstacle drops its part and zeroes both motions, including the value
  // set by hand above. It must be set again before a later turn can use it.
  c.Ry = false;
  frames(1, kDt);
  EXPECT_FALSE(c.Tranx);
  EXPECT_EQ(c.moveUnitsPerSecond.value, glm::vec3(0.0f));
  EXPECT_EQ(c.rotateDegreesPerSecond.value, glm::vec3(0.0f));
}

TEST_F(ObstacleTest, StillWhenNotMovableAndRealTimeWhenIgnoringTimescale) {
  ObstacleController& c = obstacle();
  c.Mz = true;
  c.Speed = 1;
  c.Max = 100;
  c.IsMovable = false;
  frames(10, kDt);
  EXPECT_EQ(z->transform().local_position(), glm::vec3(0.0f));
  c.IsMovable = true;
  c.ignoreTimescale = true;
  // Scaled time now stands still, so the movement measured below can come from real time alone.
  engine::Time::set_time_scale(0.0f);
  frames(10, kDt);
  // Real time since the last real-time step: the first frame's, since a still obstacle skips
  // its step. So 0.10 s, then nine steps of 0.01 s.
  EXPECT_NEAR(z->transform().local_position().z, 0.19f, 1e-3);
}

class AirCheckTest : public LevelObjectsTest {};

TEST_F(AirCheckTest, HalfSpeedAboveHalfAUnitFullSpeedBelow) {
  engine::SceneObject& ground = make("Ground");
  ground.add_component<engine::BoxCollider>()->size = {100, 1, 100};
  // The box is 1 unit thick and centred at -0.5, which puts its top at 0. A bike's y is then its
  // height above the ground.
  ground.transform().set_position({0, -0.5f, 0});
  engine::SceneObject& bike = make("Bike");
  bike.set_layer(8);  // the vehicle's own layer: the ray ignores it
  bike.add_component<engine::BoxCollider>();
  auto* air = bike.add_component<RaycastHandler>();
  frames(1);

  struct Case {
    float height;
    float scale;
    bool airborne;
  };
  // The order of the cases matters, because exactly 0.5 keeps the state it finds. After 0.6 it
  // stays at half speed, and after 0.4 it stays at full speed.
  const Case cases[] = {{0.6f, 0.5f, true},
                        {0.5f, 0.5f, true},
                        {0.4f, 1.0f, false},
                        {0.5f, 1.0f, false},
                        {2.0f, 0.5f, true}};
  for (Case c : cases) {
    SCOPED_TRACE(c.height);
    bike.transform().set_position({0, c.height, 0});
    frames(3);
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), c.scale);
    EXPECT_EQ(air->isOneTime, c.airborne);
  }
  engine::Prefs::set_int("StuntFirstTime", 1);
  // Coming down first ends the airborne state, so the rise to 3 is a fresh take-off under the
  // stored setting. isOneTime is still set by it, but time no longer slows.
  bike.transform().set_position({0, 0.2f, 0});
  frames(3);
  bike.transform().set_position({0, 3, 0});
  frames(3);
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1.0f) << "a stored StuntFirstTime keeps full speed";
  EXPECT_TRUE(air->isOneTime);
}

TEST_F(AirCheckTest, UprightCorrectionKeepsXAndY) {
  engine::SceneObject& o = make("Bike");
  o.add_component<RotationHandler>();
  o.transform().set_euler_angles({10, 20, 30});
  frames(3);
  glm::vec3 e = o.transform().euler_angles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  // An upright z may be read as 0 or as just under 360. Taking the smaller of z and 360 - z
  // accepts both.
  EXPECT_NEAR(std::min(e.z, 360 - e.z), 0, 1e-3);
}

class StruckCharacterTest : public LevelObjectsTest {};

TEST_F(StruckCharacterTest, TwoRagdollsInOrderAfterThreeTenthsOfASecond) {
  engine::SceneObject& mia = gp_object(&GamePlay::LevelObjects::Ragdoll_Mia, "Ragdoll_Mia");
  engine::SceneObject& alex = gp_object(&GamePlay::LevelObjects::Ragdoll_Alex, "Ragdoll_Alex");
  // Brian's ragdoll is available but its flag stays off, so a copy of it would show up in the list
  // below and fail the test.
  gp_object(&GamePlay::LevelObjects::Ragdoll_Brian, "Ragdoll_Brian");
  std::string dead = gp_sound(&GamePlay::Audio::Dead_Sound, "Dead_Sound");
  engine::Prefs::set_int("Sound", 1);  // the struck sound ignores the setting
  engine::SceneObject& guard = make("Guard");
  guard.transform().set_position({4, 0, 2});
  auto* d = guard.add_component<Detection>();
  d->is_Alex = true;
  d->is_Mia = true;
  gp().levelObjects.Ref_Obj = guard.handle();
  frames(1);
  std::size_t before = engine().live_objects();
  d->Got_Hit();
  // 0.25 s and then 0.35 s enclose the delay of 0.3 s. Until it is over, the object count must not
  // change.
  seconds(0.25);
  EXPECT_EQ(engine().live_objects(), before);
  seconds(0.1);
  EXPECT_EQ(play_count(dead), 1);
  std::vector<std::string> copies;
  engine().for_each_object([&](engine::SceneObject& o) {
    if (o.name().find("(Clone)") != std::string::npos) {
      copies.push_back(o.name());
      EXPECT_EQ(o.transform().position(), glm::vec3(4, 0, 2));
    }
  });
  // Comparing lists instead of sets checks the order too: Alex comes before Mia, although Mia's
  // original was made first.
  EXPECT_EQ(copies, (std::vector<std::string>{"Ragdoll_Alex(Clone)", "Ragdoll_Mia(Clone)"}));
  EXPECT_TRUE(mia.active_self() && alex.active_self()) << "the originals stay";
  EXPECT_FALSE(guard.active_self()) << "Ref_Obj is switched off";
}

class SpawnerTest : public LevelObjectsTest {};

TEST_F(SpawnerTest, CopyAtARandomPointReportsTheIndex) {
  engine::SceneObject& templ = make("Coin");
  auto* spawner = make("Spawner").add_component<RandomSpawner>();
  spawner->SpawnObject = templ.handle();
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject& p = make("Point" + std::to_string(i));
    p.transform().set_position({float(i) * 10, 0, 0});
    spawner->SpawnPoints.push_back(p.handle());
  }
  frames(1);
  EXPECT_EQ(RandomSpawner::Instance.get().get(), spawner);
  std::set<int> seen;
  // The generator is not seeded here. If the three points are equally likely, the chance of
  // missing one of them in 40 tries is below one in a million.
  for (int n = 0; n < 40; ++n) {
    // Emptied for each call so that the size check means one line per spawn.
    log_.clear();
    spawner->Spawner_Manager();
    ASSERT_EQ(log_.size(), 1u);
    ASSERT_EQ(log_[0].rfind("Spawn Value", 0), 0u);
    // "Spawn Value" has 11 characters, so the number begins after them; stoi skips a space in
    // front of it.
    seen.insert(std::stoi(log_[0].substr(11)));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2})) << "every point is picked in 40 tries";
  int coins = 0;
  engine().for_each_object([&](engine::SceneObject& o) {
    // Copies carry the "(Clone)" ending, so the template is left out and the total must equal the
    // 40 calls.
    if (o.name() == "Coin(Clone)") {
      ++coins;
      float x = o.transform().position().x;
      EXPECT_TRUE(x == 0 || x == 10 || x == 20) << x;
    }
  });
  EXPECT_EQ(coins, 40);
}

TEST_F(SpawnerTest, FixedCodeDigits) {
  auto* m = make("Keypad").add_component<RandomNumber_Manager>();
  engine::Text* texts[4];
  engine::Handle<engine::Text>* fields[] = {&m->RandomText1, &m->RandomText2, &m->RandomText3,
                                            &m->RandomText4};
  // The texts are attached before the first frame, after which the digits must already be written.
  for (int i = 0; i < 4; ++i) {
    texts[i] = make("RandomText" + std::to_string(i + 1)).add_component<engine::Text>();
    *fields[i] = engine::Handle<engine::Text>(texts[i]);
  }
  frames(1);
  EXPECT_EQ(texts[0]->text + texts[1]->text + texts[2]->text + texts[3]->text, "1705");
}

TEST_F(SpawnerTest, DestroyerAndMineRearm) {
  engine::SceneObject& debris = make("Debris");
  debris.add_component<Destroyer>();
  engine::SceneObject& mine = make("Mine");
  auto* r = mine.add_component<engine::MeshRenderer>();
  auto* box = mine.add_component<engine::BoxCollider>();
  auto* m = mine.add_component<DestroyMines>();
  // The handle turns empty once the object is destroyed, while the plain reference would be left
  // pointing at nothing.
  engine::ObjectRef debris_ref = debris.handle();
  frames(1);
  EXPECT_EQ(m->_meshRenderer.get(), r);
  r->set_enabled(false);
  box->set_enabled(false);
  m->ab(3);
  // The steps add up: the debris is still there at 1.9 s and gone at 2.1 s. The mine's renderer is
  // still off at 2.1 s, and renderer and collider are both back at 3.1 s.
  seconds(1.9);
  EXPECT_TRUE(debris_ref);
  seconds(0.2);
  EXPECT_FALSE(debris_ref) << "destroyed two seconds after its first frame";
  EXPECT_FALSE(r->enabled());
  seconds(1.0);
  EXPECT_TRUE(r->enabled());
  EXPECT_TRUE(box->enabled());
  EXPECT_TRUE(logged("Mine (MeshRenderer)"));
}

class TutorialTest : public CourseTest {};

TEST_F(TutorialTest, MarkerClearsItselfOnceOnLevelsOneAndTwo) {
  struct Case {
    int level;
    bool acts;
  };
  // Levels 0 and 3 lie just outside the range that reacts. There the car must pass through and
  // leave the marker switched on.
  for (Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(c.level);
    gp().currentLevelIndex = c.level;
    auto& marker = trigger<TutorialController>("Marker", {0, 0, 10});
    engine::SceneObject& car = vehicle({0, 0, 0});
    frames(1);
    car.transform().set_position({0, 0, 10});
    frames(2);
    EXPECT_EQ(marker.isOneTime, c.acts);
    EXPECT_EQ(marker.object().active_self(), !c.acts);
    // Each round builds its own car and marker at the same places. Leftovers would touch the next
    // pair, and the extra frame lets the removal take effect.
    engine().destroy(car);
    engine().destroy(marker.object());
    frames(1);
  }
}

class BikeCutsceneTest : public LevelObjectsTest {};

TEST_F(BikeCutsceneTest, ShowsBikeOneAndOneCameraAndCompletesFourSecondsLater) {
  // The seed makes the camera choice repeatable. The test accepts whichever camera comes on, as
  // long as it is a single one.
  engine::Random::seed(7);
  auto* cut = make("CutScene").add_component<CutSceneBike>();
  engine::SceneObject* bikes[3];
  engine::SceneObject* cameras[4];
  engine::ObjectRef* bike_fields[] = {&cut->Bike1, &cut->Bike2, &cut->Bike3};
  engine::ObjectRef* camera_fields[] = {&cut->Camera1, &cut->Camera2, &cut->Camera3, &cut->Camera4};
  for (int i = 0; i < 3; ++i)
    *bike_fields[i] = (bikes[i] = &make("Bike" + std::to_string(i + 1)))->handle();
  for (int i = 0; i < 4; ++i)
    *camera_fields[i] = (cameras[i] = &make("Camera" + std::to_string(i + 1)))->handle();
  // With no bike keys stored here, the first frame shows bike 1, hides the other two and picks the
  // camera.
  frames(1);
  EXPECT_TRUE(bikes[0]->active_self());
  EXPECT_FALSE(bikes[1]->active_self());
  EXPECT_FALSE(bikes[2]->active_self());
  int on = 0;
  for (auto* c : cameras) on += c->active_self();
  EXPECT_EQ(on, 1);
  // 3.9 s and then 4.1 s enclose the four second wait.
  seconds(3.9);
  EXPECT_EQ(completions(), 0);
  seconds(0.2);
  EXPECT_EQ(completions(), 1);
}

TEST_F(BikeCutsceneTest, StoredBikeKeysPickTheModelAndPauseHoldsTheCompletion) {
  // With this key stored as 1, the cutscene shows Bike2 in place of Bike1.
  engine::Prefs::set_int("Bike1", 1);
  auto* cut = make("CutScene").add_component<CutSceneBike>();
  cut->Bike1 = make("Bike1").handle();
  cut->Bike2 = make("Bike2").handle();
  cut->Bike3 = make("Bike3").handle();
  frames(1);
  EXPECT_FALSE(cut->Bike1->active_self());
  EXPECT_TRUE(cut->Bike2->active_self());
  // The wait for the completion runs on scaled time, so at scale 0 even 10 s, well past the usual
  // four, must not end it.
  engine::Time::set_time_scale(0.0f);
  seconds(10);
  EXPECT_EQ(completions(), 0) << "never while paused";
}

}  // namespace

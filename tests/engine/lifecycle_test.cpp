// The runtime contract every component relies on, each rule pinned once.
#include <gtest/gtest.h>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/runtime.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using engine::Component;
using engine::SceneObject;

// Points at the running test's list and is null between tests. Recorder checks it on each call,
// because the engine belongs to the fixture's base class and is destroyed after the list.
std::vector<std::string>* g_calls = nullptr;

// Records every lifecycle call it gets, prefixed with its tag.
class Recorder : public Component {
 public:
  static constexpr const char* kTypeName = "Recorder";
  std::string tag = "r";
  void say(const std::string& what) {
    if (g_calls) g_calls->push_back(tag + ":" + what);
  }
  void on_create() override { say("create"); }
  void on_enable() override { say("enable"); }
  void on_first_frame() override { say("first"); }
  void on_frame() override { say("frame"); }
  void on_physics_step() override { say("physics"); }
  void on_disable() override { say("disable"); }
  void on_destroy() override { say("destroy"); }
  static void describe(engine::TypeBuilder<Recorder>& t) { t.field("tag", &Recorder::tag); }
};

class LifecycleTest : public cafe_test::EngineTest {
 protected:
  LifecycleTest() {
    engine::Registry::instance().add<Recorder>();
    g_calls = &calls;
  }
  ~LifecycleTest() override { g_calls = nullptr; }
  // Activity is set before the component is added, so a recorder made inactive gets no create or
  // enable call yet. The tag is set after adding, so on an active object those first two calls are
  // recorded as "r".
  Recorder* make(const std::string& tag, SceneObject* parent = nullptr, bool active = true) {
    SceneObject& o = engine().create_object(tag, parent);
    o.set_active(active);
    auto* r = o.add_component<Recorder>();
    r->tag = tag;
    return r;
  }
  // Returns the calls and empties the list, so each expectation covers what happened since the
  // last take().
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

TEST_F(LifecycleTest, OrderOfCallsAndOnceOnlyFirstFrame) {
  Recorder* r = nullptr;
  {
    SceneObject& o = engine().create_object("a");
    r = o.add_component<Recorder>();  // tag set after: calls say "r"
  }
  EXPECT_EQ(take(), (std::vector<std::string>{"r:create", "r:enable"}));
  frames(1);
  // First frame, then the per-frame step; physics steps only once 0.02 s of scaled time passed.
  EXPECT_EQ(take(), (std::vector<std::string>{"r:first", "r:frame"}));
  // A frame lasts 1/60 s here: the first brings the clock to 0.0167 s, short of a physics step,
  // and the second to 0.0333 s, which makes one step due.
  frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"r:physics", "r:frame"}));
  r->set_enabled(false);
  r->set_enabled(true);
  frames(1);
  // The list now also holds the disable and enable from the switch above, so only the first-frame
  // calls are counted.
  auto c = take();
  EXPECT_EQ(std::count(c.begin(), c.end(), "r:first"), 0) << "first frame runs once only";
  engine().destroy(r->object());
  EXPECT_TRUE(take().empty()) << "destroy steps wait for the sweep";
  // The frame sweeps the object without stepping it any more: no physics or per-frame call comes
  // before the disable and destroy.
  frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"r:disable", "r:destroy"}));
}

// One frame's phases in their order: service callbacks, first-frame steps, physics, per-frame
// steps, sequences, the sweep of destroyed objects, and last the requested scene load.
class PhaseProbe : public Recorder {
 public:
  static constexpr const char* kTypeName = "PhaseProbe";
  SceneObject* doomed = nullptr;
  // Starting it runs it to the wait, so the rest happens in the next frame's sequence phase. The
  // object is destroyed there, and the sweep of that same frame must still pick it up.
  engine::TimedSequence Resumes() {
    co_await engine::NextFrame();
    say("sequence");
    engine::Objects::destroy(*doomed);
  }
  // The load is requested in the middle of the frame, yet the phases after this one still run
  // before it is carried out.
  void on_frame() override {
    Recorder::on_frame();
    engine::Scenes::load("Next");
  }
  static void describe(engine::TypeBuilder<PhaseProbe>&) {}
};

TEST_F(LifecycleTest, AFrameRunsItsPhasesInOrder) {
  engine::Registry::instance().add<PhaseProbe>();
  engine::EngineConfig config;
  config.build_scenes = {"First", "Next"};
  // The builder creates nothing and records its call, which marks the moment of the load among the
  // other calls.
  config.builder = [this](engine::Engine&, const std::string& name) {
    calls.push_back("load:" + name);
  };
  // Releases the old engine before the new one is constructed; assigning the new one directly
  // would have both alive for a moment.
  engine_.reset();
  engine_ = std::make_unique<engine::Engine>(config);
  engine().load_now("First");
  SceneObject& o = engine().create_object("p");
  auto* probe = o.add_component<PhaseProbe>();
  probe->tag = "p";
  probe->doomed = &make("doomed")->object();
  probe->start_sequence(probe->Resumes());
  // 0.02 s of physics are due in this frame.
  engine().queue().post([this] { calls.push_back("service"); });
  // Drops the first load and the create and enable calls, leaving the one frame to be examined.
  take();
  // 0.025 s holds one step of 0.02 s and not two, so each object gets exactly one physics call.
  frames(1, 0.025);
  // The doomed object goes in the sweep, before the load. The probe's own disable and destroy come
  // from the load clearing the old scene, before the builder runs for the next one.
  EXPECT_EQ(take(), (std::vector<std::string>{"service", "p:first", "doomed:first", "p:physics",
                                              "doomed:physics", "p:frame", "doomed:frame",
                                              "p:sequence", "doomed:disable", "doomed:destroy",
                                              "p:disable", "p:destroy", "load:Next"}));
}

TEST_F(LifecycleTest, InactiveParentHoldsBackChildren) {
  Recorder* parent = make("p", nullptr, false);
  // The child is active itself and is held back by its parent alone.
  Recorder* child = make("c", &parent->object());
  frames(2);
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(child->object().active_in_hierarchy());
  // Creation was put off until now, not skipped, and the parent gets both of its calls before the
  // child gets any. The tags were set long before, so they show here.
  parent->object().set_active(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"p:create", "p:enable", "c:create", "c:enable"}));
  parent->object().set_active(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"p:disable", "c:disable"}));
  frames(1);
  EXPECT_TRUE(take().empty()) << "no first frame or per-frame step while inactive";
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTime) {
  make("p");
  frames(1);
  take();
  frames(60);
  auto c = take();
  // The frame run beforehand left 0.0167 s over, which makes 1.0167 s in all: still 50 whole steps
  // of 0.02 s.
  EXPECT_EQ(std::count(c.begin(), c.end(), "p:physics"), 50);  // one second in 0.02 s steps
  engine::Time::set_time_scale(0.0f);
  frames(30);
  c = take();
  EXPECT_EQ(std::count(c.begin(), c.end(), "p:physics"), 0);
  EXPECT_EQ(std::count(c.begin(), c.end(), "p:frame"), 30)
      << "per-frame steps go on at time scale 0";
}

// ---- sequences ----

class Sequencer : public Component {
 public:
  static constexpr const char* kTypeName = "Sequencer";
  std::vector<std::string> marks;
  // "start" is recorded before the wait and "done" after it, so the number of marks tells how far
  // the sequence got.
  engine::TimedSequence Waits(int kind) {
    marks.push_back("start");
    if (kind == 0) co_await engine::Seconds(1);
    if (kind == 1) co_await engine::RealSeconds(1);
    if (kind == 2) co_await engine::NextFrame();
    marks.push_back("done");
  }
  engine::TimedSequence Ticks() {
    for (;;) {
      co_await engine::NextFrame();
      marks.push_back("tick");
    }
  }
  // Stopping does not cut off the code that is running: it goes on to the next wait and is never
  // resumed from there.
  engine::TimedSequence StopsItself() {
    marks.push_back("before");
    stop_all_sequences();
    co_await engine::NextFrame();
    marks.push_back("after");
  }
  static void describe(engine::TypeBuilder<Sequencer>&) {}
};

class SequenceTest : public cafe_test::EngineTest {
 protected:
  SequenceTest() {
    engine::Registry::instance().add<Sequencer>();
    s = engine().create_object("s").add_component<Sequencer>();
  }
  Sequencer* s;
};

TEST_F(SequenceTest, StartingRunsToTheFirstWaitAtOnce) {
  s->start_sequence(s->Waits(0));
  EXPECT_EQ(s->marks, (std::vector<std::string>{"start"}));
}

TEST_F(SequenceTest, ScaledWaitsHaltAtTimeScaleZeroRealAndFrameWaitsGoOn) {
  struct Case {
    int kind;
    bool done_while_frozen;
  };
  for (Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
    // The same component serves all three kinds, so the marks of the previous one are cleared.
    s->marks.clear();
    engine::Time::set_time_scale(0.0f);
    s->start_sequence(s->Waits(c.kind));
    // 61 frames are just over a second of real time, enough for the real wait to end while the
    // scaled one has not moved.
    frames(61);
    EXPECT_EQ(s->marks.size() == 2, c.done_while_frozen) << "kind " << c.kind;
    engine::Time::set_time_scale(1.0f);
    frames(61);
    EXPECT_EQ(s->marks.size(), 2u) << "kind " << c.kind;
  }
}

TEST_F(SequenceTest, ScaledWaitEndsOnTheFrameItsTimeIsReached) {
  s->start_sequence(s->Waits(0));
  // 59 frames make 0.983 s, short of the second; the 60th reaches it.
  frames(59);
  EXPECT_EQ(s->marks.size(), 1u);
  frames(1);
  EXPECT_EQ(s->marks.size(), 2u);
}

TEST_F(SequenceTest, StopRules) {
  // Deactivating the object, destroying it and stopping all end a sequence; disabling the
  // component does not.
  s->start_sequence(s->Ticks());
  frames(2);
  EXPECT_EQ(s->marks.size(), 2u);
  s->set_enabled(false);
  frames(2);
  EXPECT_EQ(s->marks.size(), 4u) << "disabling the component keeps its sequences";
  s->set_enabled(true);
  // Switching the object off and on again does not bring the sequence back, so the count stays at
  // four and a new one has to be started.
  s->object().set_active(false);
  s->object().set_active(true);
  frames(2);
  EXPECT_EQ(s->marks.size(), 4u) << "deactivating the object ends them";
  s->start_sequence(s->Ticks());
  s->stop_all_sequences();
  frames(2);
  EXPECT_EQ(s->marks.size(), 4u) << "stop all ends them";
  s->start_sequence(s->Ticks());
  engine().destroy(s->object());
  frames(2);
  EXPECT_EQ(engine().sequences().running(), 0u) << "destroying the owner ends them";
}

TEST_F(SequenceTest, ASequenceMayStopItsOwnOwner) {
  s->start_sequence(s->StopsItself());
  frames(3);
  EXPECT_EQ(s->marks, (std::vector<std::string>{"before"}));
}

TEST_F(SequenceTest, StartOnInactiveObjectIsRefused) {
  s->object().set_active(false);
  s->start_sequence(s->Waits(2));
  // Waits() marks "start" before its first wait, so an empty list shows that none of its body ran.
  EXPECT_TRUE(s->marks.empty());
  EXPECT_EQ(engine().sequences().running(), 0u);
}

// ---- scenes, handles, statics ----

engine::Static<int> g_counter{"Test.Counter", 7};

class Carrier : public Component {
 public:
  static constexpr const char* kTypeName = "Carrier";
  // Static, because the carrier that writes it is made by the builder during a load and the test
  // has no pointer to it.
  static inline int seen_at_creation = -1;
  void on_create() override { seen_at_creation = engine::Prefs::get_int("written-late"); }
  engine::TimedSequence Ticks() {
    for (;;) {
      co_await engine::NextFrame();
      ++ticks;
    }
  }
  int ticks = 0;
  static void describe(engine::TypeBuilder<Carrier>&) {}
};

class SceneTest : public cafe_test::EngineTest {
 protected:
  // Gives each scene a single root, "A-root" or "B-root", with a Carrier. Scene A is already
  // loaded when a test body starts, so seen_at_creation has been written once by then.
  SceneTest() {
    engine::Registry::instance().add<Carrier>();
    engine::EngineConfig config;
    config.build_scenes = {"A", "B"};
    config.builder = [](engine::Engine& e, const std::string& name) {
      e.create_object(name + "-root").add_component<Carrier>();
    };
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(config);
    engine().load_now("A");
  }
};

TEST_F(SceneTest, AWriteAfterALoadRequestInTheSameStepIsSeenByTheNewScene) {
  engine().request_load("B");
  engine::Prefs::set_int("written-late", 42);
  // The request alone changes nothing: the old scene stays active until the frame runs.
  EXPECT_EQ(engine().active_scene_name(), "A");
  frames(1);
  EXPECT_EQ(engine().active_scene_name(), "B");
  EXPECT_EQ(Carrier::seen_at_creation, 42);
}

TEST_F(SceneTest, LoadByBuildIndexAndUnknownIndex) {
  engine().request_load(1);
  frames(1);
  EXPECT_EQ(engine().active_scene_name(), "B");
  EXPECT_EQ(engine().active_scene_index(), 1);
  // The list has two scenes, so index 5 is logged and the active scene stays as it was.
  engine().request_load(5);
  frames(1);
  EXPECT_EQ(engine().active_scene_name(), "B");
  EXPECT_TRUE(logged("Scene with build index 5 couldn't be loaded: it is not in the build list"));
}

TEST_F(SceneTest, SurvivorKeepsComponentsAndSequencesHandlesOfUnloadedReadEmpty) {
  SceneObject& keeper = engine().create_object("keeper");
  auto* c = keeper.add_component<Carrier>();
  engine().survive_loads(keeper);
  c->start_sequence(c->Ticks());
  // A-root was made when the scene loaded, before the keeper, so it is the first root; the
  // assertion confirms this before the test relies on it.
  engine::ObjectRef unloaded(engine().roots().front());
  ASSERT_EQ(unloaded->name(), "A-root");
  engine().request_load("B");
  frames(3);
  EXPECT_FALSE(unloaded) << "handles of an unloaded scene read empty";
  EXPECT_EQ(engine::Handle<Carrier>(c).get(), c);
  // One tick for each of the three frames, the frame that carried out the load included.
  EXPECT_EQ(c->ticks, 3) << "the survivor's sequence went on across the load";
  EXPECT_THROW((void)unloaded->name(), engine::MissingReference);
}

TEST_F(SceneTest, StaticsResetForANewRun) {
  engine::NamedValues::add_static(g_counter);  // as a layer's registration does
  g_counter = 99;
  engine::NamedValues::reset_statics();
  EXPECT_EQ(g_counter.get(), 7);
  const auto* entry = engine::NamedValues::find("Test.Counter");
  ASSERT_NE(entry, nullptr);
  // The text is read as JSON: 12 is a number and is taken, while a quoted string does not fit an
  // int and is refused.
  EXPECT_TRUE(entry->write(engine(), "12"));
  EXPECT_EQ(entry->read(engine()), "12");
  EXPECT_FALSE(entry->write(engine(), "\"text\""));
}

TEST_F(SceneTest, HandlesReadEmptyAfterDestroyOnlyOnceSwept) {
  SceneObject& o = engine().create_object("doomed");
  engine::ObjectRef ref(&o);
  engine().destroy(o);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  frames(1);
  EXPECT_FALSE(ref);
  SceneObject& reuse = engine().create_object("new");  // may take the freed slot
  // If the new object took the freed slot, the old handle must still read empty and not find the
  // newcomer.
  EXPECT_FALSE(ref);
  EXPECT_TRUE(engine::ObjectRef(&reuse));
}

}  // namespace

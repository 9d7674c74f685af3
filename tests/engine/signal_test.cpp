// The signal's contract, which every listener in the engine, the services, the kit and the game
// relies on: connect, disconnect, scoped connections, slots bound to a component, and changes
// made while an emit is under way.
#include "platform/engine/core/signal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/components/ui.hpp"
#include "tests/support/test_engine.hpp"

namespace {

class Listener : public engine::Component {};

class SignalTest : public cafe_test::EngineTest {
 protected:
  Listener& listener(const std::string& name) {
    return *engine().create_object(name).add_component<Listener>();
  }
  engine::Signal<const std::string&> said;
  std::vector<std::string> heard;
  auto note(std::string who) {
    return [this, who](const std::string& what) { heard.push_back(who + ":" + what); };
  }
};

TEST_F(SignalTest, SlotsAreCalledInConnectOrderUntilDisconnected) {
  engine::Connection a = said.connect(note("a"));
  engine::Connection b = said.connect(note("b"));
  said.emit("1");
  b.disconnect();
  b.disconnect();  // twice is harmless
  said.emit("2");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:1", "b:1", "a:2"}));
  EXPECT_TRUE(a.connected());
  EXPECT_FALSE(b.connected());
  EXPECT_EQ(said.size(), 1u);
}

TEST_F(SignalTest, AScopedConnectionDisconnectsWhenItEndsOrIsAssignedOver) {
  engine::ScopedConnection kept;
  {
    engine::ScopedConnection inner = said.connect(note("inner"));
    kept = said.connect(note("first"));
    said.emit("1");
  }
  said.emit("2");
  kept = said.connect(note("second"));  // drops "first"
  said.emit("3");
  engine::ScopedConnection moved = std::move(kept);
  said.emit("4");
  EXPECT_EQ(heard,
            (std::vector<std::string>{"inner:1", "first:1", "first:2", "second:3", "second:4"}));
  engine::Connection released = moved.release();
  { engine::ScopedConnection gone = std::move(moved); }
  EXPECT_TRUE(released.connected()) << "a released connection outlives its scope";
}

TEST_F(SignalTest, ConnectionsOutliveTheirSignalHarmlessly) {
  engine::ScopedConnection c;
  {
    engine::Signal<> brief;
    c = brief.connect([] {});
    EXPECT_TRUE(c.connected());
  }
  EXPECT_FALSE(c.connected());
  c.disconnect();
}

TEST_F(SignalTest, ASlotBoundToAComponentEndsWithItsObject) {
  Listener& owner = listener("Owner");
  said.connect(owner, note("owner"));
  said.connect(note("free"));
  said.emit("1");
  engine().destroy(owner.object());
  said.emit("asked");  // the destroy was asked for: the owner hears nothing more
  frames(1);           // the sweep frees it
  said.emit("swept");
  EXPECT_EQ(heard, (std::vector<std::string>{"owner:1", "free:1", "free:asked", "free:swept"}));
  EXPECT_EQ(said.size(), 1u);
}

TEST_F(SignalTest, AnOwnerDestroyedByAnEarlierSlotOfTheSameEmitIsNotCalled) {
  Listener& doomed = listener("Doomed");
  said.connect([&](const std::string&) { engine().destroy(doomed.object()); });
  said.connect(doomed, note("doomed"));
  said.connect(note("after"));
  said.emit("1");
  EXPECT_EQ(heard, (std::vector<std::string>{"after:1"}));
}

TEST_F(SignalTest, ChangesMadeDuringAnEmitTakeEffectFromTheNextOne) {
  engine::Connection second;
  bool connected_more = false;
  said.connect([&](const std::string& what) {
    heard.push_back("first:" + what);
    second.disconnect();
    if (!connected_more) {
      connected_more = true;
      said.connect(note("late"));
    }
  });
  second = said.connect(note("second"));
  said.emit("1");
  said.emit("2");
  EXPECT_EQ(heard, (std::vector<std::string>{"first:1", "second:1", "first:2", "late:2"}));
}

TEST_F(SignalTest, ASlotMayDestroyTheSignalItIsCalledFrom) {
  auto owned = std::make_unique<engine::Signal<>>();
  int calls = 0;
  owned->connect([&] {
    owned.reset();
    ++calls;
  });
  owned->connect([&] { ++calls; });
  owned->emit();
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(calls, 2) << "the emit goes on over the slots it began with";
}

TEST_F(SignalTest, ACopyHasTheSameSlotsUnderItsOwnConnections) {
  Listener& owner = listener("Owner");
  engine::Connection original = said.connect(note("free"));
  said.connect(owner, note("owner"));
  engine::Signal<const std::string&> copy = said;
  original.disconnect();  // the original's connection leaves the copy's slot alone
  copy.emit("copy");
  engine().destroy(owner.object());
  copy.emit("later");
  copy = engine::Signal<const std::string&>();
  copy.emit("emptied");
  EXPECT_EQ(heard, (std::vector<std::string>{"free:copy", "owner:copy", "free:later"}));
  EXPECT_EQ(engine::static_json_text(said), "0");
}

// A button's click is its scene's bindings, then its signal: code listening to the click sees
// what the bindings did, goes with the component it is bound to, and a copy of the button (a
// template's instance) keeps the bindings but none of the original's listeners.
TEST_F(SignalTest, AButtonsClickRunsItsBindingsThenItsSignal) {
  engine::SceneObject& title = engine().create_object("Title");
  auto& button = *engine().create_object("Play").add_component<engine::Button>();
  button.onClick.push_back({engine::ObjectRef(&title), "", "set_active", false});
  std::vector<std::string> seen;
  button.clicked.connect(
      [&] { seen.push_back(title.active_self() ? "title shown" : "title off"); });
  Listener& gone = listener("Gone");
  button.clicked.connect(gone, [&] { seen.push_back("gone"); });
  engine().destroy(gone.object());
  frames(1);

  button.Click();
  EXPECT_EQ(seen, (std::vector<std::string>{"title off"}));

  title.set_active(true);
  engine::SceneObject& copy = engine().instantiate(button.object(), {}, {});
  seen.clear();
  copy.get_component<engine::Button>()->Click();
  EXPECT_FALSE(title.active_self()) << "the copy's binding ran";
  EXPECT_TRUE(seen.empty()) << "the original's listener is not the copy's";
}

}  // namespace

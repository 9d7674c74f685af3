// Key hints with their delayed clearing, the per-level hint list and the typewriter text.
#include <gtest/gtest.h>

#include "game/level_objects/HintText.hpp"
#include "game/level_objects/TextAnimated.hpp"
#include "game/level_objects/Text_Handler.hpp"
#include "tests/game/level_objects_fixture.hpp"

namespace {

using level_objects_test::LevelObjectsTest;

constexpr const char* kLocked = "The Door Is Locked Find The Main Door Key To Escape";
constexpr const char* kPickUp = "PickUp The Key";

class KeyHintsTest : public LevelObjectsTest {
 protected:
  KeyHintsTest() {
    engine::SceneObject& o = make("HintDescription");
    text = o.add_component<engine::Text>();
    // A starting text that no hint uses tells a text left alone from one that was cleared.
    text->text = "scene text";
    hints = make("Text_Handler").add_component<Text_Handler>();
    hints->HintDescription = engine::Handle<engine::Text>(text);
  }
  // Runs frames until `t` real seconds since the fixture started.
  void until(double t) {
    while (engine().real_time() + 1e-9 < t) frames(1);
  }
  engine::Text* text;
  Text_Handler* hints;
};

// The first hint comes at 0 s and the second at 0.5 s, but the clearing still falls at 1.0 s, so
// the second hint shows for only half a second. The checks at 0.95 and 1.05 enclose that moment.
// The hint at 1.2 s is likewise enclosed by 2.15 and 2.25.
TEST_F(KeyHintsTest, SecondHintDoesNotRestartTheClearing) {
  hints->Pick_Up_Key();
  EXPECT_EQ(text->text, kPickUp);
  // The flag reads false while a clearing is pending and true again once the text has been
  // emptied.
  EXPECT_FALSE(hints->isOneTime);
  until(0.5);
  hints->Find_The_MainDoor_Key();
  EXPECT_EQ(text->text, kLocked);
  until(0.95);
  EXPECT_EQ(text->text, kLocked);
  until(1.05);
  EXPECT_EQ(text->text, "") << "cleared one second after the first hint";
  EXPECT_TRUE(hints->isOneTime);

  until(1.2);
  hints->Pick_Up_Key();
  until(2.15);
  EXPECT_EQ(text->text, kPickUp);
  until(2.25);
  EXPECT_EQ(text->text, "") << "a new hint starts a new second";
}

TEST_F(KeyHintsTest, ClearingGoesOnWhileTheGameIsFrozen) {
  frames(1);
  engine::Time::set_time_scale(0.0f);
  hints->Pick_Up_Key();
  seconds(1.1);
  EXPECT_EQ(text->text, "");
}

// With Coroutine_Number at 1 no clearing happens, so isOneTime stays false after the first hint.
// Three seconds is well past the usual one-second delay.
TEST_F(KeyHintsTest, CoroutineNumberKeepsEveryHintOnScreen) {
  hints->Coroutine_Number = 1;
  hints->Pick_Up_Key();
  seconds(3);
  EXPECT_EQ(text->text, kPickUp);
  EXPECT_FALSE(hints->isOneTime);
  hints->Find_The_MainDoor_Key();
  seconds(3);
  EXPECT_EQ(text->text, kLocked);
}

// Find_The_Key neither writes a text nor starts a clearing, which is why isOneTime is still true.
// Empty_Text_Manager empties the text at once, with no frame run in between.
TEST_F(KeyHintsTest, EmptyAndSilentOperations) {
  hints->Find_The_Key();
  EXPECT_EQ(text->text, "scene text");
  EXPECT_TRUE(hints->isOneTime);
  hints->Empty_Text_Manager();
  EXPECT_EQ(text->text, "");
}

class LevelHintTest : public LevelObjectsTest {};

TEST_F(LevelHintTest, HintByLevelIndex) {
  struct Case {
    int index;
    const char* expected;  // null: the scene's text stays
  };
  const Case cases[] = {
      {0, "1 : Find the Key near the Morque.\n2 : Open The Door."},
      {4, "1: Use Stairs.\n2 : Go to Theater Room near Washroom."},
      {7,
       "1 : Go To Kitchen Room\n2 : Go To Security Code Machine\n3 : Find The Written Code at the "
       "End of the "
       "Kitchen Room\n4 : Solve the Pipe Puzzle Connecting the Pipes For Water Flow\n5 : Enter "
       "Code  for "
       "Kitchen Door"},
      {12, "1 : Run to the Main Door."},
      {14, "1 : Hit 3 Guards and go to Ambulance."},
      {15, nullptr},
      {-1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The index must be set before the new HintText gets its first frame, since the hint is
    // checked right after that single frame. Indices 15 and -1 have no hint and leave the text as
    // it was.
    gp().currentLevelIndex = c.index;
    engine::SceneObject& o = make("Hint_UI");
    auto* text = o.add_component<engine::Text>();
    text->text = "scene text";
    auto* hint = o.add_component<HintText>();
    hint->Hint_Text = engine::Handle<engine::Text>(text);
    frames(1);
    EXPECT_EQ(text->text, c.expected ? c.expected : "scene text");
  }
}

class TypingTest : public LevelObjectsTest {
 protected:
  TypingTest() {
    typing_object = &make("StoryText");
    // The object is inactive while its components are added, so typing starts only when a test
    // enables it, and the test decides when the clock starts.
    typing_object->set_active(false);
    text = typing_object->add_component<engine::Text>();
    typer = typing_object->add_component<TextAnimated>();
  }
  engine::SceneObject* typing_object;
  engine::Text* text;
  TextAnimated* typer;
};

TEST_F(TypingTest, TypesTheFirstLineCharacterByCharacterInRealTime) {
  const std::string line = TextAnimated::kDefaultLine;
  // The times below rest on this length. The first character appears at 0.2 s and another every
  // 0.09 s, so the 41st comes at 0.2 + 40 * 0.09 = 3.8 s, and one more wait ends the sequence at
  // 3.89 s.
  ASSERT_EQ(line.size(), 41u);
  typer->story[0] = line;
  typer->story[1] = "never typed";
  // Starting from 1 shows that enabling sets the index back; otherwise the second line would be
  // typed.
  typer->i = 1;
  text->text = "old";
  // Frames of 10 ms, so every wait of the line ends on a frame boundary.
  auto until = [&](double t) {
    while (engine().real_time() + 1e-9 < t) frames(1, 0.01);
  };
  typing_object->set_active(true);
  EXPECT_EQ(typer->i, 0) << "every enable types the first line";
  until(0.19);
  EXPECT_EQ(text->text, "old");
  until(0.2);
  EXPECT_EQ(text->text, "L");
  // Ten waits after the first character make eleven characters, not ten.
  until(0.2 + 10 * 0.09);
  EXPECT_EQ(text->text, line.substr(0, 11));
  EXPECT_EQ(typer->Count, 11);
  until(1.5);
  engine::Time::set_time_scale(0.0f);  // real-time waits go on while the game is frozen
  // The typing sequence is still running here, so it is taken off the total. Comparing with the
  // rest keeps the check independent of other sequences in the scene.
  std::size_t others = engine().sequences().running() - 1;
  until(3.8);
  EXPECT_EQ(text->text, line);
  EXPECT_EQ(typer->Count, 41);
  until(3.88);
  EXPECT_EQ(engine().sequences().running(), others + 1) << "still waiting after the last character";
  until(3.9);
  EXPECT_EQ(engine().sequences().running(), others) << "the sequence ends 3.89 s after enabling";
}

TEST_F(TypingTest, ReenablingStartsOverAndCountKeepsGrowing) {
  typing_object->set_active(true);
  seconds(1.0);
  int typed_first = typer->Count;
  EXPECT_GT(typed_first, 0);
  typing_object->set_active(false);
  std::string kept = text->text;
  seconds(0.5);
  EXPECT_EQ(text->text, kept) << "disabling ends the typing where it was";
  typing_object->set_active(true);
  seconds(0.15);
  EXPECT_EQ(text->text, kept) << "the new run clears after 0.2 s";
  // Now 0.25 s after enabling: past the 0.2 s start but short of the second character at 0.29 s,
  // so exactly one is typed. Count is not reset by the new run and goes up by that one.
  seconds(0.1);
  EXPECT_EQ(text->text, "L");
  EXPECT_EQ(typer->Count, typed_first + 1);
}

TEST_F(TypingTest, TextWrittenDuringTypingStaysInFront) {
  typing_object->set_active(true);
  seconds(0.3);  // "L" and "i" typed
  // Typing adds each character to whatever the text holds instead of writing the line so far
  // again. The third character is due at 0.38 s, before the check at 0.4 s, so it lands behind
  // "[x]".
  text->text = "[x]";
  seconds(0.1);
  EXPECT_EQ(text->text.rfind("[x]", 0), 0u);
  EXPECT_GT(text->text.size(), 3u);
}

}  // namespace

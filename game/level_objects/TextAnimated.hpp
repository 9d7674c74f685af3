#pragma once
// Types a line of story text onto the text element of its own object, one character at a time,
// each time it is enabled. Waits are in real time, so typing goes on while the game is paused.
#include <string>

#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"

class TextAnimated : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TextAnimated";
  static constexpr const char* kDefaultLine = "Link the container trailer and supply it.";

  // The lines it can type (a scene writes as many as it has, up to the bound); it types line
  // `i`, the first.
  static constexpr std::size_t kMaxLines = 19;
  engine::BoundedList<std::string, kMaxLines> story = default_story();
  int Counter = 0;
  int Count = 0;  // characters typed since the first frame
  int lineCounter = 0;
  float waitTime1 = 0.2f;   // before typing starts
  float waitTime2 = 0.09f;  // after each character
  float waitTime3 = 0.5f;
  float waitTime4 = 0.1f;
  int i = 0;  // the line of `story` to type

  engine::TimedSequence AutoTypeLion1();
  engine::TimedSequence AutoTypeLion2();
  void on_first_frame() override;
  void on_enable() override;

  static void describe(engine::TypeBuilder<TextAnimated>& t);

 private:
  static engine::BoundedList<std::string, kMaxLines> default_story() {
    return engine::BoundedList<std::string, kMaxLines>(kMaxLines, kDefaultLine);
  }
};

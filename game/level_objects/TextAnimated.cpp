#include "game/level_objects/TextAnimated.hpp"

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/saturating.hpp"
#include "platform/engine/core/utf8.hpp"

void TextAnimated::on_first_frame() {
  lineCounter = 0;
  Counter = 1;
  Count = 0;
}

void TextAnimated::on_enable() {
  i = 0;
  lineCounter = 0;
  start_sequence(AutoTypeLion1());
}

engine::TimedSequence TextAnimated::AutoTypeLion1() {
  co_await engine::RealSeconds(waitTime1);
  engine::Handle<engine::Text> element(object().get_component<engine::Text>());
  if (!element || i < 0 || i >= static_cast<int>(story.size())) co_return;
  element->text.clear();
  // The line is copied: a scene change to `story` during typing does not cut it short.
  const std::string line = story[static_cast<std::size_t>(i)];
  // One character (not one byte) a step: a label read mid-line is always whole text.
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = engine::utf8_char_length(line, at);
    Count = engine::saturating_add(Count, 1);
    // Appends to whatever the element holds now, so text written meanwhile stays in front.
    if (!element) co_return;
    element->text.append(line, at, length);
    at += length;
    co_await engine::RealSeconds(waitTime2);
  }
}

engine::TimedSequence TextAnimated::AutoTypeLion2() {
  co_await engine::RealSeconds(waitTime3);
}

void TextAnimated::describe(engine::TypeBuilder<TextAnimated>& t) {
  t.field("story", &TextAnimated::story)
      .field("Counter", &TextAnimated::Counter)
      .field("Count", &TextAnimated::Count)
      .field("lineCounter", &TextAnimated::lineCounter)
      .field("waitTime1", &TextAnimated::waitTime1)
      .field("waitTime2", &TextAnimated::waitTime2)
      .field("waitTime3", &TextAnimated::waitTime3)
      .field("waitTime4", &TextAnimated::waitTime4)
      .field("i", &TextAnimated::i);
  t.op("AutoTypeLion1", &TextAnimated::AutoTypeLion1)
      .op("AutoTypeLion2", &TextAnimated::AutoTypeLion2);
}

/*
 * Writes the count for the current level into a label. Each frame on_frame takes the level index
 * from GamePlay and text_for builds the text; an empty text clears the label and hides the
 * backing.
 */
#include "game/cues/ObjectiveCount.hpp"

#include "game/gameplay/GamePlay.hpp"
#include "platform/engine/components/scene_refs.hpp"

namespace {

void replace_all(std::string& text, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so a replacement that contains the placeholder is
  // not replaced again.
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

void ObjectiveCount::Row::describe(engine::StructBuilder<Row>& s) {
  s.field("level", &Row::level)
      .field("items", &Row::items)
      .field("countSwitchedOff", &Row::countSwitchedOff)
      .field("text", &Row::text);
}

std::string ObjectiveCount::text_for(int level) const {
  for (const Row& row : rows) {
    // The first row for the level decides; later rows for it are not read.
    if (row.level != level) continue;
    int n = 0;
    // Each item adds 1 or 0: with 9 items of which 6 are on, n is 6, or 3 when countSwitchedOff is
    // set.
    for (const engine::ObjectRef& item : row.items)
      n += engine::is_active(item) != row.countSwitchedOff;
    std::string text = row.text;
    replace_all(text, "{n}", std::to_string(n));
    replace_all(text, "{total}", std::to_string(row.items.size()));
    return text;
  }
  return {};
}

void ObjectiveCount::on_frame() {
  engine::Text* label = Label.get();
  GamePlay* gameplay = GamePlay::Instance.get().get();
  if (!label) return;
  const std::string text = gameplay ? text_for(gameplay->currentLevelIndex) : std::string();
  if (label->text != text) label->text = text;
  if (engine::Image* backing = Backing.get()) backing->set_enabled(!text.empty());
}

void ObjectiveCount::describe(engine::TypeBuilder<ObjectiveCount>& t) {
  t.field("Label", &ObjectiveCount::Label)
      .field("Backing", &ObjectiveCount::Backing)
      .field("rows", &ObjectiveCount::rows);
}

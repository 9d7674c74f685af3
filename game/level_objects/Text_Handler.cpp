/*
 * Writes hints into one text element and blanks it again with a timed sequence. Hints pass through
 * show_hint, which writes at once and starts TextRemover only while isOneTime is set; the flag
 * drops when a removal starts and rises when it ends.
 */
#include "game/level_objects/Text_Handler.hpp"

void Text_Handler::on_first_frame() {
  if (!Instance.get()) Instance = engine::Handle<Text_Handler>(this);
}

void Text_Handler::write(const std::string& text) {
  if (auto* t = HintDescription.get()) t->text = text;
}

void Text_Handler::show_hint(const std::string& text) {
  // Written before the flag is checked, so a hint that comes 0.7 s after the first replaces it and
  // stays about 0.3 s.
  write(text);
  if (!isOneTime) return;
  start_sequence(TextRemover());
  isOneTime = false;
}

void Text_Handler::Find_The_MainDoor_Key() {
  show_hint("The Door Is Locked Find The Main Door Key To Escape");
}
void Text_Handler::Pick_Up_Key() {
  show_hint("PickUp The Key");
}
void Text_Handler::Empty_Text_Manager() {
  write("");
}

engine::TimedSequence Text_Handler::TextRemover() {
  // With Coroutine_Number set, isOneTime stays false: no later hint is cleared either.
  if (Coroutine_Number != 0) co_return;
  co_await engine::RealSeconds(1);
  Empty_Text_Manager();
  // Raised after the text is blanked, so the next hint gets a full second.
  isOneTime = true;
}

void Text_Handler::describe(engine::TypeBuilder<Text_Handler>& t) {
  t.field("HintDescription", &Text_Handler::HintDescription)
      .field("Texts", &Text_Handler::Texts)
      .field("isOneTime", &Text_Handler::isOneTime)
      .field("Coroutine_Number", &Text_Handler::Coroutine_Number);
  t.op("Find_The_MainDoor_Key", &Text_Handler::Find_The_MainDoor_Key)
      .op("Pick_Up_Key", &Text_Handler::Pick_Up_Key)
      .op("Empty_Text_Manager", &Text_Handler::Empty_Text_Manager)
      .op("Find_The_Key", &Text_Handler::Find_The_Key)
      .op("TextRemover", &Text_Handler::TextRemover);
}

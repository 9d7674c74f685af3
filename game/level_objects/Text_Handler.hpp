#pragma once
// One-line hints about keys and locked doors, cleared one real-time second after the first of a
// run of hints (a later hint within that second does not restart the timer).
#include <string>
#include <vector>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"
#include "platform/engine/core/statics.hpp"

class Text_Handler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Text_Handler";
  static inline engine::Static<engine::Handle<Text_Handler>> Instance{"Text_Handler.Instance"};

  engine::Handle<engine::Text> HintDescription;
  std::vector<std::string> Texts;
  bool isOneTime = true;     // no clearing pending
  int Coroutine_Number = 0;  // not 0: hints are never cleared

  void Find_The_MainDoor_Key();
  void Pick_Up_Key();
  void Empty_Text_Manager();
  void Find_The_Key() {}
  engine::TimedSequence TextRemover();
  void on_first_frame() override;

  static void describe(engine::TypeBuilder<Text_Handler>& t);

 private:
  void show_hint(const std::string& text);
  void write(const std::string& text);
};

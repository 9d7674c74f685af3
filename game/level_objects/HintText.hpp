#pragma once
// Writes the numbered step list of the current level into the hint panel when it starts.
#include <string>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/statics.hpp"

class HintText : public engine::Component {
 public:
  static constexpr const char* kTypeName = "HintText";
  static inline engine::Static<engine::Handle<HintText>> Instance{"HintText.Instance"};

  engine::Handle<engine::Text> Hint_Text;

  void Hint_Text_Handler();
  void on_first_frame() override;

  // The hint of a level index; null for an index without one.
  static const char* hint_for(int level_index);

  static void describe(engine::TypeBuilder<HintText>& t);
};

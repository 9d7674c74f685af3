#pragma once
// What a button says when it is pressed while it cannot act (a locked level): the frontend shows
// the text by the button for a moment instead of letting the press pass without a sign.
#include <string>

#include "platform/engine/core/reflect.hpp"

class DisabledNotice : public engine::Component {
 public:
  static constexpr const char* kTypeName = "DisabledNotice";
  std::string text;
  DisabledNotice() : engine::Component(engine::Steps::None) {}
  static void describe(engine::TypeBuilder<DisabledNotice>& t) {
    t.field("text", &DisabledNotice::text);
  }
};

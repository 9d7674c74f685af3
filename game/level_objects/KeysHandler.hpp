#pragma once
// A key that names its own colour (red, green or blue; never white).
#include <string>

#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/statics.hpp"

class KeysHandler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "KeysHandler";
  static inline engine::Static<bool> isKeyInHand{"KeysHandler.isKeyInHand", false};
  static inline engine::Static<engine::Handle<KeysHandler>> Instance{"KeysHandler.Instance"};

  engine::Color KeyColor;
  std::string Color;  // the colour name last identified

  std::string GetColorHandle();
  void on_first_frame() override;

  static void describe(engine::TypeBuilder<KeysHandler>& t);
};

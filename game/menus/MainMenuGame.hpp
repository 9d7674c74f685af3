#pragma once
// The main menu's controller: lobby, consent, settings switches, level selection and the menu's
// vehicle panel. It lives as long as the "MainMenu" scene.
#include "platform/engine/object.hpp"
#include "platform/engine/reflect.hpp"
#include "platform/engine/statics.hpp"

class MainMenuGame : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MainMenuGame";
  // The 0-based level the gameplay scene plays; carried across scene loads within a run.
  static inline engine::Static<int> WhichLevelLoad{"MainMenuGame.WhichLevelLoad", 0};
  static inline engine::Static<engine::Handle<MainMenuGame>> Instance{"MainMenuGame.Instance"};

  static void describe(engine::TypeBuilder<MainMenuGame>&) {}
};

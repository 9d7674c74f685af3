#pragma once
// A scene's coin display: every frame it copies the stored balance into EconomySystem::Coins and
// shows it. Purchases spend from Coins and store the result, so the copy never undoes them.
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/statics.hpp"

class EconomySystem : public engine::Component {
 public:
  static constexpr const char* kTypeName = "EconomySystem";

  engine::Handle<engine::Text> CoinsText;
  static inline engine::Static<int> Coins{"EconomySystem.Coins", 0};
  static inline engine::Static<engine::Handle<EconomySystem>> Instance{"EconomySystem.Instance"};

  void on_first_frame() override;
  void on_frame() override;

  static void describe(engine::TypeBuilder<EconomySystem>& t);
};

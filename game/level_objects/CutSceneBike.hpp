#pragma once
// The bike cutscene that ends a level: the chosen bike model, one of four cameras picked by the
// seeded generator, and the level completed four game seconds later.
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"

class CutSceneBike : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CutSceneBike";
  engine::ObjectRef Bike1, Bike2, Bike3;
  engine::ObjectRef Camera1, Camera2, Camera3, Camera4;

  engine::TimedSequence LevelComplete_Co();
  void on_first_frame() override;
  static void describe(engine::TypeBuilder<CutSceneBike>& t);
};

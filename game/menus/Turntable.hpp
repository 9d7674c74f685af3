#pragma once
// Turns its object about the world's up axis at a steady rate: the vehicle screen shows each
// vehicle turning on its stage.
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

class Turntable : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Turntable";
  float degreesPerSecond = 30.0f;
  void on_frame() override;
  static void describe(engine::TypeBuilder<Turntable>& t);
};

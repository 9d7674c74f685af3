#pragma once
// Shows the picture of the level being played.
#include <vector>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

class CurrentLevelDetection : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CurrentLevelDetection";

  engine::Handle<engine::Text> LevelNumber;    // taken from the first child on the first frame
  std::vector<engine::ObjectRef> LevelImages;  // one picture per level index

  void on_first_frame() override;
  static void describe(engine::TypeBuilder<CurrentLevelDetection>& t);
};

#pragma once
// Keeps a set that several levels share (the story's apartment, street and cafe) standing only
// while one of those levels is played: when the gameplay scene is created for a level index
// outside fromIndex..toIndex, the object switches itself off, so its walls and floors neither
// show nor collide in the other levels' places.
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

class ActiveForLevels : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ActiveForLevels";

  int fromIndex = 0;  // first level index (0-based) the object stands in
  int toIndex = 9;    // last level index, inclusive

  bool covers(int level_index) const { return level_index >= fromIndex && level_index <= toIndex; }
  void on_create() override;
  static void describe(engine::TypeBuilder<ActiveForLevels>& t);
};

#pragma once
// How far the player is with a level's objects, on the HUD: "2 / 4 chairs", "3 / 9 garbage",
// "fires left: 2". Each row names a level, the objects it counts and its text; the count is the
// number of those objects that are on (placed chairs, fires still burning) or, with
// `countSwitchedOff`, that are off (garbage cleaned away). Other levels show no count.
#include <string>
#include <vector>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/reflect.hpp"

class ObjectiveCount : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ObjectiveCount";

  struct Row {
    int level = -1;  // 0-based level index
    std::vector<engine::ObjectRef> items;
    bool countSwitchedOff = false;
    std::string text;  // "{n}" the count, "{total}" the number of items
    static void describe(engine::StructBuilder<Row>& s);
  };
  engine::Handle<engine::Text> Label;
  engine::Handle<engine::Image> Backing;  // optional: shown only while there is a count
  std::vector<Row> rows;

  // The text for level `level` now; empty when no row is for it.
  std::string text_for(int level) const;
  void on_frame() override;
  static void describe(engine::TypeBuilder<ObjectiveCount>& t);
};

#pragma once
// Owns the two texts that name the level being played and its task, and the task of every level
// (the rest of what a level sets up is GamePlay's level table).
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"
#include "platform/engine/core/statics.hpp"

class Level_N_TaskManager : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Level_N_TaskManager";
  static inline engine::Static<engine::Handle<Level_N_TaskManager>> Instance{
      "Level_N_TaskManager.Instance"};

  engine::Handle<engine::Text> Level_Number_Text;
  std::vector<std::string> Task_Descriptions;  // by level index
  engine::Handle<engine::Text> Task_Descriptions_Text;

  // The task of level `index`, or null when the list has none.
  const std::string* task_of(int index) const;

  void Levels_Manager();
  void Tasks_Manager();
  engine::TimedSequence UpdateLevelNumber();

  void on_first_frame() override;
  static void describe(engine::TypeBuilder<Level_N_TaskManager>& t);
};

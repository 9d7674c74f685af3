#pragma once
// Owns the two texts that name the level being played and its task (the task of each level is
// in GamePlay's level table).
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
  engine::Handle<engine::Text> Task_Descriptions_Text;

  void Levels_Manager();
  void Tasks_Manager();
  engine::TimedSequence UpdateLevelNumber();

  void on_first_frame() override;
  static void describe(engine::TypeBuilder<Level_N_TaskManager>& t);
};

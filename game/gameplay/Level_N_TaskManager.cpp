#include "game/gameplay/Level_N_TaskManager.hpp"

#include <string>

#include "game/gameplay/GamePlay.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/saturating.hpp"

void Level_N_TaskManager::on_first_frame() {
  if (!Instance.get()) Instance = engine::Handle<Level_N_TaskManager>(this);
  start_sequence(UpdateLevelNumber());
}

engine::TimedSequence Level_N_TaskManager::UpdateLevelNumber() {
  engine::Log::info("Start Called");
  co_await engine::Seconds(2);
  Levels_Manager();
}

void Level_N_TaskManager::Levels_Manager() {
  GamePlay* gameplay = GamePlay::Instance.get().get();
  if (!gameplay) return;
  if (auto* t = Level_Number_Text.get())
    t->text =
        "Level Number: " + std::to_string(engine::saturating_add(gameplay->currentLevelIndex, 1));
}

void Level_N_TaskManager::Tasks_Manager() {
  GamePlay* gameplay = GamePlay::Instance.get().get();
  if (!gameplay) return;
  // A level that starts itself (its own start point) writes its own task.
  const LevelTable::Level* level = gameplay->level_setup();
  if (!level || !level->storyStart) {
    engine::Log::warning("no task description for level index " +
                         std::to_string(gameplay->currentLevelIndex));
    return;
  }
  if (auto* t = Task_Descriptions_Text.get()) t->text = level->task;
}

void Level_N_TaskManager::describe(engine::TypeBuilder<Level_N_TaskManager>& t) {
  t.field("Level_Number_Text", &Level_N_TaskManager::Level_Number_Text)
      .field("Task_Descriptions_Text", &Level_N_TaskManager::Task_Descriptions_Text);
  t.op("Levels_Manager", &Level_N_TaskManager::Levels_Manager);
  t.op("Tasks_Manager", &Level_N_TaskManager::Tasks_Manager);
}

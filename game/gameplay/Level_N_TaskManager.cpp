/*
 * Writes the level's number and its task into two text components, taking the current index from
 * GamePlay. The number is written by a sequence 2 s after the first frame, while the task waits
 * for a call to Tasks_Manager. Both do nothing without a GamePlay instance.
 */
#include "game/gameplay/Level_N_TaskManager.hpp"

#include <string>

#include "game/gameplay/GamePlay.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/saturating.hpp"

void Level_N_TaskManager::on_first_frame() {
  // The first live component keeps the Instance; a later one still runs its own sequence.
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
  // Players count from 1, so index 0 reads "Level Number: 1".
  if (auto* t = Level_Number_Text.get())
    t->text =
        "Level Number: " + std::to_string(engine::saturating_add(gameplay->currentLevelIndex, 1));
}

const std::string* Level_N_TaskManager::task_of(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= Task_Descriptions.size()) return nullptr;
  // Points into Task_Descriptions, so it must not be kept across a change to that list.
  return &Task_Descriptions[static_cast<std::size_t>(index)];
}

void Level_N_TaskManager::Tasks_Manager() {
  GamePlay* gameplay = GamePlay::Instance.get().get();
  if (!gameplay) return;
  // The levels that start themselves (their own start point) write their own task.
  const std::string* task = task_of(gameplay->currentLevelIndex);
  // With no entry for the index, the text already on screen stays and a warning is logged.
  if (!task) {
    engine::Log::warning("no task description for level index " +
                         std::to_string(gameplay->currentLevelIndex));
    return;
  }
  if (auto* t = Task_Descriptions_Text.get()) t->text = *task;
}

void Level_N_TaskManager::describe(engine::TypeBuilder<Level_N_TaskManager>& t) {
  t.field("Level_Number_Text", &Level_N_TaskManager::Level_Number_Text)
      .field("Task_Descriptions", &Level_N_TaskManager::Task_Descriptions)
      .field("Task_Descriptions_Text", &Level_N_TaskManager::Task_Descriptions_Text);
  t.op("Levels_Manager", &Level_N_TaskManager::Levels_Manager);
  t.op("Tasks_Manager", &Level_N_TaskManager::Tasks_Manager);
}

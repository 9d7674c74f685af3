/*
 * Starts the "Task_Bar_Fade" clip on the first frame and again whenever Task_Bar_Func is called;
 * an object without an Animation component is left alone.
 */
#include "game/gameplay/Task_Bar_Handler.hpp"

#include "platform/engine/components/animation.hpp"

void Task_Bar_Handler::on_first_frame() {
  if (!Instance.get()) Instance = engine::Handle<Task_Bar_Handler>(this);
  Task_Bar_Func();
}

void Task_Bar_Handler::Task_Bar_Func() {
  if (auto* animation = object().get_component<engine::Animation>())
    animation->Play("Task_Bar_Fade");
}

void Task_Bar_Handler::describe(engine::TypeBuilder<Task_Bar_Handler>& t) {
  t.op("Task_Bar_Func", &Task_Bar_Handler::Task_Bar_Func);
}

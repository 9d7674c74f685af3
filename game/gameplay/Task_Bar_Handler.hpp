/*
 * Declares a scene component that shares itself through a static Instance handle and offers its
 * one action both as a method and as a named operation.
 */
#pragma once
// Plays the task bar's fade-in animation.
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/statics.hpp"

class Task_Bar_Handler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Task_Bar_Handler";
  static inline engine::Static<engine::Handle<Task_Bar_Handler>> Instance{
      "Task_Bar_Handler.Instance"};

  void Task_Bar_Func();
  void on_first_frame() override;
  static void describe(engine::TypeBuilder<Task_Bar_Handler>& t);
};

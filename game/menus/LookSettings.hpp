#pragma once
// The look controls of the Settings panel: how fast a mouse move, a drag or a stick turns the
// view, and whether up and down are swapped. Both are kept in the preference store ("LookSpeed"
// in percent of the usual, absent meaning 100; "InvertLook" 1 when swapped), where the window's
// input reads them every frame; the buttons' labels say the current choice.
#include <string>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

class LookSettings : public engine::Component {
 public:
  static constexpr const char* kTypeName = "LookSettings";
  static constexpr int kSpeeds[] = {50, 75, 100, 150, 200};  // percent, slowest first

  engine::Handle<engine::Text> SpeedLabel;
  engine::Handle<engine::Text> InvertLabel;

  void on_enable() override;
  // The next speed up, round to the slowest after the fastest.
  void NextLookSpeed();
  void ToggleInvertLook();
  // What the labels say for a speed and an invert setting.
  static std::string speed_text(int percent);
  static std::string invert_text(bool inverted);

  static void describe(engine::TypeBuilder<LookSettings>& t);

 private:
  void show();
};

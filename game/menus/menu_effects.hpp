#pragma once
// Motion in the menus: panels that slide in from a screen edge each time they are shown, and the
// main menu's sparkles. The storm routine is MainMenuGame::BG_Co.
#include <glm/glm.hpp>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

enum class SlideType : int { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };

class UISlideIn : public engine::Component {
 public:
  static constexpr const char* kTypeName = "UISlideIn";

  SlideType slideType = SlideType::FromBottom;
  float smooth = 0.0f;  // fraction factor per frame, before smoothstep shaping

  void on_create() override;
  void on_enable() override;
  void on_frame() override;
  void OpenWindow();

  // a + (b - a) * w with t clamped to [0, 1] and w = 3t^2 - 2t^3.
  static float smooth_step(float a, float b, float t);

  glm::vec2 rest_position() const { return anchoredPosition; }

  static void describe(engine::TypeBuilder<UISlideIn>& t);

 private:
  engine::Handle<engine::RectTransform> rectObject;
  glm::vec2 anchoredPosition{0.0f};  // where the element rests
  glm::vec2 startingPosition{0.0f};  // where it is now
};

class SparklesHandler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "SparklesHandler";
  void SparklesHandler_Func();
  static void describe(engine::TypeBuilder<SparklesHandler>& t);
};

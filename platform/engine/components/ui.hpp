#pragma once
// The user interface as plain models: texts, images, buttons, sliders, canvas groups, canvases and
// anchored rectangles on a screen of a given size. A frontend draws them; the runner reads them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/components/rendering.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/signal.hpp"

namespace engine {

// The running engine's screen size in UI units (960 x 540 until the frontend says otherwise).
struct Screen {
  static int width();
  static int height();
  static void set_size(int width, int height);
};

class RectTransform : public Component {
 public:
  static constexpr const char* kTypeName = "RectTransform";
  RectTransform() : Component(Steps::None) {}
  glm::vec2 anchorMin{0.5f}, anchorMax{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};
  glm::vec2 pivot{0.5f};
  static void describe(TypeBuilder<RectTransform>& t);
};

class Text : public Component {
 public:
  static constexpr const char* kTypeName = "Text";
  Text() : Component(Steps::None) {}
  std::string text;
  Color color{0, 0, 0, 1};
  int fontSize = 24;
  std::string font;  // a face of content/interface.json ("Title"); empty: the plain text face
  static void describe(TypeBuilder<Text>& t);
};

class Image : public Component {
 public:
  static constexpr const char* kTypeName = "Image";
  Image() : Component(Steps::None) {}
  std::shared_ptr<Sprite> sprite;
  Color color;
  float fillAmount = 1.0f;
  static void describe(TypeBuilder<Image>& t);
};

class Button : public Component {
 public:
  static constexpr const char* kTypeName = "Button";
  Button() : Component(Steps::None) {}
  // A copy (an instance of a template) keeps the scene's bindings; code connects to each button
  // on its own, so `clicked` starts empty.
  Button(const Button& other)
      : Component(other), interactable(other.interactable), onClick(other.onClick) {}
  bool interactable = true;
  BoundCalls onClick;  // bound in scene data
  // The click, for code: emitted after the scene's bindings have run. Connect with the listening
  // component as owner (clicked.connect(*this, ...)) so the slot goes with it.
  Signal<> clicked;

  // What a press does: the scene's bindings, then `clicked`.
  void Click();
  static void describe(TypeBuilder<Button>& t);
};

class Slider : public Component {
 public:
  static constexpr const char* kTypeName = "Slider";
  Slider() : Component(Steps::None) {}
  float minValue = 0.0f, maxValue = 1.0f;
  float value() const { return value_; }
  void set_value(float v);
  static void describe(TypeBuilder<Slider>& t);

 private:
  friend struct SliderAccess;
  float value_ = 0.0f;
};

class CanvasGroup : public Component {
 public:
  static constexpr const char* kTypeName = "CanvasGroup";
  CanvasGroup() : Component(Steps::None) {}
  float alpha = 1.0f;
  static void describe(TypeBuilder<CanvasGroup>& t);
};

class Canvas : public Component {
 public:
  static constexpr const char* kTypeName = "Canvas";
  Canvas() : Component(Steps::None) {}
  Handle<Camera> worldCamera;  // the render camera
  int sortingOrder = 0;
  static void describe(TypeBuilder<Canvas>& t);
};

}  // namespace engine

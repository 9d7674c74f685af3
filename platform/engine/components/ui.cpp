/*
 * Keeps the screen size in the current engine's run state, carries out button clicks and slider
 * changes, and registers the fields of the UI components by name. Resizes, clicks and slider
 * changes are offered to a replay note before they take effect.
 */
#include "platform/engine/components/ui.hpp"

#include <algorithm>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/replay_recorder.hpp"

namespace engine {
namespace {
struct ScreenSize {
  int width = 960, height = 540;
};
ScreenSize& screen() {
  return Engine::current().run_state<ScreenSize>();
}
}  // namespace

int Screen::width() {
  return screen().width;
}
int Screen::height() {
  return screen().height;
}
void Screen::set_size(int width, int height) {
  ReplayNote note;
  // The comparison must come before the assignment below, so that only a real change is noted:
  // going from 960 x 540 to 1280 x 720 notes "1280x720", and setting that size again notes
  // nothing.
  if (note && (width != screen().width || height != screen().height))
    note->service(replay::Service::ScreenSize,
                  std::to_string(width) + "x" + std::to_string(height));
  screen() = {width, height};
}

void RectTransform::describe(TypeBuilder<RectTransform>& t) {
  t.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta)
      .field("pivot", &RectTransform::pivot);
}

void Text::describe(TypeBuilder<Text>& t) {
  t.field("text", &Text::text)
      .field("color", &Text::color)
      .field("fontSize", &Text::fontSize)
      .field("font", &Text::font);
}

void Image::describe(TypeBuilder<Image>& t) {
  t.field("sprite", &Image::sprite)
      .field("color", &Image::color)
      .field("fillAmount", &Image::fillAmount);
}

void Button::Click() {
  ReplayNote note;
  if (note) note->control(replay::Control::Click, object());
  // A copy: a click may change the button's bindings. The signal's emit works on the slots
  // present when it began, and drops those whose owner a binding destroyed.
  BoundCalls calls = onClick;
  for (auto& call : calls) call.invoke();
  // An exception from a listener is caught, logged and counted by guarded, so it doesn't leave
  // Click.
  Engine::current().guarded("click listener", this, [this] { clicked.emit(); });
}

void Button::describe(TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

void Slider::set_value(float v) {
  ReplayNote note;
  // The note gets the value as requested, before clamping.
  if (note) note->control(replay::Control::SliderValue, object(), &v);
  // std::clamp needs its lower bound first, so limits given in reverse are put in order: minValue
  // 10, maxValue 0 and v 12 give 10.
  value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::describe(TypeBuilder<Slider>& t) {
  t.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("value", &Slider::value_);
}

void CanvasGroup::describe(TypeBuilder<CanvasGroup>& t) {
  t.field("alpha", &CanvasGroup::alpha);
}

void Canvas::describe(TypeBuilder<Canvas>& t) {
  t.field("worldCamera", &Canvas::worldCamera).field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine

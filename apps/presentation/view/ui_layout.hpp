#pragma once
// The scene's user interface turned into a flat draw list, generically: every enabled canvas,
// its anchored rectangles against the screen size, images (colour, sprite, fill amount), texts,
// buttons (grey when not interactable), sliders and canvas-group alpha. Nothing here knows a
// particular screen, so a new panel in a scene file shows up without code. No OpenGL here: the
// list is plain data that the renderer draws and the tests read.
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/components/rendering.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/input/touch_controls.hpp"

class HudOverlay;

namespace cafe_app {

// A rectangle in screen units (engine::Screen), origin at the top left, y pointing down.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(glm::vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

struct UiItem {
  // Quads are flat or textured rectangles (rounded when `corner` is set); a Model item shows
  // `model` turned by `model_angle` degrees on a little stage inside its rectangle.
  enum class Kind { Quad, Text, Model };
  Kind kind = Kind::Quad;
  Rect rect;
  engine::Color color;                       // final colour, canvas-group alpha included
  std::shared_ptr<engine::Texture> texture;  // null: a flat quad
  glm::vec2 uv0{0.0f}, uv1{1.0f};
  std::string text;
  int font_size = 24;  // in screen units
  enum class Align { Center, Left } align = Align::Center;
  engine::SceneObject* object = nullptr;  // whose element this is (null for frontend overlays)
  // A decoration drawn for an element (a button's icon disc) that takes no press itself: the
  // element it belongs to.
  const engine::SceneObject* decorates = nullptr;
  bool blocks_pointer = false;       // a press on it goes to the interface, not the view
  bool round = false;                // drawn as a disc (the on-screen controls)
  float corner = 0.0f;               // corner radius in screen units
  engine::Color border{0, 0, 0, 0};  // outline of a rounded quad
  std::string font;                  // the text's face ("" plain)
  std::string model;
  float model_angle = 0.0f;
};

struct UiFrame {
  glm::vec2 screen{960.0f, 540.0f};
  std::vector<UiItem> items;  // back to front
  struct SliderArea {
    Rect rect;
    engine::Handle<engine::Slider> slider;
  };
  std::vector<SliderArea> sliders;
  // Elements the frontend draws itself (the minimap, the goal marker): their rectangle, and where
  // in `items` their drawing belongs (after the element and its children, under what follows).
  struct OverlaySlot {
    const HudOverlay* overlay = nullptr;
    Rect rect;
    std::size_t index = 0;
  };
  std::vector<OverlaySlot> overlays;
};

// An interface element the window shows of its own (the rate pop-up, the full-screen ad), written
// as the scenes write theirs: anchors on the parent, a pivot, an anchored position and a size
// delta, a colour and a text. lay_out places it by the same anchor rules as the scenes' elements,
// so it follows the screen's shape as they do.
struct Panel {
  std::string name;  // where lay_out reports its rectangle
  glm::vec2 anchor_min{0.5f}, anchor_max{0.5f}, pivot{0.5f};
  glm::vec2 position{0.0f}, size_delta{0.0f};
  std::optional<engine::Color> color;  // a flat quad behind the text
  bool round = false;
  std::string text;
  int font_size = 24;
  engine::Color text_color{1, 1, 1, 1};
  std::vector<Panel> children;
};
struct PanelLayout {
  std::vector<UiItem> items;          // back to front
  std::map<std::string, Rect> rects;  // of every named panel
};
PanelLayout lay_out(const Panel& root, glm::vec2 screen);

// Interface elements are laid out on a screen at least this many units wide and high, whatever
// its pixels: a canvas that scales with the screen's height, and on a screen narrower than 16:9
// (a phone held upright) with its width instead, so the menus and pop-ups, laid out for 960 by
// 540, fit across it; the extra room goes above and below.
inline constexpr float kReferenceHeight = 540.0f;
inline constexpr float kReferenceWidth = 960.0f;
// Pixels per interface unit on a screen of `pixels`, and that screen's size in units.
float ui_scale(glm::ivec2 pixels);
glm::vec2 screen_units(glm::ivec2 pixels);

// Builds the draw list of every enabled canvas of the running engine, canvases ordered by
// sorting order and then hierarchy order.
UiFrame build_ui(const engine::Engine& engine, glm::vec2 screen);

// The rectangle an object of the interface occupies on the screen, if it lies under a canvas.
std::optional<Rect> screen_rect(const engine::SceneObject& object, glm::vec2 screen);

// The rectangle that covers every item of `frame` drawn for an object `drawn_for` accepts (an
// element and its children, say); none when nothing of it is drawn.
std::optional<Rect> drawn_bounds(const UiFrame& frame,
                                 const std::function<bool(const engine::SceneObject&)>& drawn_for);

// What a press at `point` reaches: the topmost element that takes the pointer, and the button
// on it or on one of its parents (null when the element belongs to no button). An on-screen
// control of the touch-input layer on the way there is reported too, with its rectangle: a
// finger on it holds the control rather than clicking the button.
struct PointerHit {
  engine::SceneObject* element = nullptr;
  engine::Button* button = nullptr;
  engine::Slider* slider = nullptr;
  Rect slider_rect;
  input::TouchAxisButton* axis_button = nullptr;
  input::TouchStick* stick = nullptr;
  Rect control_rect;
  bool on_control() const { return axis_button || stick; }
  bool hit() const { return element != nullptr; }
};
PointerHit pointer_hit(const UiFrame& frame, glm::vec2 point);

// Presses what lies under `point` the way a finger does: the button's click runs when it is
// interactable; a slider takes the value under the point. Returns whether the interface took
// the press (so it is not also a shot or a look drag).
bool press_at(const UiFrame& frame, glm::vec2 point);

// The colour a button's own graphic takes when the button is not interactable.
engine::Color greyed(engine::Color c);

}  // namespace cafe_app

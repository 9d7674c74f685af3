#pragma once
// The pieces the window's own overlays (the inspector, the scene problem banner, the HUD's cues,
// the drawn touch controls) are drawn from: a flat rectangle and a text in a rectangle.
#include <string>

#include "apps/presentation/view/ui_layout.hpp"

namespace cafe_app {

inline UiItem flat_quad(Rect rect, engine::Color color) {
  UiItem q;
  q.rect = rect;
  q.color = color;
  q.blocks_pointer = true;
  return q;
}

inline UiItem text_item(Rect rect, std::string text, int size, engine::Color color,
                        UiItem::Align align = UiItem::Align::Center) {
  UiItem t;
  t.kind = UiItem::Kind::Text;
  t.rect = rect;
  t.text = std::move(text);
  t.font_size = size;
  t.color = color;
  t.align = align;
  return t;
}

inline UiItem left_text(Rect rect, std::string text, int size, engine::Color color) {
  return text_item(rect, std::move(text), size, color, UiItem::Align::Left);
}

}  // namespace cafe_app

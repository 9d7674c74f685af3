#pragma once
// The pieces the window's own overlays (the inspector, the scene problem banner) are drawn
// from: a flat rectangle, and a text that starts at its rectangle's left edge.
#include <string>

#include "apps/cafe/ui_layout.hpp"

namespace cafe_app {

inline UiItem flat_quad(Rect rect, engine::Color color) {
  UiItem q;
  q.rect = rect;
  q.color = color;
  q.blocks_pointer = true;
  return q;
}

inline UiItem left_text(Rect rect, std::string text, int size, engine::Color color) {
  UiItem t;
  t.kind = UiItem::Kind::Text;
  t.rect = rect;
  t.text = std::move(text);
  t.font_size = size;
  t.color = color;
  t.align = UiItem::Align::Left;
  return t;
}

}  // namespace cafe_app

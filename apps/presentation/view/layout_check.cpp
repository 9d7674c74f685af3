#include "apps/presentation/view/layout_check.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

#include "platform/engine/components/ui.hpp"

namespace cafe_app {
namespace {

constexpr float kVisible = 0.05f;     // fainter than this is not seen
constexpr float kCovering = 0.5f;     // a panel at least this opaque hides what lies under it
constexpr float kSlack = 2.0f;        // overlaps thinner than this (units) are rounding
constexpr float kScreenSlack = 0.5f;  // and so are edges this far past the screen

struct Placed {
  const UiItem* item;
  const engine::SceneObject* object = nullptr;  // its element, or the one it decorates
  Rect box;                                     // the words of a text, else the rectangle
  bool text = false, button = false, picture = false;
  const engine::SceneObject* owner_button = nullptr;  // the button this item is part of
};

float overlap(float a0, float a1, float b0, float b1) {
  return std::min(a1, b1) - std::max(a0, b0);
}

bool overlaps(const Rect& a, const Rect& b) {
  return overlap(a.x, a.x + a.w, b.x, b.x + b.w) > kSlack &&
         overlap(a.y, a.y + a.h, b.y, b.y + b.h) > kSlack;
}

bool contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.w <= outer.x + outer.w + kSlack &&
         inner.y + inner.h <= outer.y + outer.h + kSlack;
}

bool on_screen(const Rect& r, glm::vec2 screen) {
  return r.x >= -kScreenSlack && r.y >= -kScreenSlack && r.x + r.w <= screen.x + kScreenSlack &&
         r.y + r.h <= screen.y + kScreenSlack;
}

const engine::SceneObject* button_above(const engine::SceneObject* o) {
  for (; o; o = o->parent())
    if (o->get_component<engine::Button>()) return o;
  return nullptr;
}

bool is_under(const engine::SceneObject* o, const engine::SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// Items of one element, or of an element and what lies inside it, belong together.
bool related(const Placed& a, const Placed& b) {
  const engine::SceneObject *x = a.object, *y = b.object;
  if (!x || !y) return false;
  if (is_under(x, y) || is_under(y, x)) return true;
  return a.owner_button && a.owner_button == b.owner_button;
}

std::string name(const Placed& p) {
  std::ostringstream s;
  if (p.text) s << "'" << p.item->text << "' ";
  if (p.object)
    s << "[" << p.object->path() << "]";
  else if (!p.text)
    s << "[a drawn overlay]";
  s << " at (" << static_cast<int>(p.box.x) << ", " << static_cast<int>(p.box.y) << ", "
    << static_cast<int>(p.box.w) << " x " << static_cast<int>(p.box.h) << ")";
  return s.str();
}

}  // namespace

Rect drawn_text_box(const UiItem& text, glm::vec2 size) {
  const Rect& r = text.rect;
  const float w = std::min(size.x, r.w), h = size.y;
  const float x = text.align == UiItem::Align::Left ? r.x : r.x + (r.w - w) * 0.5f;
  return Rect{x, r.y + (r.h - h) * 0.5f, w, h};
}

std::vector<std::string> layout_problems(const std::vector<UiItem>& items, glm::vec2 screen,
                                         const TextMeasure& measure) {
  std::vector<Placed> placed;
  for (const UiItem& item : items) {
    if (item.color.a < kVisible || item.rect.w <= 0.0f || item.rect.h <= 0.0f) continue;
    Placed p{&item, item.object ? item.object : item.decorates, item.rect};
    p.owner_button = button_above(p.object);
    if (item.kind == UiItem::Kind::Text) {
      if (item.text.find_first_not_of(" \n\t") == std::string::npos) continue;
      p.text = true;
      p.box = drawn_text_box(item, measure(item));
    } else {
      // A button over the whole screen is a backdrop that takes stray presses, not a control.
      const bool backdrop = item.rect.x <= 0.0f && item.rect.y <= 0.0f &&
                            item.rect.x + item.rect.w >= screen.x &&
                            item.rect.y + item.rect.h >= screen.y;
      p.button = item.object && item.object->get_component<engine::Button>() && !backdrop;
      // A picture or a panel: what it is drawn over, it hides.
      p.picture = !p.button && (item.kind == UiItem::Kind::Model || item.color.a >= kCovering);
    }
    placed.push_back(p);
  }
  // What a later panel covers whole is hidden under it: a pop-up over the lobby, a backdrop.
  auto hidden = [&](std::size_t i) {
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const Placed& cover = placed[j];
      // (A panel is drawn before what lies inside it, so a later item is never its parent.)
      if (cover.text || cover.button || cover.owner_button || cover.item->color.a < kCovering)
        continue;
      if (contains(cover.box, placed[i].box)) return true;
    }
    return false;
  };
  std::vector<bool> shown(placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) shown[i] = !hidden(i);

  std::vector<std::string> problems;
  // Two buttons that say the same and both answer: one too many (a Skip in each corner).
  std::map<const engine::SceneObject*, std::string> labels;
  for (std::size_t i = 0; i < placed.size(); ++i)
    if (shown[i] && placed[i].text && placed[i].owner_button &&
        !labels.count(placed[i].owner_button))
      labels[placed[i].owner_button] = placed[i].item->text;
  std::map<std::string, const engine::SceneObject*> by_label;
  for (const auto& [button, label] : labels) {
    const auto* b = button->get_component<engine::Button>();
    if (!b || !b->interactable) continue;
    auto [it, first] = by_label.emplace(label, button);
    if (!first)
      problems.push_back("two buttons say '" + label + "': [" + it->second->path() + "] and [" +
                         button->path() + "]");
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Placed& a = placed[i];
    if (!shown[i]) continue;
    if ((a.text || a.button) && !on_screen(a.box, screen))
      problems.push_back(name(a) + " leaves the screen");
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const Placed& b = placed[j];
      if (!shown[j] || related(a, b) || !overlaps(a.box, b.box)) continue;
      const bool texts = a.text && b.text;
      const bool text_and_button = (a.text && b.button) || (a.button && b.text);
      const bool buttons = a.button && b.button;
      // A picture or a panel drawn over part of a text, a button or a model hides that part.
      const bool picture_over =
          b.picture && (a.text || a.button || a.item->kind == UiItem::Kind::Model);
      if (texts || text_and_button || buttons || picture_over)
        problems.push_back(name(b) + " over " + name(a));
    }
  }
  return problems;
}

}  // namespace cafe_app

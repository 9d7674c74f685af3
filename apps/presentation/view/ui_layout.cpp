#include "apps/presentation/view/ui_layout.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/cues/LevelGoals.hpp"

namespace cafe_app {
namespace {

// Rectangles are laid out in each canvas's own space (y up, as the anchors are given) and
// mapped to the screen through the scales of the elements above them; an affine map per axis
// is enough because interface elements are not rotated.
struct Affine {
  glm::vec2 offset{0.0f}, scale{1.0f};
  glm::vec2 apply(glm::vec2 p) const { return offset + scale * p; }
};

struct LocalRect {
  glm::vec2 min{0.0f}, size{0.0f};
};

struct Walk {
  glm::vec2 screen;
  UiFrame* frame;
  double time = 0.0;  // the game's seconds, for turning models
};

struct NodeState {
  LocalRect rect;  // in the local space of `map`
  Affine map;
  float alpha = 1.0f;
};

Rect to_screen(const LocalRect& r, const Affine& map, glm::vec2 screen) {
  glm::vec2 a = map.apply(r.min), b = map.apply(r.min + r.size);
  glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  // Flip to y down for the screen.
  return Rect{lo.x, screen.y - hi.y, hi.x - lo.x, hi.y - lo.y};
}

// The state of `object` given its parent's, following the anchor rules: the anchors pick an
// area of the parent, sizeDelta grows it, and the pivot lands on the anchors' reference point
// plus anchoredPosition.
struct Anchoring {
  glm::vec2 anchor_min, anchor_max, pivot, anchored_position, size_delta;
};

NodeState anchored(const Anchoring& a, glm::vec2 scale, const NodeState& parent) {
  NodeState s = parent;
  const LocalRect& p = parent.rect;
  glm::vec2 amin = p.min + a.anchor_min * p.size;
  glm::vec2 amax = p.min + a.anchor_max * p.size;
  glm::vec2 size = (amax - amin) + a.size_delta;
  glm::vec2 reference = amin + a.pivot * (amax - amin);
  glm::vec2 pivot_point = reference + a.anchored_position;
  s.rect.min = pivot_point - a.pivot * size;
  s.rect.size = size;
  if (scale != glm::vec2(1.0f)) {
    // Scaling about the pivot: p' = pivot + scale * (p - pivot), composed after the parent's map.
    s.map.offset = parent.map.apply(pivot_point - scale * pivot_point);
    s.map.scale = parent.map.scale * scale;
  }
  return s;
}

NodeState child_state(const engine::SceneObject& object, const NodeState& parent,
                      glm::vec2 screen) {
  if (object.get_component<engine::Canvas>()) {
    NodeState s = parent;
    s.rect = LocalRect{{0.0f, 0.0f}, screen};
    s.map = Affine{};
    return s;
  }
  const auto* rt = object.get_component<engine::RectTransform>();
  if (!rt) return parent;
  const glm::vec3 sc = object.transform().local_scale();
  return anchored({rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta},
                  {sc.x, sc.y}, parent);
}

void lay_out_panel(const Panel& panel, const NodeState& parent, glm::vec2 screen,
                   PanelLayout& out) {
  const NodeState s =
      anchored({panel.anchor_min, panel.anchor_max, panel.pivot, panel.position, panel.size_delta},
               glm::vec2(1.0f), parent);
  const Rect rect = to_screen(s.rect, s.map, screen);
  if (!panel.name.empty()) out.rects[panel.name] = rect;
  if (panel.color) {
    UiItem quad;
    quad.rect = rect;
    quad.color = *panel.color;
    quad.round = panel.round;
    out.items.push_back(quad);
  }
  if (!panel.text.empty()) {
    UiItem text;
    text.kind = UiItem::Kind::Text;
    text.rect = rect;
    text.text = panel.text;
    text.font_size = std::max(1, panel.font_size);
    text.color = panel.text_color;
    out.items.push_back(text);
  }
  for (const Panel& child : panel.children) lay_out_panel(child, s, screen, out);
}

engine::Color tint(engine::Color c, float alpha) {
  c.a *= alpha;
  return c;
}

engine::Color multiply(engine::Color a, engine::Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// What a styled sprite adds over its background: a turning model, or a picture over a disc.
// `back` is the image's whole rectangle; `alpha` the group's fade times the image's own alpha.
void add_sprite_art(const engine::SpriteStyle& style, const UiItem& back, float alpha,
                    bool greyed_out, Walk& w) {
  const Rect& r = back.rect;
  if (!style.model.empty()) {
    UiItem model = back;
    model.kind = UiItem::Kind::Model;
    model.texture = nullptr;
    model.model = style.model;
    model.model_angle =
        static_cast<float>(std::fmod(w.time * style.turn_degrees_per_second, 360.0));
    model.blocks_pointer = false;
    w.frame->items.push_back(std::move(model));
  }
  if (!style.icon || style.icon->width <= 0 || style.icon->height <= 0) return;
  Rect place{r.x + style.picture_rect.x * r.w, r.y + style.picture_rect.y * r.h,
             style.picture_rect.z * r.w, style.picture_rect.w * r.h};
  // The picture keeps its own colour (a white icon on a dark HUD button stays white); only the
  // image's fading reaches it.
  engine::Color tint_of = style.picture_color;
  tint_of.a *= alpha;
  if (style.picture_back.a > 0.0f) {
    UiItem disc = back;
    disc.rect = place;
    disc.round = true;
    disc.corner = 0.0f;
    disc.border = {0, 0, 0, 0};
    disc.decorates = disc.object;
    disc.object = nullptr;  // a decoration: presses go to the image under it
    disc.blocks_pointer = false;
    disc.color = greyed_out ? greyed(style.picture_back) : style.picture_back;
    disc.color.a *= alpha;
    w.frame->items.push_back(std::move(disc));
    // The picture sits inside its disc.
    place =
        Rect{place.x + place.w * 0.2f, place.y + place.h * 0.2f, place.w * 0.6f, place.h * 0.6f};
  }
  // Keep the picture's own proportions inside its place.
  const float aspect =
      static_cast<float>(style.icon->width) / static_cast<float>(style.icon->height);
  if (place.w > place.h * aspect) {
    const float w2 = place.h * aspect;
    place.x += (place.w - w2) * 0.5f;
    place.w = w2;
  } else {
    const float h2 = place.w / aspect;
    place.y += (place.h - h2) * 0.5f;
    place.h = h2;
  }
  UiItem icon = back;
  icon.rect = place;
  icon.texture = style.icon;
  icon.corner = 0.0f;
  icon.border = {0, 0, 0, 0};
  icon.color = greyed_out ? greyed(tint_of) : tint_of;
  icon.uv0 = glm::vec2(0.0f);
  icon.uv1 = glm::vec2(1.0f);
  w.frame->items.push_back(std::move(icon));
}

void add_image(const engine::Image& image, const Rect& rect, float alpha, Walk& w) {
  UiItem item;
  item.kind = UiItem::Kind::Quad;
  item.rect = rect;
  item.object = &image.object();
  item.blocks_pointer = true;
  engine::Color c = image.color;
  if (const auto& sprite = image.sprite) {
    if (sprite->texture && sprite->texture->width > 0 && sprite->texture->height > 0) {
      item.texture = sprite->texture;
      const float tw = static_cast<float>(sprite->texture->width);
      const float th = static_cast<float>(sprite->texture->height);
      glm::vec2 size = sprite->rect_size;
      if (size.x <= 0.0f || size.y <= 0.0f) size = {tw, th};
      // Sprite rectangles count from the picture's bottom row; pixels are stored top row first.
      item.uv0 = {sprite->rect_origin.x / tw, 1.0f - (sprite->rect_origin.y + size.y) / th};
      item.uv1 = {(sprite->rect_origin.x + size.x) / tw, 1.0f - sprite->rect_origin.y / th};
    } else {
      c = multiply(c, sprite->color);
    }
  }
  const auto* button = image.object().get_component<engine::Button>();
  const bool greyed_out = button && !button->interactable;
  if (greyed_out) c = greyed(c);
  item.color = tint(c, alpha);
  const engine::SpriteStyle* style = image.sprite && !item.texture ? &image.sprite->style : nullptr;
  if (style) {
    item.corner = style->corner * std::min(rect.w, rect.h);
    item.border = tint(style->border, alpha * image.color.a);
  }
  const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
  if (fill < 1.0f) {
    // Filled images (the health bar) fill from the left.
    item.rect.w *= fill;
    item.uv1.x = item.uv0.x + (item.uv1.x - item.uv0.x) * fill;
  }
  if (item.rect.w <= 0.0f) return;
  const UiItem back = item;
  if (item.color.a > 0.0f) w.frame->items.push_back(std::move(item));
  if (style && alpha > 0.0f) {
    UiItem whole = back;
    whole.rect = rect;  // art is placed on the whole image, not on its filled part
    add_sprite_art(*style, whole, alpha * image.color.a, greyed_out, w);
  }
}

void add_text(const engine::Text& text, const Rect& rect, float alpha, Walk& w) {
  if (text.text.empty()) return;
  UiItem item;
  item.kind = UiItem::Kind::Text;
  item.rect = rect;
  item.text = text.text;
  item.font_size = std::max(1, text.fontSize);
  item.font = text.font;
  item.color = tint(text.color, alpha);
  item.object = &text.object();
  if (item.color.a <= 0.0f) return;
  w.frame->items.push_back(std::move(item));
}

// A slider whose scene gives it no pictures of its own gets a track, a fill and a handle, so
// it is visible and can be dragged.
void add_slider(engine::Slider& slider, const Rect& rect, float alpha, Walk& w) {
  w.frame->sliders.push_back({rect, engine::Handle<engine::Slider>(&slider)});
  bool has_pictures = false;
  for (auto* child : slider.object().children())
    if (child->get_component_in_children<engine::Image>()) has_pictures = true;
  if (has_pictures) return;
  const float range = slider.maxValue - slider.minValue;
  const float t =
      range != 0.0f ? std::clamp((slider.value() - slider.minValue) / range, 0.0f, 1.0f) : 0.0f;
  UiItem track;
  track.rect = Rect{rect.x, rect.y + rect.h * 0.35f, rect.w, rect.h * 0.3f};
  track.color = tint({0.2f, 0.2f, 0.22f, 0.9f}, alpha);
  track.object = &slider.object();
  track.blocks_pointer = true;
  UiItem fill = track;
  fill.rect.w = rect.w * t;
  fill.color = tint({0.35f, 0.75f, 1.0f, 1.0f}, alpha);
  UiItem handle = track;
  const float hs = rect.h;
  handle.rect = Rect{rect.x + rect.w * t - hs * 0.5f, rect.y, hs, rect.h};
  handle.color = tint({0.95f, 0.95f, 0.95f, 1.0f}, alpha);
  w.frame->items.push_back(track);
  if (fill.rect.w > 0.0f) w.frame->items.push_back(fill);
  w.frame->items.push_back(handle);
}

void walk_node(engine::SceneObject& object, const NodeState& parent, Walk& w) {
  if (!object.active_self()) return;
  if (auto* canvas = object.get_component<engine::Canvas>(); canvas && !canvas->enabled()) return;
  NodeState s = child_state(object, parent, w.screen);
  if (auto* group = object.get_component<engine::CanvasGroup>(); group && group->enabled())
    s.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
  if (s.alpha <= 0.0f) return;  // an invisible group neither draws nor takes presses
  const Rect rect = to_screen(s.rect, s.map, w.screen);

  if (auto* image = object.get_component<engine::Image>(); image && image->enabled())
    add_image(*image, rect, s.alpha, w);
  auto* button = object.get_component<engine::Button>();
  auto* axis_button = object.get_component<input::TouchAxisButton>();
  auto* stick = object.get_component<input::TouchStick>();
  if ((button && button->enabled()) || (axis_button && axis_button->enabled()) ||
      (stick && stick->enabled())) {
    // A button or an on-screen control without a picture still takes presses over its whole
    // rectangle.
    UiItem hit;
    hit.kind = UiItem::Kind::Quad;
    hit.rect = rect;
    hit.color = {0, 0, 0, 0};
    hit.object = &object;
    hit.blocks_pointer = true;
    w.frame->items.push_back(hit);
  }
  if (auto* slider = object.get_component<engine::Slider>(); slider && slider->enabled())
    add_slider(*slider, rect, s.alpha, w);
  if (auto* text = object.get_component<engine::Text>(); text && text->enabled())
    add_text(*text, rect, s.alpha, w);
  for (auto* child : object.children()) walk_node(*child, s, w);
  if (const auto* overlay = object.get_component<HudOverlay>())
    w.frame->overlays.push_back({overlay, rect, w.frame->items.size()});
}

// Where a canvas's items and overlays begin in the frame.
struct CanvasStart {
  std::size_t item = 0, overlay = 0;
};

// A panel's dimmed backdrop: a picture over the whole screen, dark enough to read as covering
// what lies under it, that takes the presses there and holds the panel's content (a bare
// full-screen picture, the level's fade-in, is a transition the player plays through).
bool is_dimming(const UiItem& item, glm::vec2 screen) {
  constexpr float kDims = 0.3f;
  if (item.kind != UiItem::Kind::Quad || !item.object || !item.blocks_pointer ||
      item.color.a < kDims || item.rect.x > 0.0f || item.rect.y > 0.0f ||
      item.rect.x + item.rect.w < screen.x || item.rect.y + item.rect.h < screen.y)
    return false;
  const auto& held = item.object->children();
  return std::any_of(held.begin(), held.end(), [](const auto* c) { return c->active_self(); });
}

// One modal at a time: an open panel's dimming covers every canvas, not only its own. What
// canvases sorted above the lowest dimming draw before their own dimming, if any (the on-screen
// controls, a level's own HUD), moves to just under it, above everything it was drawn over
// before, so the panel hides it and takes the presses on it; the panels themselves, and what
// they hold, keep their order on top.
void lower_canvases_under_dimming(UiFrame& frame, const std::vector<CanvasStart>& starts) {
  const std::size_t n = frame.items.size();
  struct Segment {
    std::size_t begin = 0, end = 0, placed = 0;  // old range, new start
  };
  // Per canvas: its items [begin, dimming) under its first dimming, [dimming, end) from it on.
  struct Parts {
    Segment under, over;
  };
  std::vector<Parts> parts(starts.size());
  std::size_t lowest = starts.size();  // the first canvas with a dimming
  for (std::size_t c = 0; c < starts.size(); ++c) {
    const std::size_t begin = starts[c].item;
    const std::size_t end = c + 1 < starts.size() ? starts[c + 1].item : n;
    std::size_t dimming = begin;
    while (dimming < end && !is_dimming(frame.items[dimming], frame.screen)) ++dimming;
    parts[c] = {{begin, dimming}, {dimming, end}};
    if (dimming < end && lowest == starts.size()) lowest = c;
  }
  if (lowest + 1 >= starts.size()) return;  // no dimming, or none with a canvas above it
  // The new order: everything under the lowest dimming, then what the canvases above draw under
  // theirs, then the lowest dimming's panel and the rest of its canvas, then the upper panels.
  std::vector<Segment*> order;
  Segment below{0, parts[lowest].under.end};
  order.push_back(&below);
  for (std::size_t c = lowest + 1; c < parts.size(); ++c) order.push_back(&parts[c].under);
  order.push_back(&parts[lowest].over);
  for (std::size_t c = lowest + 1; c < parts.size(); ++c) order.push_back(&parts[c].over);
  std::vector<UiItem> items;
  items.reserve(n);
  for (Segment* s : order) {
    s->placed = items.size();
    for (std::size_t i = s->begin; i < s->end; ++i) items.push_back(std::move(frame.items[i]));
  }
  frame.items = std::move(items);
  // An overlay is drawn before the item at its index: it keeps its place in its own part (one
  // at a part's end stays with the part it closes).
  std::size_t canvas = 0;
  for (std::size_t o = 0; o < frame.overlays.size(); ++o) {
    while (canvas + 1 < starts.size() && starts[canvas + 1].overlay <= o) ++canvas;
    std::size_t& index = frame.overlays[o].index;
    const Segment& under = canvas <= lowest ? below : parts[canvas].under;
    const Segment& over = parts[std::max(canvas, lowest)].over;
    const Segment& part = index <= under.end ? under : over;
    index = part.placed + (index - part.begin);
  }
}

void collect_canvases(engine::SceneObject& object, std::vector<engine::SceneObject*>& out) {
  if (!object.active_in_hierarchy()) return;
  if (object.get_component<engine::Canvas>()) {
    out.push_back(&object);
    return;  // nested canvases are drawn with their parent
  }
  for (auto* child : object.children()) collect_canvases(*child, out);
}

}  // namespace

engine::Color greyed(engine::Color c) {
  const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return {grey * 0.6f + 0.15f, grey * 0.6f + 0.15f, grey * 0.6f + 0.15f, c.a};
}

PanelLayout lay_out(const Panel& root, glm::vec2 screen) {
  PanelLayout out;
  NodeState whole;
  whole.rect = LocalRect{{0.0f, 0.0f}, screen};
  lay_out_panel(root, whole, screen, out);
  return out;
}

UiFrame build_ui(const engine::Engine& engine, glm::vec2 screen) {
  UiFrame frame;
  frame.screen = screen;
  std::vector<engine::SceneObject*> canvases;
  for (auto* root : engine.roots()) collect_canvases(*root, canvases);
  std::stable_sort(canvases.begin(), canvases.end(), [](auto* a, auto* b) {
    return a->template get_component<engine::Canvas>()->sortingOrder <
           b->template get_component<engine::Canvas>()->sortingOrder;
  });
  Walk w{screen, &frame, engine.time()};
  std::vector<CanvasStart> starts;
  for (auto* canvas : canvases) {
    starts.push_back({frame.items.size(), frame.overlays.size()});
    // A canvas's parents' groups still fade it.
    NodeState root;
    root.rect = LocalRect{{0.0f, 0.0f}, screen};
    for (auto* p = canvas->parent(); p; p = p->parent())
      if (auto* group = p->get_component<engine::CanvasGroup>(); group && group->enabled())
        root.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    walk_node(*canvas, root, w);
  }
  lower_canvases_under_dimming(frame, starts);
  return frame;
}

float ui_scale(glm::ivec2 pixels) {
  const glm::vec2 p(pixels);
  return std::min(p.y / kReferenceHeight, p.x / kReferenceWidth);
}

glm::vec2 screen_units(glm::ivec2 pixels) {
  return glm::vec2(pixels) / ui_scale(pixels);
}

std::optional<Rect> drawn_bounds(const UiFrame& frame,
                                 const std::function<bool(const engine::SceneObject&)>& drawn_for) {
  std::optional<Rect> box;
  for (const UiItem& item : frame.items) {
    if (!item.object || item.rect.w <= 0 || item.rect.h <= 0) continue;
    if (!drawn_for(*item.object)) continue;
    if (!box) {
      box = item.rect;
      continue;
    }
    const float x0 = std::min(box->x, item.rect.x), y0 = std::min(box->y, item.rect.y);
    const float x1 = std::max(box->x + box->w, item.rect.x + item.rect.w);
    const float y1 = std::max(box->y + box->h, item.rect.y + item.rect.h);
    box = Rect{x0, y0, x1 - x0, y1 - y0};
  }
  return box;
}

std::optional<Rect> screen_rect(const engine::SceneObject& object, glm::vec2 screen) {
  std::vector<const engine::SceneObject*> chain;
  bool under_canvas = false;
  for (const engine::SceneObject* o = &object; o; o = o->parent()) {
    chain.push_back(o);
    if (o->get_component<engine::Canvas>()) {
      under_canvas = true;
      break;
    }
  }
  if (!under_canvas) return std::nullopt;
  NodeState s;
  s.rect = LocalRect{{0.0f, 0.0f}, screen};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = child_state(**it, s, screen);
  return to_screen(s.rect, s.map, screen);
}

PointerHit pointer_hit(const UiFrame& frame, glm::vec2 point) {
  PointerHit hit;
  for (auto it = frame.items.rbegin(); it != frame.items.rend(); ++it) {
    if (!it->blocks_pointer || !it->object || !it->rect.contains(point)) continue;
    hit.element = it->object;
    for (engine::SceneObject* o = it->object; o; o = o->parent()) {
      if (!hit.on_control()) {
        auto* axis_button = o->get_component<input::TouchAxisButton>();
        auto* stick = o->get_component<input::TouchStick>();
        if (axis_button && axis_button->enabled())
          hit.axis_button = axis_button;
        else if (stick && stick->enabled())
          hit.stick = stick;
        if (hit.on_control()) hit.control_rect = screen_rect(*o, frame.screen).value_or(it->rect);
      }
      if (auto* b = o->get_component<engine::Button>(); b && b->enabled()) {
        hit.button = b;
        break;
      }
      if (auto* s = o->get_component<engine::Slider>(); s && s->enabled()) {
        hit.slider = s;
        for (auto& area : frame.sliders)
          if (area.slider.get() == s) hit.slider_rect = area.rect;
        break;
      }
      if (o->get_component<engine::Canvas>()) break;
    }
    break;
  }
  return hit;
}

bool press_at(const UiFrame& frame, glm::vec2 point) {
  PointerHit hit = pointer_hit(frame, point);
  if (!hit.hit()) return false;
  if (hit.button && hit.button->interactable) {
    hit.button->Click();
  } else if (hit.slider && hit.slider_rect.w > 0.0f) {
    const float t = std::clamp((point.x - hit.slider_rect.x) / hit.slider_rect.w, 0.0f, 1.0f);
    hit.slider->set_value(hit.slider->minValue + t * (hit.slider->maxValue - hit.slider->minValue));
  }
  return true;
}

}  // namespace cafe_app

#include "apps/presentation/view/hud_cues.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "apps/presentation/view/overlay_items.hpp"
#include "game/cues/LevelGoals.hpp"
#include "game/level_objects/SmallBehaviours.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/input/touch_input.hpp"

namespace cafe_app {
namespace {

constexpr float kMarkerRadius = 10.0f;
constexpr float kEdgeMargin = 34.0f;
constexpr engine::Color kOutline{0.0f, 0.0f, 0.0f, 0.65f};

UiItem disc(glm::vec2 centre, float radius, engine::Color color) {
  UiItem i;
  i.rect = Rect{centre.x - radius, centre.y - radius, radius * 2, radius * 2};
  i.color = color;
  i.round = true;
  return i;
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Cuts `r` to `area`; false when nothing is left.
bool clip_to(Rect& r, const Rect& area) {
  const float x0 = std::max(r.x, area.x), y0 = std::max(r.y, area.y);
  const float x1 = std::min(r.x + r.w, area.x + area.w), y1 = std::min(r.y + r.h, area.y + area.h);
  if (x1 <= x0 || y1 <= y0) return false;
  r = Rect{x0, y0, x1 - x0, y1 - y0};
  return true;
}

std::string distance_text(float metres) {
  return std::to_string(static_cast<int>(std::lround(metres))) + " m";
}

// The marker floats over the view, not over the HUD's words: where it would sit on a text of the
// interface (the timer, a hint list), it moves down below that text, as far as the screen allows.
std::vector<UiItem> keep_clear_of_texts(std::vector<UiItem> marker, const UiFrame& ui) {
  if (marker.empty()) return marker;
  auto extent = [&] {
    Rect e = marker.front().rect;
    for (const UiItem& i : marker) {
      const float x1 = std::max(e.x + e.w, i.rect.x + i.rect.w);
      const float y1 = std::max(e.y + e.h, i.rect.y + i.rect.h);
      e.x = std::min(e.x, i.rect.x);
      e.y = std::min(e.y, i.rect.y);
      e.w = x1 - e.x;
      e.h = y1 - e.y;
    }
    return e;
  };
  for (int tries = 0; tries < 4; ++tries) {
    const Rect e = extent();
    float push = 0.0f;
    for (const UiItem& t : ui.items)
      if (t.kind == UiItem::Kind::Text && t.object && !t.text.empty() && t.color.a > 0.05f &&
          overlaps(e, t.rect))
        push = std::max(push, t.rect.y + t.rect.h + 2.0f - e.y);
    if (push <= 0.0f || e.y + e.h + push > ui.screen.y) break;
    for (UiItem& i : marker) i.rect.y += push;
  }
  return marker;
}

}  // namespace

Rect crosshair_clear_zone(glm::vec2 screen) {
  return Rect{screen.x * 0.5f - 18.0f, screen.y * 0.5f - 18.0f, 36.0f, 36.0f};
}

std::vector<UiItem> goal_marker_items(const SceneView& view, glm::vec2 screen, glm::vec3 goal,
                                      glm::vec3 viewer, engine::Color color) {
  std::vector<UiItem> out;
  const glm::vec4 clip = view.projection * view.view * glm::vec4(goal, 1.0f);
  const glm::vec2 middle = screen * 0.5f;
  const float metres = glm::distance(goal, viewer);
  const engine::Color text_color{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec2 at{0.0f};
  bool in_view = false;
  if (clip.w > 0.05f) {
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    at = {(ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y};
    in_view = at.x >= kEdgeMargin && at.x <= screen.x - kEdgeMargin && at.y >= kEdgeMargin &&
              at.y <= screen.y - kEdgeMargin;
  }
  if (in_view) {
    // The marker floats just above the goal, so a player aiming at the goal still sees the
    // crosshair under it.
    glm::vec2 centre = at - glm::vec2(0.0f, kMarkerRadius + 6.0f);
    const Rect zone = crosshair_clear_zone(screen);
    // The whole marker: the distance over the disc, the pointer under it.
    auto extent = [](glm::vec2 c) {
      return Rect{c.x - 40.0f, c.y - kMarkerRadius - 22.0f, 80.0f, kMarkerRadius * 2 + 38.0f};
    };
    if (overlaps(extent(centre), zone)) centre.y = zone.y - 2.0f - (kMarkerRadius + 16.0f);
    out.push_back(disc(centre, kMarkerRadius + 3.0f, kOutline));
    out.push_back(disc(centre, kMarkerRadius, color));
    out.push_back(text_item(Rect{centre.x - 12.0f, centre.y + kMarkerRadius - 2.0f, 24.0f, 16.0f},
                            "\u25BC", 13, color));
    out.push_back(text_item(Rect{centre.x - 40.0f, centre.y - kMarkerRadius - 22.0f, 80.0f, 18.0f},
                            distance_text(metres), 15, text_color));
    return out;
  }
  // Out of view: at the screen's edge, in the goal's direction (for a goal behind the player, the
  // side it is nearer to), with an arrow pointing out.
  glm::vec2 dir = clip.w > 0.05f ? at - middle : glm::vec2(clip.x, 0.0f);
  if (glm::length(dir) < 1e-3f) dir = {1.0f, 0.0f};
  const glm::vec2 half = middle - glm::vec2(kEdgeMargin);
  const float t = std::min(std::abs(dir.x) > 1e-6f ? half.x / std::abs(dir.x) : 1e9f,
                           std::abs(dir.y) > 1e-6f ? half.y / std::abs(dir.y) : 1e9f);
  const glm::vec2 centre = middle + dir * t;
  const bool sideways = std::abs(dir.x) * half.y >= std::abs(dir.y) * half.x;
  const char* arrow =
      sideways ? (dir.x > 0 ? "\u25B6" : "\u25C0") : (dir.y > 0 ? "\u25BC" : "\u25B2");
  glm::vec2 arrow_at = centre;
  if (sideways)
    arrow_at.x += dir.x > 0 ? kMarkerRadius + 10.0f : -(kMarkerRadius + 10.0f);
  else
    arrow_at.y += dir.y > 0 ? kMarkerRadius + 10.0f : -(kMarkerRadius + 10.0f);
  out.push_back(disc(centre, kMarkerRadius + 3.0f, kOutline));
  out.push_back(disc(centre, kMarkerRadius, color));
  out.push_back(
      text_item(Rect{arrow_at.x - 12.0f, arrow_at.y - 10.0f, 24.0f, 20.0f}, arrow, 18, color));
  const float text_y =
      centre.y > middle.y ? centre.y - kMarkerRadius - 22.0f : centre.y + kMarkerRadius + 4.0f;
  out.push_back(text_item(Rect{centre.x - 40.0f, text_y, 80.0f, 18.0f}, distance_text(metres), 15,
                          text_color));
  return out;
}

std::vector<UiItem> minimap_items(const SceneView& view, Rect area, float metres,
                                  const CueViewer& viewer, std::optional<glm::vec3> goal,
                                  engine::Color goal_color) {
  std::vector<UiItem> out;
  if (area.w <= 0.0f || area.h <= 0.0f || metres <= 0.0f) return out;
  const float k = area.w / metres;  // units per metre
  const glm::vec2 middle = area.center();
  auto to_map = [&](glm::vec3 p) {
    return glm::vec2(middle.x + (p.x - viewer.feet.x) * k, middle.y - (p.z - viewer.feet.z) * k);
  };
  const float eye_height = viewer.feet.y + 1.7f;
  struct Footprint {
    Rect rect;
    float top;
    engine::Color color;
  };
  std::vector<Footprint> prints;
  for (const MeshDraw& d : view.draws) {
    if (viewer.rig && in_subtree(d.object, viewer.rig)) continue;
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (int c = 0; c < 8; ++c) {
      const glm::vec3 corner{c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f};
      const glm::vec3 w = glm::vec3(d.model * glm::vec4(corner, 1.0f));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
    // Ceilings and lamps above the player's head would hide the room.
    if (lo.y > eye_height) continue;
    const glm::vec2 a = to_map({lo.x, 0.0f, hi.z}), b = to_map({hi.x, 0.0f, lo.z});
    Rect r{a.x, a.y, std::max(b.x - a.x, 1.5f), std::max(b.y - a.y, 1.5f)};
    if (!clip_to(r, area)) continue;
    engine::Color c = d.color;
    // Floors dim, walls and things standing on them stay bright.
    const float shade = hi.y - viewer.feet.y < 0.2f ? 0.45f : 0.95f;
    prints.push_back({r, hi.y, {c.r * shade, c.g * shade, c.b * shade, 0.95f}});
  }
  std::stable_sort(prints.begin(), prints.end(),
                   [](const Footprint& a, const Footprint& b) { return a.top < b.top; });
  for (const Footprint& f : prints) {
    UiItem i;
    i.rect = f.rect;
    i.color = f.color;
    out.push_back(i);
  }
  if (goal) {
    const Rect inner{area.x + 7.0f, area.y + 7.0f, area.w - 14.0f, area.h - 14.0f};
    glm::vec2 g = to_map(*goal);
    g = glm::clamp(g, glm::vec2(inner.x, inner.y), glm::vec2(inner.x + inner.w, inner.y + inner.h));
    out.push_back(disc(g, 7.0f, kOutline));
    out.push_back(disc(g, 5.5f, goal_color));
  }
  // The player, with a dot ahead of it where it looks.
  glm::vec2 ahead{viewer.forward.x, -viewer.forward.z};
  if (glm::length(ahead) > 1e-4f) ahead = glm::normalize(ahead);
  out.push_back(disc(middle, 6.0f, kOutline));
  out.push_back(disc(middle, 4.5f, {1.0f, 1.0f, 1.0f, 1.0f}));
  out.push_back(disc(middle + ahead * 9.0f, 2.5f, {1.0f, 1.0f, 1.0f, 1.0f}));
  return out;
}

std::vector<UiItem> progress_ring_items(glm::vec2 centre, float done) {
  constexpr int kDots = 16;
  constexpr float kRingRadius = 30.0f, kDot = 4.0f;
  const engine::Color lit{0.45f, 0.95f, 0.45f, 1.0f}, unlit{1.0f, 1.0f, 1.0f, 0.35f};
  std::vector<UiItem> out;
  const int lit_dots = static_cast<int>(std::round(std::clamp(done, 0.0f, 1.0f) * kDots));
  for (int i = 0; i < kDots; ++i) {
    // Clockwise from the top, as a clock's hand goes.
    const float a = 6.2831853f * static_cast<float>(i) / kDots;
    const glm::vec2 at = centre + kRingRadius * glm::vec2(std::sin(a), -std::cos(a));
    out.push_back(disc(at, kDot + 1.0f, kOutline));
    out.push_back(disc(at, kDot, i < lit_dots ? lit : unlit));
  }
  return out;
}

namespace {

// While the player holds Fire on garbage or a fire that is being worn down: the ring over it.
void add_progress_ring(UiFrame& ui, const SceneView& view,
                       const fpskit::FirstPersonPlayer& player) {
  if (input::TouchInput::get_axis("Fire") != 1.0f) return;
  engine::SceneObject* target = player.reach_target();
  const auto* power = target ? target->get_component<Garage_Power>() : nullptr;
  if (!power || power->Power >= Garage_Power::kFullPower || power->Power <= 0) return;
  const engine::Collider* collider = player.reach_collider();
  const glm::vec3 middle =
      collider ? (collider->world_bounds().min + collider->world_bounds().max) * 0.5f
               : target->transform().position();
  const glm::vec4 clip = view.projection * view.view * glm::vec4(middle, 1.0f);
  if (clip.w <= 0.05f) return;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  const glm::vec2 at{(ndc.x * 0.5f + 0.5f) * ui.screen.x, (0.5f - ndc.y * 0.5f) * ui.screen.y};
  const float done = 1.0f - static_cast<float>(power->Power) / Garage_Power::kFullPower;
  auto ring = progress_ring_items(at, done);
  ui.items.insert(ui.items.end(), ring.begin(), ring.end());
}

}  // namespace

void add_hud_cues(UiFrame& ui, const SceneView& view) {
  auto* player = fpskit::FirstPersonPlayer::find();
  if (!player || !player->object().active_in_hierarchy() || !view.player_view) return;
  add_progress_ring(ui, view, *player);
  if (ui.overlays.empty()) return;
  CueViewer viewer;
  viewer.rig = &player->object();
  viewer.feet = player->object().transform().position();
  viewer.forward = player->view_forward();
  const auto goal = LevelGoals::current(viewer.feet);
  std::vector<UiFrame::OverlaySlot> slots = ui.overlays;
  // From the last slot back, so the earlier slots' places stay where they were.
  std::stable_sort(slots.begin(), slots.end(),
                   [](const auto& a, const auto& b) { return a.index > b.index; });
  for (const auto& slot : slots) {
    std::vector<UiItem> items;
    if (slot.overlay->kind == HudOverlay::Kind::Minimap)
      items = minimap_items(view, slot.rect, slot.overlay->metres, viewer,
                            goal ? std::optional<glm::vec3>(goal->position) : std::nullopt,
                            slot.overlay->color);
    else if (goal)
      items = keep_clear_of_texts(goal_marker_items(view, ui.screen, goal->position,
                                                    player->eye_position(), slot.overlay->color),
                                  ui);
    const std::size_t at = std::min(slot.index, ui.items.size());
    ui.items.insert(ui.items.begin() + static_cast<std::ptrdiff_t>(at), items.begin(), items.end());
  }
}

}  // namespace cafe_app

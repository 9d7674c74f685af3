#include "apps/cafe/tools/inspector.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "apps/automation/content/scene_edit.hpp"
#include "apps/automation/protocol/request_line.hpp"
#include "apps/cafe/window/frontend.hpp"
#include "apps/presentation/view/overlay_items.hpp"
#include "apps/presentation/view/scene_view.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/engine/models/model_library.hpp"
#include "platform/fpskit/first_person_player.hpp"

namespace cafe_app {

using nlohmann::json;

namespace {

constexpr float kPanelWidth = 400.0f;
constexpr float kRowHeight = 17.0f;
constexpr int kFontSize = 13;
constexpr float kStatusHeight = 40.0f;
constexpr float kScrollBarWidth = 5.0f;
constexpr std::size_t kWheelRows = 3;  // rows one notch of the wheel moves
// A wide character of the panel's font, in interface units: a row holds its width divided by
// this many characters, so a long value ends in "..." instead of wrapping over the next row.
constexpr float kCharWidth = kFontSize * 0.62f;

std::size_t chars_in(float width) {
  return static_cast<std::size_t>(std::max(8.0f, width / kCharWidth));
}

// A value as a scene file writes it, numbers short enough to read (six significant digits).
std::string readable(const json& v) {
  if (v.is_number_float()) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v.get<double>());
    return text;
  }
  if (v.is_array() || v.is_object()) {
    std::string out = v.is_array() ? "[" : "{";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      out += first ? "" : ", ";
      first = false;
      if (v.is_object()) out += runner::reply_line(json(it.key())) + ": ";
      out += readable(*it);
    }
    return out + (v.is_array() ? "]" : "}");
  }
  return runner::reply_line(v);  // odd bytes in a field's text are replaced, never thrown on
}

// Cuts at a character boundary, never inside a UTF-8 sequence.
std::string fitted(const std::string& text, std::size_t chars) {
  if (text.size() <= chars) return text;
  std::size_t cut = chars - 3;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}

// Where a ray (origin + t * direction) enters the box [lo, hi], if ahead of the origin.
std::optional<float> ray_box(glm::vec3 origin, glm::vec3 direction, glm::vec3 lo, glm::vec3 hi) {
  float near = 0.0f, far = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(direction[axis]) < 1e-9f) {
      if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return std::nullopt;
      continue;
    }
    float t0 = (lo[axis] - origin[axis]) / direction[axis],
          t1 = (hi[axis] - origin[axis]) / direction[axis];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (near > far) return std::nullopt;
  }
  return near;
}

// The nearest object the ray from the camera through `point` meets: drawn meshes by their
// boxes, colliders by their shapes. The player's own rig is looked through.
engine::SceneObject* object_in_view(Frontend& f, glm::vec2 point) {
  const glm::ivec2 px = f.pixels();
  const SceneView view =
      build_scene_view(f.engine(), static_cast<float>(px.x) / static_cast<float>(px.y));
  const glm::vec2 s = f.screen();
  const glm::vec2 ndc{2.0f * point.x / s.x - 1.0f, 1.0f - 2.0f * point.y / s.y};
  const glm::mat4 to_world = glm::inverse(view.projection * view.view);
  glm::vec4 a = to_world * glm::vec4(ndc, -1.0f, 1.0f), b = to_world * glm::vec4(ndc, 1.0f, 1.0f);
  const glm::vec3 origin = glm::vec3(a) / a.w;
  const glm::vec3 direction = glm::normalize(glm::vec3(b) / b.w - origin);
  const auto* player = fpskit::FirstPersonPlayer::find();
  const engine::SceneObject* rig = player ? &player->object() : nullptr;

  engine::SceneObject* best = nullptr;
  float nearest = std::numeric_limits<float>::infinity();
  auto consider = [&](const engine::SceneObject* o, std::optional<float> t) {
    if (t && *t > 0.0f && *t < nearest && !in_subtree(o, rig)) {
      nearest = *t;
      best = const_cast<engine::SceneObject*>(o);
    }
  };
  for (const MeshDraw& d : view.draws) {
    glm::vec3 half(0.5f);
    if (!d.model_id.empty())
      if (const engine::ModelEntry* m = engine::model_library().find(d.model_id))
        half = m->size * 0.5f;
    // In the mesh's own frame the ray's parameter is the world's (the map is affine).
    const glm::mat4 to_mesh = glm::inverse(d.model);
    const glm::vec3 o = glm::vec3(to_mesh * glm::vec4(origin, 1.0f));
    const glm::vec3 dir = glm::vec3(to_mesh * glm::vec4(direction, 0.0f));
    consider(d.object, ray_box(o, dir, -half, half));
  }
  f.engine().for_each_object([&](engine::SceneObject& o) {
    if (!o.active_in_hierarchy()) return;
    for (auto& c : o.components())
      if (auto* collider = dynamic_cast<engine::Collider*>(c.get());
          collider && collider->enabled())
        consider(&o, collider->raycast(origin, direction));
  });
  return best;
}

engine::SceneObject* object_at_path(engine::Engine& e, const std::string& path) {
  engine::SceneObject* found = nullptr;
  e.for_each_object([&](engine::SceneObject& o) {
    if (!found && o.path() == path) found = &o;
  });
  return found;
}

}  // namespace

void Inspector::toggle() {
  open_ = !open_;
  edit_.reset();
}

void Inspector::set_status(std::string text, bool problem) {
  status_ = std::move(text);
  status_problem_ = problem;
  if (problem)
    engine::Log::warning("inspector: " + status_);
  else
    engine::Log::info("inspector: " + status_);
}

void Inspector::select(engine::SceneObject* object) {
  selected_ = engine::ObjectRef(object);
  selected_path_ = object ? object->path() : std::string();
  edit_.reset();
  scroll_ = 0;
}

engine::SceneObject* Inspector::selected(Frontend& f) {
  if (engine::SceneObject* o = selected_.get()) return o;
  // A reload (live editing) made the scene anew: the same place holds the object now.
  if (selected_path_.empty() || f.session().finished()) return nullptr;
  if (engine::SceneObject* again = object_at_path(f.engine(), selected_path_)) {
    selected_ = engine::ObjectRef(again);
    return again;
  }
  return nullptr;
}

bool Inspector::pick(Frontend& f, glm::vec2 point) {
  if (f.session().finished()) return false;
  // The topmost element drawn there (a text too, which takes no presses), else the view's.
  const UiFrame ui = f.current_ui();
  engine::SceneObject* target = nullptr;
  for (auto it = ui.items.rbegin(); it != ui.items.rend() && !target; ++it)
    if (it->object && it->color.a > 0.02f && it->rect.contains(point)) target = it->object;
  if (!target) target = object_in_view(f, point);
  if (!target) return false;
  select(target);
  return true;
}

bool Inspector::edit(Frontend& f, const std::string& component, const std::string& field,
                     std::size_t component_index) {
  engine::SceneObject* o = selected(f);
  if (!o) return false;
  std::size_t seen = 0;
  for (auto& c : o->components()) {
    const engine::TypeInfo* type = c->type();
    if (!type || type->name != component || seen++ != component_index) continue;
    const engine::FieldInfo* info = type->find_field(field);
    if (!info) return false;
    Edit e{o->path(), component, component_index, field,
           readable(engine::encode_value(info->type, info->of(type->self(*c))))};
    // The text the file gives says references by id and keeps every digit.
    const runner::FieldLookup source =
        runner::find_field_source(f.session().scenes().file_of(f.engine().active_scene_name()),
                                  {e.object_path, component, component_index, field});
    if (source.source && source.source->written)
      e.text = runner::reply_line(*source.source->written);
    edit_ = std::move(e);
    SDL_StartTextInput();
    return true;
  }
  return false;
}

void Inspector::commit(Frontend& f) {
  if (!edit_ || f.session().finished()) return;
  const Edit e = std::move(*edit_);
  edit_.reset();
  // What the field's line says: JSON as in a scene file, or else plain text (a name, an id).
  json value = json::parse(e.text, nullptr, false);
  if (value.is_discarded()) value = e.text;
  const auto file = f.session().scenes().file_of(f.engine().active_scene_name());
  const runner::WriteResult r =
      runner::write_field(file, {e.object_path, e.component, e.component_index, e.field}, value);
  if (r.ok()) {
    undo_.push_back({r.file, r.before});
    set_status(
        "wrote " + r.description + " = " + readable(value) + " to " + r.file.filename().string(),
        false);
  } else {
    for (std::size_t i = 1; i < r.problems.size(); ++i)
      engine::Log::warning("inspector: " + r.problems[i]);
    set_status("not written: " + r.problems.front(), true);
  }
}

bool Inspector::nudge(Frontend& f, const std::string& key, glm::vec3 delta) {
  engine::SceneObject* o = selected(f);
  if (!o || f.session().finished()) return false;
  const auto file = f.session().scenes().file_of(f.engine().active_scene_name());
  // From what the file writes now: a step saved a moment ago may not have reloaded yet.
  const engine::Transform& t = o->transform();
  glm::vec3 now = key == "position" ? t.local_position()
                  : key == "euler"  ? t.local_euler_angles()
                                    : t.local_scale();
  if (const auto written = runner::written_place(file, o->path(), key);
      written && written->is_array() && written->size() == 3)
    for (int i = 0; i < 3; ++i)
      if ((*written)[static_cast<std::size_t>(i)].is_number())
        now[i] = (*written)[static_cast<std::size_t>(i)].get<float>();
  const glm::vec3 to = now + delta;
  // Millimetres and hundredths of a degree: what a designer places by hand, without the noise
  // of the sums.
  auto tidy = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
  const json value = {tidy(to.x), tidy(to.y), tidy(to.z)};
  const runner::WriteResult r = runner::write_place(file, o->path(), key, value);
  if (!r.ok()) {
    set_status("not written: " + r.problems.front(), true);
    return false;
  }
  undo_.push_back({r.file, r.before});
  set_status("wrote " + r.description + " = " + readable(value) + " to " +
                 r.file.filename().string() + " (Ctrl+Z undoes)",
             false);
  return true;
}

bool Inspector::undo(Frontend& f) {
  if (undo_.empty() || f.session().finished()) return false;
  const Undo last = undo_.back();
  const auto file = f.session().scenes().file_of(f.engine().active_scene_name());
  const runner::WriteResult r = runner::restore_file(file, last.file, last.text);
  if (!r.ok()) {
    set_status("not undone: " + r.problems.front(), true);
    return false;
  }
  undo_.pop_back();
  set_status("undid the last edit of " + last.file.filename().string() + " (" +
                 std::to_string(undo_.size()) + " more to undo)",
             false);
  return true;
}

Rect Inspector::panel(glm::vec2 screen) {
  const float w = std::min(kPanelWidth, screen.x * 0.5f);
  return Rect{screen.x - w - 8.0f, 8.0f, w, screen.y - 16.0f};
}

std::size_t Inspector::visible_rows(glm::vec2 screen) const {
  const Rect p = panel(screen);
  return static_cast<std::size_t>(std::max(0.0f, (p.h - kStatusHeight - 8.0f) / kRowHeight));
}

std::size_t Inspector::last_scroll(std::size_t rows, std::size_t shown) {
  // The title stays put; the others scroll until the last one is the bottom row.
  return rows > shown ? rows - shown : 0;
}

void Inspector::scroll_by(Frontend& f, long rows) {
  const std::size_t most = last_scroll(this->rows(f).size(), visible_rows(f.screen()));
  if (rows < 0)
    scroll_ -= std::min(scroll_, static_cast<std::size_t>(-rows));
  else
    scroll_ = std::min(scroll_ + static_cast<std::size_t>(rows), most);
  scroll_ = std::min(scroll_, most);
}

std::vector<Inspector::Row> Inspector::rows(Frontend& f) {
  using Kind = Row::Kind;
  std::vector<Row> out{{Kind::Title, "Inspector (F1): click an object, then a field", {}, 0, {}}};
  engine::SceneObject* o = f.session().finished() ? nullptr : selected(f);
  if (!o) {
    out.push_back({Kind::Info,
                   selected_path_.empty() ? "nothing picked" : selected_path_ + " is gone",
                   {},
                   0,
                   {}});
    return out;
  }
  out.push_back({Kind::Info, o->path(), {}, 0, {}});
  if (!o->origin().empty()) out.push_back({Kind::Info, o->origin(), {}, 0, {}});
  const glm::vec3 p = o->transform().local_position();
  out.push_back({Kind::Info,
                 std::string(o->active_self() ? "active" : "inactive") + ", tag " + o->tag() +
                     ", layer " + std::to_string(o->layer()) + ", position " +
                     readable(json::array({p.x, p.y, p.z})),
                 {},
                 0,
                 {}});
  std::map<std::string, std::size_t> of_type;
  for (auto& c : o->components()) {
    const engine::TypeInfo* type = c->type();
    if (!type) continue;
    const std::size_t index = of_type[type->name]++;
    out.push_back({Kind::Component,
                   type->name + (c->enabled() ? "" : "  (disabled)"),
                   type->name,
                   index,
                   {}});
    for (const auto& field : type->fields) {
      std::string text = field.name + ": ";
      if (edit_ && edit_->object_path == o->path() && edit_->component == type->name &&
          edit_->component_index == index && edit_->field == field.name)
        text += edit_->text + "_";
      else
        text += readable(engine::encode_value(field.type, field.of(type->self(*c))));
      out.push_back({Kind::Field, std::move(text), type->name, index, field.name});
    }
  }
  return out;
}

std::vector<UiItem> Inspector::items(Frontend& f) {
  std::vector<UiItem> out;
  if (!open_) return out;
  const glm::vec2 s = f.screen();
  const Rect p = panel(s);
  auto quad = [&](Rect r, engine::Color c) { out.push_back(flat_quad(r, c)); };
  auto text = [&](Rect r, const std::string& t, engine::Color c) {
    out.push_back(left_text(r, fitted(t, chars_in(r.w)), kFontSize, c));
  };
  // The picked interface element, framed where it is drawn.
  if (engine::SceneObject* o = f.session().finished() ? nullptr : selected(f))
    if (auto r = screen_rect(*o, s)) {
      const engine::Color frame{1.0f, 0.85f, 0.2f, 1.0f};
      quad(Rect{r->x, r->y, r->w, 2}, frame);
      quad(Rect{r->x, r->y + r->h - 2, r->w, 2}, frame);
      quad(Rect{r->x, r->y, 2, r->h}, frame);
      quad(Rect{r->x + r->w - 2, r->y, 2, r->h}, frame);
    }
  quad(p, {0.05f, 0.06f, 0.09f, 0.9f});
  std::vector<Row> all = rows(f);
  const std::size_t shown = visible_rows(s);
  scroll_ = std::min(scroll_, last_scroll(all.size(), shown));
  const bool scrolls = all.size() > shown && shown > 1;
  if (scrolls) {
    // Where the list stands, in the title's place, and the keys that move it.
    all[0].text = "Inspector (F1)  rows " + std::to_string(scroll_ + 2) + "-" +
                  std::to_string(scroll_ + shown) + " of " + std::to_string(all.size()) +
                  "  PgUp PgDn";
    // A bar along the list's right edge: the thumb is the part in view.
    const float top = p.y + 4.0f + kRowHeight, height = kRowHeight * static_cast<float>(shown - 1);
    const float share = static_cast<float>(shown - 1) / static_cast<float>(all.size() - 1);
    const float at = static_cast<float>(scroll_) / static_cast<float>(all.size() - 1);
    const float x = p.x + p.w - kScrollBarWidth - 2.0f;
    quad(Rect{x, top, kScrollBarWidth, height}, {0.2f, 0.22f, 0.28f, 1.0f});
    quad(Rect{x, top + at * height, kScrollBarWidth, std::max(6.0f, share * height)},
         {0.7f, 0.75f, 0.85f, 1.0f});
  }
  float y = p.y + 4.0f;
  for (std::size_t i = 0; i < all.size() && i < shown; ++i) {
    // The title stays; the rest scrolls.
    const std::size_t at = i < 1 ? i : i + scroll_;
    if (at >= all.size()) break;
    const Row& row = all[at];
    const Rect r{p.x + 8.0f, y, p.w - 16.0f, kRowHeight};
    engine::Color c{0.85f, 0.88f, 0.95f, 1.0f};
    if (row.kind == Row::Kind::Title) c = {1.0f, 0.85f, 0.35f, 1.0f};
    if (row.kind == Row::Kind::Component) c = {0.55f, 0.8f, 1.0f, 1.0f};
    if (row.kind == Row::Kind::Field && edit_ && edit_->field == row.field &&
        edit_->component == row.component && edit_->component_index == row.component_index)
      quad(Rect{p.x + 4.0f, y, p.w - 8.0f, kRowHeight}, {0.2f, 0.3f, 0.55f, 1.0f});
    const float indent = row.kind == Row::Kind::Field ? 12.0f : 0.0f;
    text(Rect{r.x + indent, r.y, r.w - indent - (scrolls ? kScrollBarWidth + 2.0f : 0.0f), r.h},
         row.text, c);
    y += kRowHeight;
  }
  if (!status_.empty()) {
    const Rect r{p.x + 8.0f, p.y + p.h - kStatusHeight, p.w - 16.0f, kStatusHeight - 4.0f};
    quad(Rect{p.x, r.y - 2.0f, p.w, kStatusHeight + 2.0f},
         status_problem_ ? engine::Color{0.4f, 0.08f, 0.08f, 0.95f}
                         : engine::Color{0.08f, 0.3f, 0.12f, 0.95f});
    out.push_back(
        left_text(r, fitted(status_, 2 * chars_in(r.w)), kFontSize, {1.0f, 1.0f, 1.0f, 1.0f}));
  }
  return out;
}

bool Inspector::handle_event(const SDL_Event& e, Frontend& f) {
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) {
    if (!e.key.repeat) toggle();
    return true;
  }
  if (!open_) return false;
  // Window coordinates to interface units, as the frontend turns them.
  auto units = [&](int x, int y, Uint32 window_id) {
    int ww = 1, wh = 1;
    if (SDL_Window* w = SDL_GetWindowFromID(window_id)) SDL_GetWindowSize(w, &ww, &wh);
    return glm::vec2(x, y) * f.screen() / glm::vec2(std::max(ww, 1), std::max(wh, 1));
  };
  switch (e.type) {
    case SDL_KEYDOWN: {
      // With Ctrl: the selected object moves by 10 cm (arrows along x and z, Page Up and Page
      // Down up and down), turns by 15 degrees (Shift with the left and right arrows), grows and
      // shrinks by a tenth (+ and -), each step saved; Ctrl+Z undoes the last edit.
      if ((e.key.keysym.mod & KMOD_CTRL) && !edit_) {
        const bool turn = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        const float step = 0.1f;
        switch (e.key.keysym.sym) {
          case SDLK_z:
            undo(f);
            return true;
          case SDLK_LEFT:
            turn ? nudge(f, "euler", {0, -15, 0}) : nudge(f, "position", {-step, 0, 0});
            return true;
          case SDLK_RIGHT:
            turn ? nudge(f, "euler", {0, 15, 0}) : nudge(f, "position", {step, 0, 0});
            return true;
          case SDLK_UP:
            nudge(f, "position", {0, 0, step});
            return true;
          case SDLK_DOWN:
            nudge(f, "position", {0, 0, -step});
            return true;
          case SDLK_PAGEUP:
            nudge(f, "position", {0, step, 0});
            return true;
          case SDLK_PAGEDOWN:
            nudge(f, "position", {0, -step, 0});
            return true;
          case SDLK_EQUALS:
          case SDLK_PLUS:
          case SDLK_KP_PLUS:
            nudge(f, "scale", glm::vec3(step));
            return true;
          case SDLK_MINUS:
          case SDLK_KP_MINUS:
            nudge(f, "scale", glm::vec3(-step));
            return true;
          default:
            break;
        }
      }
      // The list's own keys, whether or not a value is typed: the game uses none of them.
      const long page = static_cast<long>(std::max<std::size_t>(visible_rows(f.screen()), 3)) - 2;
      switch (e.key.keysym.sym) {
        case SDLK_PAGEUP:
          scroll_by(f, -page);
          return true;
        case SDLK_PAGEDOWN:
          scroll_by(f, page);
          return true;
        case SDLK_HOME:
          scroll_ = 0;
          return true;
        case SDLK_END:
          scroll_by(f, std::numeric_limits<long>::max());
          return true;
        default:
          break;
      }
      // The window's own keys (F9, F12) still reach it while a value is typed.
      if (!edit_ || (e.key.keysym.sym >= SDLK_F2 && e.key.keysym.sym <= SDLK_F12)) return false;
      if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
        commit(f);
      } else if (e.key.keysym.sym == SDLK_ESCAPE) {
        cancel();
      } else if (e.key.keysym.sym == SDLK_BACKSPACE && !edit_->text.empty()) {
        std::string& t = edit_->text;
        std::size_t cut = t.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        t.erase(cut);
      }
      return true;  // typing is not playing
    }
    case SDL_TEXTINPUT:
      if (!edit_) return false;
      edit_->text += e.text.text;
      return true;
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      const glm::vec2 p = units(e.button.x, e.button.y, e.button.windowID);
      const Rect box = panel(f.screen());
      if (!box.contains(p)) {
        pick(f, p);
        return true;
      }
      const std::vector<Row> all = rows(f);
      const auto line = static_cast<std::size_t>(std::max(0.0f, (p.y - box.y - 4.0f) / kRowHeight));
      const std::size_t at = line < 1 ? line : line + scroll_;
      if (line < visible_rows(f.screen()) && at < all.size() && all[at].kind == Row::Kind::Field)
        edit(f, all[at].component, all[at].field, all[at].component_index);
      return true;
    }
    case SDL_MOUSEBUTTONUP:
      return e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT;
    case SDL_MOUSEWHEEL: {
      // Where the pointer was when the wheel turned (the wheel elsewhere changes the held item).
      if (!panel(f.screen()).contains(units(e.wheel.mouseX, e.wheel.mouseY, e.wheel.windowID)))
        return false;
      const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      scroll_by(f, -static_cast<long>(notches) * static_cast<long>(kWheelRows));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace cafe_app

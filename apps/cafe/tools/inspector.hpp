#pragma once
// The window's inspector (F1): a panel over the right side of the view that shows the object
// picked with a click (the interface element under the pointer, or the nearest thing the ray
// from the camera through the pointer meets), its path, its template instance, and its
// components with their fields as the engine's reflection describes them. A click on a field
// edits its value as text (the value as a scene file writes it: 2.5, true, "text", [1, 0, 0]);
// Enter writes it into the scene file that placed the object, in canonical form (an object of a
// template instance into the instance's "set"), and live editing then reloads the scene with it.
// Escape drops the edit. While the inspector is open, clicks pick instead of playing. A list
// longer than the panel scrolls with the wheel over the panel, Page Up, Page Down, Home and End;
// the title then says which rows show, and a bar at the right edge shows where they stand.
#include <cstddef>
#include <filesystem>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "apps/presentation/view/ui_layout.hpp"
#include "platform/engine/core/handle.hpp"

typedef union SDL_Event SDL_Event;

namespace cafe_app {

class Frontend;

class Inspector {
 public:
  bool open() const { return open_; }
  void toggle();
  // Takes the events meant for the inspector (the toggle key; while open, clicks, the wheel over
  // the panel and, while a value is edited, typing). True when it took the event.
  bool handle_event(const SDL_Event& event, Frontend& frontend);
  // What the panel draws now (nothing while closed), in interface units.
  std::vector<UiItem> items(Frontend& frontend);

  // ---- the steps a click or a key takes, also for tests ----
  // Picks what lies under `point` (interface units): returns whether anything was picked.
  bool pick(Frontend& frontend, glm::vec2 point);
  void select(engine::SceneObject* object);
  engine::SceneObject* selected(Frontend& frontend);
  // Starts editing a field of the selected object, with the text the file gives it (or its
  // value now). False when the object has no such component or field.
  bool edit(Frontend& frontend, const std::string& component, const std::string& field,
            std::size_t component_index = 0);
  bool editing() const { return edit_.has_value(); }
  std::string& edit_text() { return edit_->text; }
  // Writes the edited value into the scene file; the result is in status().
  void commit(Frontend& frontend);
  void cancel() { edit_.reset(); }
  // Moves (position, metres), turns (euler, degrees) or scales the selected object by `delta`
  // and saves it into the file that writes it; live editing then reloads the scene with it.
  bool nudge(Frontend& frontend, const std::string& key, glm::vec3 delta);
  // Puts back the file the last saved edit (a field or a place) changed, as it was before it;
  // every edit since the window opened can be undone, last first.
  bool undo(Frontend& frontend);
  std::size_t undoable() const { return undo_.size(); }
  const std::string& status() const { return status_; }
  // Scrolls the list by `rows` (down when positive), kept between the top and the last row.
  void scroll_by(Frontend& frontend, long rows);
  std::size_t scroll() const { return scroll_; }
  bool status_is_problem() const { return status_problem_; }

 private:
  struct Row {
    enum class Kind { Title, Info, Component, Field } kind = Kind::Info;
    std::string text;
    std::string component;  // Field rows: what a click edits
    std::size_t component_index = 0;
    std::string field;
  };
  struct Edit {
    std::string object_path;
    std::string component;
    std::size_t component_index = 0;
    std::string field;
    std::string text;
  };
  std::vector<Row> rows(Frontend& frontend);
  static Rect panel(glm::vec2 screen);
  std::size_t visible_rows(glm::vec2 screen) const;
  // The furthest the list scrolls: `rows` in all, `shown` of them on the panel.
  static std::size_t last_scroll(std::size_t rows, std::size_t shown);
  void set_status(std::string text, bool problem);

  bool open_ = false;
  engine::ObjectRef selected_;
  std::string selected_path_;  // found again after a reload replaced the object
  std::optional<Edit> edit_;
  struct Undo {
    std::filesystem::path file;
    std::string text;  // the file before the edit
  };
  std::vector<Undo> undo_;
  std::size_t scroll_ = 0;
  std::string status_;
  bool status_problem_ = false;
};

}  // namespace cafe_app

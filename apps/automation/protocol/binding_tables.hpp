#pragma once
// The button-binding tables of docs/scenes.md, made from the scenes as the audit loads them, so
// the docs cannot drift from the data. `cafe-sim --audit --bindings` prints them;
// tools/scene-docs.sh writes them into docs/scenes.md between the markers below.
#include <string>
#include <vector>

namespace runner {

// One call of a click: the target object's name, the component (empty for the object's own
// operation), the operation and its argument as text (empty when there is none).
struct BindingCall {
  std::string target, component, op, arg;
};

// One button as the audit found it: its name and what a click does, in order; a button that
// binds nothing says what else it does (a component listening in code, a touch axis).
struct ButtonBinding {
  std::string scene;
  std::string name;
  std::vector<BindingCall> calls;
  std::string otherwise;
};

inline constexpr const char* kBindingsBegin =
    "<!-- button bindings: made by tools/scene-docs.sh from cafe-sim --audit --bindings -->";
inline constexpr const char* kBindingsEnd = "<!-- end of button bindings -->";

// A markdown section per scene: "### Buttons of <scene>" and a table of Button | Calls, buttons
// with the same calls sharing a row, rows in hierarchy order.
std::string binding_tables(const std::vector<ButtonBinding>& buttons);

}  // namespace runner

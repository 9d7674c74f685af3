/*
 * Turns a flat list of button bindings into markdown, one heading and table per scene. Scene names
 * are first gathered in order of appearance; the whole list is then gone through again for each
 * scene, once to elect a controller and once to fold buttons into rows. The vote must finish
 * before a row is built, because the text of a call depends on the elected controller. Rows merge
 * when their rendered texts are equal, not by comparing the calls themselves.
 */
#include "apps/automation/protocol/binding_tables.hpp"

#include <algorithm>
#include <map>

namespace runner {

namespace {

// "`PausePanel` on", "`Hint_UI` Animation off", "`TimeScale(true)`" (an operation of the
// scene's controller), "`DoorScript.Open` on `Door1`".
std::string shown(const BindingCall& c, const std::string& controller) {
  const std::string arg = c.arg.empty() ? "" : "(" + c.arg + ")";
  // A component's own operation that happens to be called set_active falls through to the general
  // forms. An argument other than "true" reads as "off".
  if (c.op == "set_active" && c.component.empty())
    return "`" + c.target + "` " + (c.arg == "true" ? "on" : "off");
  if (c.op == "set_enabled")
    return "`" + c.target + "` " + c.component + " " + (c.arg == "true" ? "on" : "off");
  // Must come before the controller comparison: when nothing was voted for, `controller` is empty
  // too, and an object's own call would match it and lose its target.
  if (c.component.empty()) return "`" + c.op + arg + "` on `" + c.target + "`";
  if (c.component == controller) return "`" + c.op + arg + "`";
  return "`" + c.component + "." + c.op + arg + "` on `" + c.target + "`";
}

}  // namespace

std::string binding_tables(const std::vector<ButtonBinding>& buttons) {
  std::string out;
  std::vector<std::string> scenes;
  for (auto& b : buttons)
    if (std::find(scenes.begin(), scenes.end(), b.scene) == scenes.end()) scenes.push_back(b.scene);
  for (auto& scene : scenes) {
    // The controller most calls go to is named once above the table, its operations bare below.
    std::map<std::string, int> votes;
    for (auto& b : buttons)
      if (b.scene == scene)
        for (auto& c : b.calls)
          if (!c.component.empty() && c.op != "set_enabled") ++votes[c.component];
    std::string controller;
    int most = 0;
    // The map runs in name order and the comparison is strict, so a tie goes to the first name:
    // Door 2, Menu 2 elects Door.
    for (auto& [name, n] : votes)
      if (n > most) most = n, controller = name;
    // Rows: buttons with the same calls together, in the order their first button comes.
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>
        rows;  // calls, buttons
    for (auto& b : buttons) {
      if (b.scene != scene) continue;
      std::vector<std::string> calls;
      for (auto& c : b.calls) calls.push_back(shown(c, controller));
      // The fallback text stands in as the only entry, so buttons without calls share a row when
      // that text is the same.
      if (calls.empty()) calls.push_back(b.otherwise);
      auto row = std::find_if(rows.begin(), rows.end(), [&](auto& r) { return r.first == calls; });
      if (row == rows.end())
        rows.push_back({calls, {b.name}});
      else if (std::find(row->second.begin(), row->second.end(), b.name) == row->second.end())
        row->second.push_back(b.name);
    }
    out += "### Buttons of " + scene + "\n\n";
    if (!controller.empty()) out += "Operations without an object are `" + controller + "`'s.\n\n";
    out += "| Button | Calls |\n|---|---|\n";
    for (auto& [calls, names] : rows) {
      std::string left, right;
      for (auto& n : names) left += (left.empty() ? "`" : ", `") + n + "`";
      for (auto& c : calls) right += (right.empty() ? "" : ", ") + c;
      out += "| " + left + " | " + right + " |\n";
    }
    out += "\n";
  }
  return out;
}

}  // namespace runner

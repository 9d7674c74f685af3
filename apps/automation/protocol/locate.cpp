/*
 * Answers where on the screen an interface element sits. locate_reply checks that the request
 * names a target, then hands drawn_bounds a predicate built on drawn_for, which judges one scene
 * object at a time, and wraps the resulting rectangle together with the screen size. headless_ui
 * supplies a frame to search when no window has drawn one.
 */
#include "apps/automation/protocol/locate.hpp"

#include <string>

#include "apps/automation/protocol/request_line.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/data/codec.hpp"

namespace runner {

using nlohmann::json;

namespace {

// An element drawn for `object` (a path or a name, or one of its children), or for a button that
// calls `op` ("Type.Operation", with `arg` when given) on it or on one of its parents.
bool drawn_for(const engine::SceneObject& o, const json& request) {
  // "object" wins when a request carries both keys; "op" is then not looked at.
  if (request.contains("object")) {
    const std::string wanted = request["object"].get<std::string>();
    const std::string path = o.path();
    // The slashes keep matches to whole path segments: "Play" finds "Menu/Play/Label" through
    // "/Play/", but not "Menu/PlayAgain/Label".
    return path == wanted || o.name() == wanted || path.starts_with(wanted + "/") ||
           path.find("/" + wanted + "/") != std::string::npos;
  }
  const std::string wanted = request["op"].get<std::string>();
  // "MainMenuGame.OnAccept" splits at index 12 into component and operation. Without a dot the
  // whole text is the operation, and a call on any component matches.
  const auto dot = wanted.find('.');
  for (const engine::SceneObject* at = &o; at; at = at->parent()) {
    for (auto& c : at->components()) {
      auto* b = dynamic_cast<engine::Button*>(c.get());
      // A button that is not interactable is passed over, so an operation reachable only through
      // such buttons is refused as not drawn.
      if (!b || !b->interactable) continue;
      for (auto& call : b->onClick) {
        if (dot != std::string::npos && call.component != wanted.substr(0, dot)) continue;
        if (call.op != wanted.substr(dot == std::string::npos ? 0 : dot + 1)) continue;
        if (request.contains("arg") && engine::encode_arg(call.arg) != request["arg"]) continue;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

json locate_reply(const cafe_app::UiFrame& ui, const json& request) {
  const bool by_object = request.contains("object") && request["object"].is_string();
  const bool by_op = request.contains("op") && request["op"].is_string();
  if (!by_object && !by_op)
    throw Refusal("locate needs \"object\" (a path or name) or \"op\" (what a button calls)");
  const std::optional<cafe_app::Rect> box = cafe_app::drawn_bounds(
      ui, [&](const engine::SceneObject& o) { return drawn_for(o, request); });
  if (!box)
    throw Refusal(
        RefusalCode::NotDrawn,
        (by_object ? request["object"] : request["op"]).get<std::string>() + " is not drawn now");
  return {{"ok", true},
          {"rect", {box->x, box->y, box->w, box->h}},
          {"screen", {ui.screen.x, ui.screen.y}}};
}

cafe_app::UiFrame headless_ui(const engine::Engine& engine) {
  return cafe_app::build_ui(engine, glm::vec2(engine::Screen::width(), engine::Screen::height()));
}

}  // namespace runner

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "apps/cafe/window/frontend.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/data/codec.hpp"

// The automation commands only the window has: "screenshot", "tap" and "locate".
namespace cafe_app {

using nlohmann::json;
using runner::Refusal;
using runner::RefusalCode;

void Frontend::add_window_commands() {
  session_->add_command("screenshot",
                        [this](runner::Session&, const json& r) { return screenshot_command(r); });
  session_->add_command("tap", [this](runner::Session&, const json& r) { return tap_command(r); });
  session_->add_command("locate",
                        [this](runner::Session&, const json& r) { return locate_command(r); });
}

json Frontend::screenshot_command(const json& request) {
  if (!request.contains("file") || !request["file"].is_string() ||
      request["file"].get<std::string>().empty())
    throw Refusal("screenshot needs \"file\": the PNG to write");
  const std::filesystem::path file = request["file"].get<std::string>();
  if (auto error = write_screenshot(file)) throw Refusal(RefusalCode::Failed, *error);
  const glm::ivec2 px = pixels();
  return {{"ok", true}, {"file", file.string()}, {"width", px.x}, {"height", px.y}};
}

json Frontend::tap_command(const json& request) {
  if (!request.contains("x") || !request.contains("y") || !request["x"].is_number() ||
      !request["y"].is_number())
    throw Refusal("tap needs \"x\" and \"y\" in screen units");
  const glm::vec2 p{request["x"].get<float>(), request["y"].get<float>()};
  UiFrame ui = current_ui();
  PointerHit hit = pointer_hit(ui, p);
  tap(p);
  json reply = {{"ok", true}, {"hit", hit.element ? json(hit.element->path()) : json(nullptr)}};
  reply["button"] = hit.button ? json(hit.button->object().path()) : json(nullptr);
  return reply;
}

// An element drawn for `object` (a path or a name), or for a button that calls `op`
// ("Type.Operation", with `arg` when given).
static bool drawn_for(const engine::SceneObject& o, const json& request) {
  if (request.contains("object")) {
    const std::string wanted = request["object"].get<std::string>();
    const std::string path = o.path();
    return path == wanted || o.name() == wanted || path.starts_with(wanted + "/") ||
           path.find("/" + wanted + "/") != std::string::npos;
  }
  const std::string wanted = request["op"].get<std::string>();
  const auto dot = wanted.find('.');
  for (const engine::SceneObject* at = &o; at; at = at->parent()) {
    for (auto& c : at->components()) {
      auto* b = dynamic_cast<engine::Button*>(c.get());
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

json Frontend::locate_command(const json& request) {
  if (request.value("ad_close", false)) {
    // The full-screen ad's own close button, once it can be pressed.
    if (!ads_.showing() || !ads_.can_close(clock_)) {
      json reply = runner::refusal_reply(RefusalCode::NotDrawn, "no ad can be closed now");
      reply["showing"] = ads_.showing();
      return reply;
    }
    const glm::vec2 s = screen();
    const Rect r = AdOverlay::close_button(s);
    return {{"ok", true}, {"rect", {r.x, r.y, r.w, r.h}}, {"screen", {s.x, s.y}}};
  }
  const bool by_object = request.contains("object") && request["object"].is_string();
  const bool by_op = request.contains("op") && request["op"].is_string();
  if (!by_object && !by_op)
    throw Refusal("locate needs \"object\" (a path or name) or \"op\" (what a button calls)");
  UiFrame ui = current_ui();
  // The element's own drawing and its children's: the rectangle that covers them all.
  std::optional<Rect> box;
  for (const UiItem& item : ui.items) {
    if (!item.object || item.rect.w <= 0 || item.rect.h <= 0) continue;
    if (!drawn_for(*item.object, request)) continue;
    if (!box) {
      box = item.rect;
    } else {
      const float x0 = std::min(box->x, item.rect.x), y0 = std::min(box->y, item.rect.y);
      const float x1 = std::max(box->x + box->w, item.rect.x + item.rect.w);
      const float y1 = std::max(box->y + box->h, item.rect.y + item.rect.h);
      box = Rect{x0, y0, x1 - x0, y1 - y0};
    }
  }
  if (!box)
    throw Refusal(
        RefusalCode::NotDrawn,
        (by_object ? request["object"] : request["op"]).get<std::string>() + " is not drawn now");
  return {{"ok", true},
          {"rect", {box->x, box->y, box->w, box->h}},
          {"screen", {ui.screen.x, ui.screen.y}}};
}

}  // namespace cafe_app

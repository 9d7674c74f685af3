/*
 * Adds commands to the session that work on the window itself: a request arrives as JSON, the
 * handler calls the Frontend's own drawing or input methods, and the result goes back as JSON.
 * Malformed screenshot and tap requests are thrown as Refusal.
 */
#include <filesystem>
#include <string>

#include "apps/automation/protocol/locate.hpp"
#include "apps/cafe/window/frontend.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"

// The automation commands only the window has, "screenshot" and "tap", and its own "locate":
// where it draws an element, the full-screen ad's close button included.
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
  // write_screenshot() draws a new frame before it writes, so the picture shows the state at this
  // command.
  if (auto error = write_screenshot(file)) throw Refusal(RefusalCode::Failed, *error);
  // The size is in pixels, while tap and the ad's rectangle use screen units; the two differ when
  // the UI is scaled.
  const glm::ivec2 px = pixels();
  return {{"ok", true}, {"file", file.string()}, {"width", px.x}, {"height", px.y}};
}

json Frontend::tap_command(const json& request) {
  if (!request.contains("x") || !request.contains("y") || !request["x"].is_number() ||
      !request["y"].is_number())
    throw Refusal("tap needs \"x\" and \"y\" in screen units");
  const glm::vec2 p{request["x"].get<float>(), request["y"].get<float>()};
  UiFrame ui = current_ui();
  // The hit is worked out before the tap, because the tap itself may change what lies under the
  // point.
  PointerHit hit = pointer_hit(ui, p);
  tap(p);
  json reply = {{"ok", true}, {"hit", hit.element ? json(hit.element->path()) : json(nullptr)}};
  reply["button"] = hit.button ? json(hit.button->object().path()) : json(nullptr);
  return reply;
}

json Frontend::locate_command(const json& request) {
  if (request.value("ad_close", false)) {
    // The full-screen ad's own close button, once it can be pressed.
    if (!ads_.showing() || !ads_.can_close(clock_)) {
      // This refusal is returned, not thrown, so that "showing" can tell an ad that cannot be
      // closed yet from no ad at all.
      json reply = runner::refusal_reply(RefusalCode::NotDrawn, "no ad can be closed now");
      reply["showing"] = ads_.showing();
      return reply;
    }
    const glm::vec2 s = screen();
    const Rect r = AdOverlay::close_button(s);
    return {{"ok", true}, {"rect", {r.x, r.y, r.w, r.h}}, {"screen", {s.x, s.y}}};
  }
  UiFrame ui = current_ui();
  return runner::locate_reply(ui, request);
}

}  // namespace cafe_app

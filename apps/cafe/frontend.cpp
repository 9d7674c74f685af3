/*
 * Runs the game in an SDL window: it opens an OpenGL context, steps a runner session, draws the
 * scene with its interface, and routes keys, mouse, fingers and scripted taps to the game. In the
 * window loop, tick sets the order: events, one frame of game time, the caller's after-step work,
 * then draw and present. A press decides who owns the pointer and notes it in down_, and the
 * release reads that note to finish a click or let go of a held control. A restart replaces the
 * engine, so frame installs the hooks both before and after its step. Layout and hit tests share
 * screen units, whose height is fixed and whose width follows the window's shape.
 */
#include "apps/cafe/frontend.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "apps/cafe/audio_out.hpp"
#include "apps/cafe/hud_cues.hpp"
#include "apps/cafe/automation_port.hpp"
#include "apps/cafe-sim/shutdown_signals.hpp"
#include "apps/cafe/platform_seams.hpp"
#include "apps/cafe/png_writer.hpp"
#include "apps/cafe/scene_view.hpp"
#include "platform/engine/codec.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/ui.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/services/device.hpp"

namespace cafe_app {
namespace {

using nlohmann::json;

// Finger ids start at 1000, so these negative ids can never collide with one in down_.
constexpr int kMousePointer = -1;
constexpr int kTapPointer = -2;

// A phone's back button is the game's back key, like Escape on a desktop.
int back_key(SDL_Keycode code) {
  return code == SDLK_AC_BACK ? SDLK_ESCAPE : code;
}

// Opens a window and a context together, or leaves the window null so that the caller can try
// again with the other profile. On success the caller owns both.
bool try_context(SDL_Window*& window, void*& context, bool gles, const FrontendOptions& o) {
  // SDL keeps these attributes between calls, and they must be set before the window is created.
  // The reset stops a second attempt from inheriting anything from the first.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The scene is drawn multisampled off screen and copied into the window, which OpenGL ES
  // (and WebGL) allow only between buffers of one format: the window's must have alpha too.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  window = SDL_CreateWindow("Internet Cafe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            o.width, o.height,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return false;
  context = SDL_GL_CreateContext(window);
  if (!context) {
    // The window was made for this profile's attributes, so the next attempt needs a window of its
    // own.
    SDL_DestroyWindow(window);
    window = nullptr;
    return false;
  }
  return true;
}

Rect rate_popup_box(glm::vec2 s) {
  return Rect{s.x * 0.5f - 220, s.y * 0.5f - 110, 440, 220};
}

}  // namespace

// Shared by the drawing and the press test, so what is seen is what can be pressed. On a 1280 by
// 720 screen the box starts at (420, 250), Later spans x 460 to 620 and Rate x 660 to 820, both
// from y 390.
Rect rate_popup_button(glm::vec2 screen, bool rate) {
  const Rect box = rate_popup_box(screen);
  return Rect{rate ? box.x + 240 : box.x + 40, box.y + 140, 160, 56};
}

std::vector<UiItem> rate_popup_items(glm::vec2 screen) {
  std::vector<UiItem> out;
  auto quad = [&](Rect r, engine::Color c) {
    UiItem i;
    i.rect = r;
    i.color = c;
    out.push_back(i);
  };
  auto text = [&](Rect r, std::string t, int size) {
    UiItem i;
    i.kind = UiItem::Kind::Text;
    i.rect = r;
    i.text = std::move(t);
    i.font_size = size;
    i.color = {1, 1, 1, 1};
    out.push_back(i);
  };
  // The items are listed from back to front: a dimming sheet over the whole screen, the box, then
  // the texts and buttons.
  quad(Rect{0, 0, screen.x, screen.y}, {0, 0, 0, 0.55f});
  const Rect box = rate_popup_box(screen);
  quad(box, {0.16f, 0.18f, 0.26f, 1});
  text(Rect{box.x, box.y + 20, box.w, 90}, "Enjoying the game? Rate it in the store!", 24);
  const Rect later = rate_popup_button(screen, false), rate = rate_popup_button(screen, true);
  quad(later, {0.35f, 0.35f, 0.4f, 1});
  text(later, "Later", 22);
  quad(rate, {0.2f, 0.6f, 0.3f, 1});
  text(rate, "Rate", 22);
  return out;
}

Frontend::Frontend(FrontendOptions options) : options_(std::move(options)) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw WindowUnavailable(std::string("SDL video: ") + SDL_GetError());
  // The variable only chooses which profile is tried first; the other one remains the fallback.
  const char* force_gles = std::getenv("CAFE_GLES");
  gles_ = force_gles && std::string(force_gles) == "1";
  if (!try_context(window_, gl_context_, gles_, options_)) {
    // Where desktop OpenGL 3.3 is missing, the phones' OpenGL ES 3.0 serves the same shaders.
    gles_ = !gles_;
    if (!try_context(window_, gl_context_, gles_, options_))
      throw WindowUnavailable(std::string("no OpenGL 3.3 or OpenGL ES 3.0 context: ") +
                              SDL_GetError());
  }
  SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0);
  // The context made above is current by now, which the renderer needs for its OpenGL work. The
  // session comes after it, and the hooks last because they reach into the session's engine.
  renderer_ = std::make_unique<Renderer>(gles_, CAFE_FONT_DIR);
  session_ = std::make_unique<runner::Session>(options_.run);
  session_->add_command("screenshot",
                        [this](runner::Session&, const json& r) { return screenshot_command(r); });
  session_->add_command("tap", [this](runner::Session&, const json& r) { return tap_command(r); });
  session_->add_command("locate",
                        [this](runner::Session&, const json& r) { return locate_command(r); });
  if (options_.sound || !options_.record_audio.empty()) {
    audio_ = std::make_unique<AudioOut>(options_.run.content,
                                        AudioOut::Options{options_.sound, options_.record_audio});
    session_->set_after_step([this](double dt) {
      if (audio_ && !session_->finished()) audio_->update(engine(), dt);
    });
  }
  install_hooks();
  sync_screen();
}

// The order matters. The vibration handler and the after-step hook both capture this object, so
// they are cleared first. The renderer goes while its context still exists, and the context goes
// before its window.
Frontend::~Frontend() {
  services::Vibration::set_handler(nullptr);
  if (session_) session_->set_after_step(nullptr);
  session_.reset();
  audio_.reset();
  renderer_.reset();
  if (gl_context_) SDL_GL_DeleteContext(gl_context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

engine::Engine& Frontend::engine() {
  return session_->engine();
}

// A restart_app makes a new engine (and resets the services' statics): hook into each one.
void Frontend::install_hooks() {
  if (session_->finished()) return;
  engine::Engine& e = session_->engine();
  if (&e == hooked_engine_) return;
  // Pointers held on the old engine's controls and buttons: those objects are gone, and their
  // handles must not be read against the new engine.
  if (hooked_engine_) {
    input_.forget_pointers();
    down_.clear();
  }
  hooked_engine_ = &e;
  // Copied into the opener by value, so that the function the engine keeps does not refer back to
  // this object.
  const bool open_links = options_.open_links;
  e.set_url_opener([open_links](std::string_view url) {
    std::cerr << "cafe: open " << url << (open_links ? "" : "  (pass --open-links to open it)")
              << "\n";
    if (open_links) open_link(std::string(url));
  });
  services::Vibration::set_handler(
      [this](int ms) { shake_until_ = clock_ + std::max(ms, 0) / 1000.0; });
  if (options_.manual_ads) AdOverlay::take_over_network();
}

glm::ivec2 Frontend::pixels() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // A window can report a drawable size of zero; at least one pixel keeps the divisions in
  // ui_scale, screen and the aspect ratio finite.
  return {std::max(w, 1), std::max(h, 1)};
}

float Frontend::ui_scale() const {
  // Only the height sets the scale. A drawable twice kReferenceHeight high gives 2, so one screen
  // unit covers two pixels in both directions.
  return static_cast<float>(pixels().y) / kReferenceHeight;
}

glm::vec2 Frontend::screen() const {
  // The height comes out as kReferenceHeight whatever the window's size, and the width follows its
  // shape: 1600 by 800 pixels is twice as wide as it is high in units too.
  return glm::vec2(pixels()) / ui_scale();
}

void Frontend::sync_screen() {
  const glm::vec2 s = screen();
  engine::Screen::set_size(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
}

UiFrame Frontend::current_ui() {
  // The layout below reads the size back from engine::Screen, so a resize since the last frame
  // must reach it first. Drawing, hit tests and locate all get their interface from here and
  // therefore agree, including on hidden touch controls.
  sync_screen();
  UiFrame ui = build_ui(engine(), glm::vec2(engine::Screen::width(), engine::Screen::height()));
  if (!touch_controls_.shown()) TouchControlsPresence::hide_from(ui);
  return ui;
}

bool Frontend::controls_shown() {
  // The finished test stands first so that engine() is not asked after the session has ended. A
  // time scale of zero counts as paused and hides the controls as well.
  if (session_->finished() || ads_.showing() || engine().time_scale() <= 0.0f) return false;
  auto* player = fpskit::FirstPersonPlayer::find();
  return player && player->object().active_in_hierarchy();
}

std::vector<UiItem> Frontend::control_items() {
  if (!controls_shown() || !touch_controls_.shown()) return {};
  return input_.controls(screen(), PlayerInput::scene_controls(engine()));
}

void Frontend::frame(double real_dt) {
  if (session_->finished()) return;
  // A restart can also have come through a command handled since the last frame, so the hooks are
  // checked before input is applied as well as after the step.
  install_hooks();
  sync_screen();
  ads_.update(clock_);
  // A full-screen ad covers the game as another app's screen does on a phone, where the game is
  // paused behind it: no game time passes until it closes, so a level's clock does not run down
  // behind the interstitial that came with the level's loading screen. The engine still steps
  // (with no time) so that the ad's own callbacks, its closing included, reach the game.
  const bool behind_ad = ads_.showing();
  if (behind_ad) {
    // Whatever was held when the ad appeared is let go, and clearing down_ means that the later
    // release of such a pointer clicks nothing.
    input_.release_all();
    down_.clear();
  }
  auto* player = fpskit::FirstPersonPlayer::find();
  // Looking around is scaled by game time: a 0.016 s frame at half speed passes 0.008, and a
  // paused game passes zero. The 120 stands in for the look speed when there is no player.
  input_.apply(static_cast<float>(real_dt * engine().time_scale()),
               player ? player->lookSpeed : 120.0f, PlayerInput::scene_controls(engine()));
  session_->step(behind_ad ? 0.0 : real_dt);
  input_.end_frame();
  // This clock runs in real time, even while the game is paused or behind an ad, because the ad's
  // close button, the notices and the shake are timed by it.
  clock_ += real_dt;
  // The step itself may have ended the session, so this comes before anything below asks for the
  // engine again.
  if (session_->finished()) {
    quit_ = true;
    return;
  }
  // If the step restarted the app, the new engine is hooked before it is drawn or receives events.
  install_hooks();
  // The game asks to keep the display awake while it plays.
  if (engine().never_sleep() == static_cast<bool>(SDL_IsScreenSaverEnabled())) {
    if (engine().never_sleep())
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }
  reap_openers();
}

// Layers go from back to front: scene, interface with its cues, touch controls, offline banner,
// notices, rate pop-up, ad. press asks the ones that take input in the reverse order, so a new
// layer has to be placed in both.
void Frontend::draw() {
  const glm::ivec2 px = pixels();
  glm::vec2 shake(0.0f);
  if (clock_ < shake_until_) {
    // Six screen units turned into pixels, so the shake looks equally strong at any resolution.
    // The two different rates below keep the motion from tracing a plain circle.
    const float a = 6.0f * ui_scale();
    shake = {a * std::sin(static_cast<float>(clock_) * 90.0f),
             a * std::cos(static_cast<float>(clock_) * 70.0f)};
  }
  renderer_->begin_frame(px, ui_scale(), shake);
  if (session_->finished()) return;
  const glm::vec2 s = screen();
  const SceneView view =
      build_scene_view(engine(), static_cast<float>(px.x) / static_cast<float>(px.y));
  renderer_->draw_scene(view);
  UiFrame ui = current_ui();
  add_hud_cues(ui, view);
  renderer_->draw_ui(ui.items, ui.screen);
  renderer_->draw_ui(control_items(), s);
  if (engine().reachability() == engine::Reachability::NotReachable)
    renderer_->draw_ui(Notices::offline_banner(s), s);
  renderer_->draw_ui(notices_.items(s, clock_), s);
  if (services::RatePopup::showing()) renderer_->draw_ui(rate_popup_items(s), s);
  renderer_->draw_ui(ads_.items(s, clock_), s);
}

// Draws afresh, so a picture can be taken between steps, without advancing the game or presenting
// a frame.
Picture Frontend::render() {
  draw();
  return renderer_->read_pixels();
}

void Frontend::present() {
  SDL_GL_SwapWindow(window_);
}

std::optional<std::string> Frontend::write_screenshot(const std::filesystem::path& file) {
  Picture p = render();
  // A failure to create the folder is not reported by itself; it shows up as the failed write
  // below.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!write_png(file, p)) return "cannot write " + file.string();
  return std::nullopt;
}

json Frontend::screenshot_command(const json& request) {
  // The presence tests must come first: reading a missing key from a const json object with [] is
  // undefined.
  if (!request.contains("file") || !request["file"].is_string() ||
      request["file"].get<std::string>().empty())
    return {{"ok", false}, {"error", "screenshot needs \"file\": the PNG to write"}};
  const std::filesystem::path file = request["file"].get<std::string>();
  if (auto error = write_screenshot(file)) return {{"ok", false}, {"error", *error}};
  const glm::ivec2 px = pixels();
  return {{"ok", true}, {"file", file.string()}, {"width", px.x}, {"height", px.y}};
}

json Frontend::tap_command(const json& request) {
  if (!request.contains("x") || !request.contains("y") || !request["x"].is_number() ||
      !request["y"].is_number())
    return {{"ok", false}, {"error", "tap needs \"x\" and \"y\" in screen units"}};
  // The point is in screen units, as in locate's rectangles, not in pixels. The reply describes
  // the interface at that point even when an ad or the rate pop-up takes the tap.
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
    // "Menu" matches "UI/Menu" by name and "UI/Menu/Label" as a descendant, but not "UI/MenuBar".
    // Descendants count so that locate can cover the whole element.
    return path == wanted || o.name() == wanted || path.starts_with(wanted + "/") ||
           path.find("/" + wanted + "/") != std::string::npos;
  }
  const std::string wanted = request["op"].get<std::string>();
  const auto dot = wanted.find('.');
  // Climbing the parents makes a label or icon inside a button count as part of that button.
  for (const engine::SceneObject* at = &o; at; at = at->parent()) {
    for (auto& c : at->components()) {
      auto* b = dynamic_cast<engine::Button*>(c.get());
      if (!b || !b->interactable) continue;
      for (auto& call : b->onClick) {
        // "Shop.Buy" must match both component and operation, while plain "Buy" matches that
        // operation on any component.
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
  // This form is answered before the others. The rectangle is given only once the ad can be
  // closed, so a caller can repeat the request until it succeeds.
  if (request.value("ad_close", false)) {
    // The full-screen ad's own close button, once it can be pressed.
    if (!ads_.showing() || !ads_.can_close(clock_))
      return {{"ok", false}, {"showing", ads_.showing()}, {"error", "no ad can be closed now"}};
    const glm::vec2 s = screen();
    const Rect r = AdOverlay::close_button(s);
    return {{"ok", true}, {"rect", {r.x, r.y, r.w, r.h}}, {"screen", {s.x, s.y}}};
  }
  const bool by_object = request.contains("object") && request["object"].is_string();
  const bool by_op = request.contains("op") && request["op"].is_string();
  if (!by_object && !by_op)
    return {{"ok", false},
            {"error", "locate needs \"object\" (a path or name) or \"op\" (what a button calls)"}};
  UiFrame ui = current_ui();
  // The element's own drawing and its children's: the rectangle that covers them all.
  std::optional<Rect> box;
  for (const UiItem& item : ui.items) {
    // An item without area draws nothing, yet its corner could still stretch the box.
    if (!item.object || item.rect.w <= 0 || item.rect.h <= 0) continue;
    if (!drawn_for(*item.object, request)) continue;
    if (!box) {
      box = item.rect;
    } else {
      // The far edges are compared, not the widths: x 10 with width 20 joined to x 25 with width
      // 15 runs from 10 to 40, so the width is 30.
      const float x0 = std::min(box->x, item.rect.x), y0 = std::min(box->y, item.rect.y);
      const float x1 = std::max(box->x + box->w, item.rect.x + item.rect.w);
      const float y1 = std::max(box->y + box->h, item.rect.y + item.rect.h);
      box = Rect{x0, y0, x1 - x0, y1 - y0};
    }
  }
  if (!box)
    return {{"ok", false},
            {"error", (by_object ? request["object"] : request["op"]).get<std::string>() +
                          " is not drawn now"}};
  // The screen size goes along because its width changes with the window's shape, and the
  // rectangle means little without it.
  return {{"ok", true},
          {"rect", {box->x, box->y, box->w, box->h}},
          {"screen", {ui.screen.x, ui.screen.y}}};
}

// Press and release happen in one call with no game step between them. The separate pointer id
// leaves a mouse button that is held at the time undisturbed.
void Frontend::tap(glm::vec2 point) {
  press(kTapPointer, point, true);
  release(kTapPointer, point);
}

void Frontend::press(int id, glm::vec2 p, bool mouse_left) {
  const glm::vec2 s = screen();
  if (ads_.showing()) {
    ads_.press(p, s, clock_);
    return;
  }
  if (services::RatePopup::showing()) {
    // The rate pop-up is the package's own modal dialog: it takes every press.
    if (rate_popup_button(s, true).contains(p)) {
      engine().open_url("market://details?id=" + engine::Settings::get_string("PackageName", ""));
      services::RatePopup::rated();
    } else if (rate_popup_button(s, false).contains(p)) {
      services::RatePopup::dismiss();
    }
    return;
  }
  const bool shown = controls_shown();
  SceneControls scene = PlayerInput::scene_controls(engine());
  // Hidden stand-ins take no presses: a click there is a shot, as anywhere else on the view.
  if (!touch_controls_.shown()) scene.stick = scene.use = scene.fire = true;
  const PlayerInput::Layout l = PlayerInput::layout(s);
  Down d;
  // The drawn stand-ins lie over the interface, so they take the press first.
  if (shown && ((!scene.use && l.use.contains(p)) || (!scene.fire && l.fire.contains(p)))) {
    d.to_controls = input_.pointer_down(id, p, s, shown, mouse_left, scene);
    down_[id] = d;
    return;
  }
  UiFrame ui = current_ui();
  PointerHit hit = pointer_hit(ui, p);
  if (shown && hit.on_control()) {
    // The scene's own control is held while the pointer stays down, not clicked.
    if (hit.axis_button)
      input_.pointer_down_on(id, *hit.axis_button);
    else
      input_.pointer_down_on(id, p, *hit.stick, hit.control_rect);
    d.to_controls = true;
    down_[id] = d;
    return;
  }
  // While the player plays, a plain picture of the HUD (the crosshair in the middle, the health
  // bar) takes no press: a click there is a shot or a look drag, as anywhere on the view.
  if (hit.hit() && (hit.button || hit.slider || !shown)) {
    // Handles are kept instead of pointers because game steps run between press and release.
    // release looks the button up again and does not click when the handle yields null.
    d.button = engine::Handle<engine::Button>(hit.button);
    d.slider = engine::Handle<engine::Slider>(hit.slider);
    // A drag is measured against the rectangle as it was at the press: with x 100, width 200 and a
    // range of 0 to 10, the pointer at 150 sets 2.5, and positions beyond the ends are clamped.
    d.slider_rect = hit.slider_rect;
    // A slider answers on the press itself, while a button waits for the release.
    if (hit.slider && !hit.button) press_at(ui, p);
    down_[id] = d;
    return;
  }
  // Nothing on the interface claimed the press, so it belongs to the view; shown tells the input
  // whether the player is in play.
  d.to_controls = input_.pointer_down(id, p, s, shown, mouse_left, scene);
  down_[id] = d;
}

void Frontend::release(int id, glm::vec2 p) {
  auto it = down_.find(id);
  // An unknown id is normal: an ad or pop-up took the press, or the entry was dropped by a restart
  // or an ad.
  if (it == down_.end()) return;
  Down d = it->second;
  // The entry is removed before the click runs game code, so the pointer already counts as up
  // whatever the click sets off.
  down_.erase(it);
  if (d.to_controls) input_.pointer_up(id);
  if (engine::Button* b = d.button.get()) {
    // A click is a press and a release on the same button, as on a phone.
    UiFrame ui = current_ui();
    PointerHit hit = pointer_hit(ui, p);
    if (hit.button == b && b->interactable) {
      b->Click();
    } else if (hit.button == b) {
      // A button that cannot act still answers the press.
      if (auto r = screen_rect(b->object(), ui.screen)) notices_.refused(b->object(), *r, clock_);
    }
  }
}

void Frontend::handle_event(const SDL_Event& e) {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  const glm::vec2 s = screen();
  // Mouse events arrive in window coordinates, which differ from drawable pixels on a high-density
  // display. A window 800 wide that shows 1600 units gives a factor of 2. Finger positions run
  // from 0 to 1 and are multiplied by the screen size directly.
  const glm::vec2 window_to_units = s / glm::vec2(std::max(ww, 1), std::max(wh, 1));
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_KEYDOWN:
      // Without this, holding F9 or Tab would flip its setting over and over.
      if (e.key.repeat) break;
      touch_controls_.used(TouchControlsPresence::Device::KeyboardOrMouse);
      if (e.key.keysym.sym == SDLK_F9) {
        engine::Engine& en = engine();
        // Any state other than NotReachable is switched off, and switching back on gives
        // LocalArea.
        en.set_reachability(en.reachability() == engine::Reachability::NotReachable
                                ? engine::Reachability::LocalArea
                                : engine::Reachability::NotReachable);
        std::cerr << "cafe: network " << engine::to_string(en.reachability()) << "\n";
      } else if (e.key.keysym.sym == SDLK_TAB) {
        mouse_captured_ = !mouse_captured_;
        SDL_SetRelativeMouseMode(mouse_captured_ ? SDL_TRUE : SDL_FALSE);
      } else if (e.key.keysym.sym == SDLK_F12) {
        // The count starts again with each run, so a later run uses the same file names.
        static int shot = 0;
        const std::string file = "cafe-screenshot-" + std::to_string(++shot) + ".png";
        if (auto error = write_screenshot(file))
          std::cerr << "cafe: " << *error << "\n";
        else
          std::cerr << "cafe: wrote " << file << "\n";
      } else if (e.key.keysym.sym == SDLK_ESCAPE && mouse_captured_) {
        // The first Escape gives the mouse back; the next one is the back key.
        mouse_captured_ = false;
        SDL_SetRelativeMouseMode(SDL_FALSE);
      } else {
        input_.key(back_key(e.key.keysym.sym), true);
      }
      break;
    case SDL_KEYUP:
      // Releases go through unfiltered, even for the keys handled above on their press. The same
      // mapping as on the press is needed, or a phone's back key would stay held.
      input_.key(back_key(e.key.keysym.sym), false);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as finger events
      if (e.button.button == SDL_BUTTON_LEFT) {
        // A captured mouse has no useful position of its own, so its clicks count as made at the
        // middle of the screen. The release below must use the same point, or a button there would
        // not register its click.
        const glm::vec2 p =
            mouse_captured_ ? s * 0.5f : glm::vec2(e.button.x, e.button.y) * window_to_units;
        press(kMousePointer, p, true);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button == SDL_BUTTON_LEFT) {
        const glm::vec2 p =
            mouse_captured_ ? s * 0.5f : glm::vec2(e.button.x, e.button.y) * window_to_units;
        release(kMousePointer, p);
      }
      break;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      const glm::vec2 delta = glm::vec2(e.motion.xrel, e.motion.yrel) * window_to_units;
      // With the mouse free, looking around needs the right button held; captured, every motion
      // turns the view.
      if (mouse_captured_ || (e.motion.state & SDL_BUTTON_RMASK)) {
        touch_controls_.used(TouchControlsPresence::Device::KeyboardOrMouse);
        input_.mouse_look(delta);
      }
      const glm::vec2 p = glm::vec2(e.motion.x, e.motion.y) * window_to_units;
      if (!mouse_captured_) input_.pointer_move(kMousePointer, p, delta);
      if (auto it = down_.find(kMousePointer);
          it != down_.end() && it->second.slider && !it->second.button) {
        const Rect& r = it->second.slider_rect;
        engine::Slider* sl = it->second.slider.get();
        if (r.w > 0)
          sl->set_value(sl->minValue +
                        std::clamp((p.x - r.x) / r.w, 0.0f, 1.0f) * (sl->maxValue - sl->minValue));
      }
      break;
    }
    case SDL_MOUSEWHEEL:
      touch_controls_.used(TouchControlsPresence::Device::KeyboardOrMouse);
      input_.wheel(static_cast<float>(e.wheel.y));
      break;
    case SDL_FINGERDOWN:
      touch_controls_.used(TouchControlsPresence::Device::Touch);
      // The low 16 bits of the finger id plus 1000 give a pointer id from 1000 to 66535. Motion
      // and release have to use the same formula to find the pointer again.
      press(static_cast<int>(e.tfinger.fingerId & 0xffff) + 1000,
            glm::vec2(e.tfinger.x, e.tfinger.y) * s, false);
      break;
    case SDL_FINGERMOTION:
      input_.pointer_move(static_cast<int>(e.tfinger.fingerId & 0xffff) + 1000,
                          glm::vec2(e.tfinger.x, e.tfinger.y) * s,
                          glm::vec2(e.tfinger.dx, e.tfinger.dy) * s);
      break;
    case SDL_FINGERUP:
      release(static_cast<int>(e.tfinger.fingerId & 0xffff) + 1000,
              glm::vec2(e.tfinger.x, e.tfinger.y) * s);
      break;
    default:
      break;
  }
}

// Returns false when the loop should stop. A quit among the events ends it before another step is
// taken.
bool Frontend::tick(double real_dt, const std::function<void()>& after_step) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle_event(e);
  if (quit_) return false;
  frame(real_dt);
  if (after_step) after_step();
  // Checked again because both the step and the caller's work, such as an automation command, can
  // end the session, and a finished one is not drawn.
  if (quit_ || session_->finished()) return false;
  draw();
  present();
  return true;
}

int Frontend::run_window(std::optional<int> automation_port) {
  std::unique_ptr<AutomationPort> port;
  if (automation_port) {
    port = std::make_unique<AutomationPort>(*automation_port, session_->options().data, *session_);
    std::cerr << "cafe: automation on 127.0.0.1:" << port->port() << ", token " << port->token()
              << "\n";
    // Failing to write the token file does not stop the run; the port stays open and the problem
    // is printed.
    if (port->token_file_problem().empty()) {
      std::cerr << "cafe: the token is in " << port->token_file().string() << "\n";
    } else {
      std::cerr << "cafe: the token could not be written to " << port->token_file().string()
                << " (" << port->token_file_problem() << ")\n";
    }
  }
  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  // A signal (the terminal closed, a kill) ends the run as closing the window does.
  while (!quit_ && !session_->finished() && !runner::shutdown_signal()) {
    const Uint64 now = SDL_GetPerformanceCounter();
    // A stall (a dragged window, a breakpoint) is not played as one long frame.
    const double dt = std::clamp((now - last) / freq, 1.0 / 1000.0, 0.1);
    last = now;
    // The port is served after the step and before the draw, so what a command changes is visible
    // in the same frame.
    if (!tick(dt, [&] {
          if (port) port->serve(dt);
        }))
      break;
    // Limits the loop to about 60 frames a second even without vsync. A frame that took 5 ms
    // leaves 11.67 ms, which is cut to a delay of 11.
    const double spent = (SDL_GetPerformanceCounter() - now) / freq;
    if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
  }
  // Closing the window or a signal leaves the session running, so it is ended with the same quit
  // command that a script would send.
  if (!session_->finished()) session_->handle({{"cmd", "quit"}});
  return 0;
}

int Frontend::run_script(std::istream& in, std::ostream& out) {
  // No tick runs here: the session advances as the protocol lines ask, and drawing happens for
  // screenshots.
  return runner::serve(*session_, in, out);
}

// Throws std::invalid_argument for an unknown option, a missing value or a number out of range.
// When an option is repeated, the last value wins.
CafeCommandLine parse_cafe_command_line(const std::vector<std::string>& args) {
  CafeCommandLine c;
  // Moves the caller's index on, so the main loop skips the value. The next argument is taken as
  // it stands: "--data --mute" names a folder "--mute".
  auto value = [&](std::size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
    return args[++i];
  };
  auto whole = [](const std::string& flag, const std::string& s, long lo, long hi) {
    std::size_t used = 0;
    long n = 0;
    try {
      n = std::stol(s, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // std::stol stops at the first odd character, so "12abc" uses 2 of 5 and is refused. Empty
    // text needs its own test, since there used and size are both 0.
    if (used != s.size() || s.empty() || n < lo || n > hi)
      throw std::invalid_argument(flag + " needs a whole number from " + std::to_string(lo) +
                                  " to " + std::to_string(hi) + ", got '" + s + "'");
    return n;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--content") {
      c.frontend.run.content = value(i);
    } else if (a == "--data") {
      c.frontend.run.data = value(i);
    } else if (a == "--settings") {
      c.frontend.run.settings_file = value(i);
    } else if (a == "--seed") {
      // The upper bound fits a long even on platforms where it has 32 bits.
      c.frontend.run.seed = static_cast<std::uint64_t>(whole(a, value(i), 0, 0x7fffffffL));
    } else if (a == "--trace") {
      c.frontend.run.trace_file = value(i);
    } else if (a == "--net-latency") {
      c.net_latency_seconds = runner::parse_net_latency(a, value(i));
    } else if (a == "--automation-port") {
      c.automation_port = static_cast<int>(whole(a, value(i), 0, 65535));
    } else if (a == "--script") {
      c.script = value(i);
    } else if (a == "--autoplay") {
      c.autoplay = true;
    } else if (a == "--screenshots") {
      c.screenshots = value(i);
    } else if (a == "--open-links") {
      c.frontend.open_links = true;
    } else if (a == "--size") {
      const std::string& s = value(i);
      const auto x = s.find('x');
      if (x == std::string::npos)
        throw std::invalid_argument("--size needs WIDTHxHEIGHT, got '" + s + "'");
      // Splits at the first x: "1280x720" gives 1280 and 720. In "1280x" the height is empty and
      // in "12x3x4" it is "3x4", and whole refuses both.
      c.frontend.width = static_cast<int>(whole(a, s.substr(0, x), 160, 8192));
      c.frontend.height = static_cast<int>(whole(a, s.substr(x + 1), 120, 8192));
    } else if (a == "--mute") {
      c.frontend.sound = false;
    } else if (a == "--record-audio") {
      c.frontend.record_audio = value(i);
    } else if (a == "--help" || a == "-h") {
      c.help = true;
    } else {
      throw std::invalid_argument("unknown option '" + a + "'");
    }
  }
  return c;
}

// This text is separate from the parser, so an option added or changed there has to be updated
// here by hand.
std::string cafe_usage() {
  return "usage: cafe [--data DIR] [--content DIR] [--settings FILE] [--seed N] [--trace FILE]\n"
         "            [--size WxH] [--mute] [--open-links] [--automation-port N] [--net-latency MS]\n"
         "            [--script FILE] [--autoplay --screenshots DIR] [--record-audio FILE]\n"
         "Plays the game in a window. Keys: W A S D move, mouse look with the right button held\n"
         "(Tab captures the mouse), E use, F or left click fire, wheel changes the held item,\n"
         "Escape is the back key, F9 toggles the network, F12 writes a screenshot.\n"
         "--script FILE answers protocol lines from FILE (frames advance only when asked) and\n"
         "adds {\"cmd\":\"screenshot\",\"file\":\"shot.png\"}. --autoplay plays the story as\n"
         "cafe-sim --autoplay does and writes each level's start and complete screen to DIR.\n"
         "Scripts and the autoplay get each transfer's answer --net-latency MS (default 50) of\n"
         "game time after it starts, as cafe-sim does; a person playing gets them in real time.\n"
         "--record-audio FILE writes what the mixer plays, step by step in game time, as a WAV\n"
         "file (the sound device then stays closed).\n"
         "With SDL_VIDEODRIVER=offscreen no display is needed. Exit code 3: the window cannot\n"
         "open here.\n";
}

}  // namespace cafe_app

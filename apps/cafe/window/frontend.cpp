#include "apps/cafe/window/frontend.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "apps/automation/session/shutdown_signals.hpp"
#include "apps/cafe/audio/audio_out.hpp"
#include "apps/cafe/render/png_writer.hpp"
#include "apps/cafe/tools/automation_port.hpp"
#include "apps/cafe/tools/inspector.hpp"
#include "apps/cafe/tools/live_content.hpp"
#include "apps/cafe/window/platform_seams.hpp"
#include "apps/presentation/view/hud_cues.hpp"
#include "apps/presentation/view/layout_check.hpp"
#include "apps/presentation/view/scene_view.hpp"
#include "game/saved_state/keys.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/services/device.hpp"

namespace cafe_app {
namespace {

using nlohmann::json;

}  // namespace

namespace {

std::filesystem::path window_size_file(const FrontendOptions& o) {
  return (o.run.data.empty() ? engine::default_data_folder() : o.run.data) / "window.json";
}

// The size to open at: the remembered one where there is a sound one, else the options'.
FrontendOptions with_remembered_size(FrontendOptions o) {
  if (!o.remember_window_size) return o;
  std::ifstream in(window_size_file(o));
  const json size = json::parse(in, nullptr, false);
  auto side = [&](const char* key, int low) {
    const auto it = size.is_object() ? size.find(key) : size.end();
    if (it == size.end() || !it->is_number_integer()) return 0;
    const auto v = it->get<long long>();
    return v >= low && v <= 16384 ? static_cast<int>(v) : 0;
  };
  const int width = side("width", 320), height = side("height", 180);
  if (width && height) {
    o.width = width;
    o.height = height;
  }
  return o;
}

}  // namespace

Frontend::Frontend(FrontendOptions options)
    : options_(with_remembered_size(std::move(options))),
      window_(options_.width, options_.height, options_.vsync) {
  renderer_ = std::make_unique<Renderer>(window_.gles(), CAFE_FONT_DIR);
  for (const auto& problem : renderer_->load_faces(options_.run.content))
    std::cerr << "cafe: " << problem << "\n";
  session_ = std::make_unique<runner::Session>(options_.run);
  add_window_commands();
  if (options_.sound || !options_.record_audio.empty()) {
    audio_ = std::make_unique<AudioOut>(options_.run.content,
                                        AudioOut::Options{options_.sound, options_.record_audio});
    session_->set_after_step([this](double dt) {
      if (audio_ && !session_->finished()) audio_->update(engine(), dt);
    });
  }
  inspector_ = std::make_unique<Inspector>();
#ifndef __EMSCRIPTEN__
  if (options_.live_editing) live_ = std::make_unique<LiveContent>(*session_);
#endif
  install_hooks();
  replay_saved_ = session_->replay_saved.connect(
      [this](const std::filesystem::path& file, const std::string& problem) {
        replay_was_saved(file, problem);
      });
  sync_screen();
  // The screen size belongs to the run: a restarted one has it before its menu opens.
  session_->run_starting.connect([this](engine::Engine&) { sync_screen(); });
}

Frontend::~Frontend() {
  if (options_.remember_window_size) {
    // Kept for the next start; a data folder that cannot take it only loses the size.
    const glm::ivec2 size = window_.windowed_size();
    std::error_code ec;
    std::filesystem::create_directories(window_size_file(options_).parent_path(), ec);
    std::ofstream(window_size_file(options_)) << json{{"width", size.x}, {"height", size.y}};
  }
  vibration_.disconnect();
  if (session_) session_->set_after_step(nullptr);
  session_.reset();
  audio_.reset();
  renderer_.reset();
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
  if (hooked_engine_) router_.forget_engine();
  hooked_engine_ = &e;
  e.set_url_opener([this](std::string_view address) { open_address(std::string(address)); });
  vibration_ = services::Vibration::felt().connect(
      [this](int ms) { shake_until_ = clock_ + std::max(ms, 0) / 1000.0; });
  if (options_.manual_ads) AdOverlay::take_over_network();
}

void Frontend::open_address(const std::string& url) {
  bool opened = false;
  if (is_web_address(url)) {
    if (options_.link_opener)
      opened = options_.link_opener(url);
    else if (options_.open_links)
      opened = open_link(url);
  }
  std::cerr << "cafe: open " << url << (opened ? "" : "  (not opened; copied to the clipboard)")
            << "\n";
  if (!opened) SDL_SetClipboardText(url.c_str());
  notices_.link(url, opened, clock_);
}

glm::ivec2 Frontend::pixels() const {
  return window_.pixels();
}

float Frontend::ui_scale() const {
  return cafe_app::ui_scale(pixels());
}

glm::vec2 Frontend::screen() const {
  return screen_units(pixels());
}

void Frontend::sync_screen() {
  const glm::vec2 s = screen();
  engine::Screen::set_size(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
}

UiFrame Frontend::current_ui() {
  sync_screen();
  UiFrame ui = build_ui(engine(), glm::vec2(engine::Screen::width(), engine::Screen::height()));
  if (!router_.touch_controls_shown()) TouchControlsPresence::hide_from(ui);
  return ui;
}

bool Frontend::controls_shown() {
  if (session_->finished() || ads_.showing() || engine().time_scale() <= 0.0f) return false;
  auto* player = fpskit::FirstPersonPlayer::find();
  return player && player->object().active_in_hierarchy();
}

std::vector<UiItem> Frontend::control_items() {
  return router_.control_items(controls_shown());
}

bool Frontend::overlay_takes_press(glm::vec2 p) {
  const glm::vec2 s = screen();
  if (ads_.showing()) {
    ads_.press(p, s, clock_);
    return true;
  }
  if (services::RatePopup::showing()) {
    // The rate pop-up is the package's own modal dialog: it takes every press.
    rate_popup_press(engine(), p, s);
    return true;
  }
  return false;
}

void Frontend::press_refused(const engine::SceneObject& button, Rect rect) {
  notices_.refused(button, rect, clock_);
}

void Frontend::tap(glm::vec2 point) {
  router_.press(InputRouter::kTapPointer, point, true);
  router_.release(InputRouter::kTapPointer, point);
}

bool Frontend::press_pause() {
  if (session_->handle({{"cmd", "get"}, {"object", "PausePanel"}}).value("active", false))
    return true;  // paused already: pressing pause again would bring its ad again
  const nlohmann::json where =
      session_->handle({{"cmd", "locate"}, {"op", "GamePlay.PauseButtonHit"}});
  if (!where.value("ok", false)) return false;  // no level under way, or one that cannot pause now
  const auto& rect = where["rect"];
  const glm::vec2 centre{rect[0].get<float>() + rect[2].get<float>() / 2,
                         rect[1].get<float>() + rect[3].get<float>() / 2};
  // Under the loading screen or a pop-up the button is drawn but a finger cannot reach it yet.
  const PointerHit hit = pointer_hit(current_ui(), centre);
  if (!hit.button || hit.button->object().name() != "PauseButton") return false;
  tap(centre);
  return true;
}

void Frontend::set_away(bool away) {
  pause_when_possible_ = away && !press_pause();
}

void Frontend::handle_event(const SDL_Event& event) {
  if (inspector_->handle_event(event, *this)) {
    if (inspector_->open()) router_.release_mouse();  // the inspector picks with the pointer
    return;
  }
  const glm::vec2 window_to_units = screen() / glm::vec2(window_.points());
  switch (router_.handle_event(event, window_to_units)) {
    case InputRouter::WindowRequest::Quit:
      quit_ = true;
      break;
    case InputRouter::WindowRequest::Screenshot: {
      const std::string file = "cafe-screenshot-" + std::to_string(++screenshots_taken_) + ".png";
      if (auto error = write_screenshot(file))
        std::cerr << "cafe: " << *error << "\n";
      else
        std::cerr << "cafe: wrote " << file << "\n";
      break;
    }
    case InputRouter::WindowRequest::ToggleFullscreen:
      window_.toggle_fullscreen();
      break;
    case InputRouter::WindowRequest::None:
      break;
  }
}

void Frontend::frame(double real_dt) {
  if (session_->finished()) return;
  install_hooks();
  sync_screen();
  ads_.update(clock_);
  // A full-screen ad covers the game as another app's screen does on a phone, where the game is
  // paused behind it: no game time passes until it closes, so a level's clock does not run down
  // behind the interstitial that came with the level's loading screen. The engine still steps
  // (with no time) so that the ad's own callbacks, its closing included, reach the game.
  const bool behind_ad = ads_.showing();
  auto* player = fpskit::FirstPersonPlayer::find();
  router_.before_step(static_cast<float>(real_dt * engine().time_scale()),
                      player ? player->lookSpeed : 120.0f, behind_ad);
  // The hints read the controls as the game is about to (a tap shorter than a frame included).
  hints_.update(engine(), router_.touch_controls_shown(), behind_ad ? 0.0 : real_dt);
  session_->step(behind_ad ? 0.0 : real_dt);
  if (live_) live_->after_frame();
  router_.after_step();
  clock_ += real_dt;
  if (session_->finished()) {
    quit_ = true;
    return;
  }
  install_hooks();
  if (pause_when_possible_) pause_when_possible_ = !press_pause();
  // The game asks to keep the display awake while it plays.
  if (engine().never_sleep() == static_cast<bool>(SDL_IsScreenSaverEnabled())) {
    if (engine().never_sleep())
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }
  reap_openers();
}

void Frontend::draw() {
  const glm::ivec2 px = pixels();
  glm::vec2 shake(0.0f);
  if (clock_ < shake_until_) {
    const float a = 6.0f * ui_scale();
    shake = {a * std::sin(static_cast<float>(clock_) * 90.0f),
             a * std::cos(static_cast<float>(clock_) * 70.0f)};
  }
  renderer_->begin_frame(px, ui_scale(), shake);
  if (session_->finished()) return;
  // The characters' poses follow them through the run, so the run's state keeps their memory.
  const SceneView view =
      build_scene_view(engine(), static_cast<float>(px.x) / static_cast<float>(px.y),
                       &engine().run_state<PoseMemory>());
  renderer_->draw_scene(view);
  const UiFrame ui = drawn_ui(view);
  renderer_->draw_ui(ui.items, ui.screen);
}

UiFrame Frontend::drawn_ui(const SceneView& view) {
  const glm::vec2 s = screen();
  UiFrame ui = current_ui();
  add_hud_cues(ui, view);
  auto add = [&](const std::vector<UiItem>& items) {
    ui.items.insert(ui.items.end(), items.begin(), items.end());
  };
  add(control_items());
  add(hints_.items(ui));
  if (engine().reachability() == engine::Reachability::NotReachable)
    add(Notices::offline_banner(s));
  add(notices_.items(s, clock_));
  if (services::RatePopup::showing()) add(rate_popup_items(s));
  add(ads_.items(s, clock_));
  if (live_) add(live_->banner(s));
  add(inspector_->items(*this));
  return ui;
}

UiFrame Frontend::drawn_ui() {
  const glm::ivec2 px = pixels();
  return drawn_ui(build_scene_view(engine(), static_cast<float>(px.x) / static_cast<float>(px.y)));
}

std::vector<std::string> Frontend::layout_problems() {
  const UiFrame ui = drawn_ui();
  return cafe_app::layout_problems(ui.items, ui.screen, [this](const UiItem& text) {
    return renderer_->measure_text(text.text, text.font_size, text.rect.w, text.font);
  });
}

Picture Frontend::render() {
  draw();
  return renderer_->read_pixels();
}

void Frontend::present() {
  window_.present();
}

std::optional<std::string> Frontend::write_screenshot(const std::filesystem::path& file) {
  Picture p = render();
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!write_png(file, p)) return "cannot write " + file.string();
  return std::nullopt;
}

void Frontend::on_picture_choice(std::function<void(std::optional<QualityTier>)> handler) {
  picture_choice_handler_ = std::move(handler);
  picture_choice_ = -1;
}

void Frontend::follow_picture_choice() {
  const int stored = engine().prefs().get_int(saved_state::key::kPictureQuality, 0);
  if (stored == picture_choice_) return;
  picture_choice_ = stored;
  const std::optional<QualityTier> chosen = quality_tier_chosen(stored);
  if (picture_choice_handler_) {
    picture_choice_handler_(chosen);
    return;
  }
  renderer_->scene_renderer().set_quality(quality_of(chosen.value_or(QualityTier::High)));
}

bool Frontend::tick(double real_dt, const std::function<void()>& after_step) {
  // Whole microseconds, as a replay keeps a frame's time step in a few bytes.
  real_dt = std::round(real_dt * 1e6) / 1e6;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle_event(e);
  if (quit_) return false;
  if (live_) live_->poll(clock_);
  frame(real_dt);
  if (after_step) after_step();
  if (quit_ || session_->finished()) return false;
  follow_picture_choice();
  draw();
  present();
  return true;
}

int Frontend::run_window(std::optional<int> automation_port) {
  std::unique_ptr<AutomationPort> port;
  if (automation_port) {
    port = std::make_unique<AutomationPort>(*automation_port, session_->options().data, *session_);
    port->hold_input_in(&router_.port_holds());
    std::cerr << "cafe: automation on 127.0.0.1:" << port->port() << ", token " << port->token()
              << "\n";
    if (port->token_file_problem().empty()) {
      std::cerr << "cafe: the token is in " << port->token_file().string() << "\n";
    } else {
      std::cerr << "cafe: the token could not be written to " << port->token_file().string() << " ("
                << port->token_file_problem() << ")\n";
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
    if (!tick(dt, [&] {
          if (port) port->serve(dt);
        }))
      break;
    const double spent = (SDL_GetPerformanceCounter() - now) / freq;
    if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
  }
  if (!session_->finished()) session_->handle({{"cmd", "quit"}});
  return 0;
}

int Frontend::run_script(std::istream& in, std::ostream& out) {
  return runner::serve(*session_, in, out);
}

}  // namespace cafe_app

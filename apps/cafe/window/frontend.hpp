#pragma once
// The desktop frontend: one SDL2 window with an OpenGL context over a runner::Session (the same
// start-up and automation protocol as cafe-sim). It draws the scene and its interface, turns
// mouse, keys and touches into presses and input axes, shows the simulated network's ads, makes
// vibrations a screen shake, prints opened addresses and plays the audio sources.
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/automation/session/runner.hpp"
#include "apps/cafe/input/input_router.hpp"
#include "apps/cafe/render/render_quality.hpp"
#include "apps/cafe/render/renderer.hpp"
#include "apps/cafe/window/cafe_command_line.hpp"
#include "apps/cafe/window/frontend_options.hpp"
#include "apps/cafe/window/gl_window.hpp"
#include "apps/presentation/view/ad_overlay.hpp"
#include "apps/presentation/view/control_hints.hpp"
#include "apps/presentation/view/notices.hpp"
#include "apps/presentation/view/rate_popup.hpp"
#include "apps/presentation/view/scene_view.hpp"
#include "apps/presentation/view/ui_layout.hpp"
#include "platform/engine/core/signal.hpp"

typedef union SDL_Event SDL_Event;

namespace runner {
class ReplayPlayer;
}

namespace cafe_app {

class AudioOut;
class Inspector;
class LiveContent;

class Frontend final : private PointerHost {
 public:
  explicit Frontend(FrontendOptions options);  // throws WindowUnavailable, runner::StartupError
  ~Frontend();
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  runner::Session& session() { return *session_; }
  engine::Engine& engine() override;

  // Plays in real time until the window closes or the game quits; with a port, also answers
  // the automation protocol on 127.0.0.1:port (see AutomationPort: clients say hello with the
  // token first; "frames", "seconds" and "until" reply once that much play has passed).
  // Returns the exit code.
  int run_window(std::optional<int> automation_port);
  // Answers requests from `in` as cafe-sim does (frames advance only when asked), plus
  // "screenshot". Returns the exit code.
  int run_script(std::istream& in, std::ostream& out);
  // Shows a replay played into this window's session (made from prepare_replay's options) at
  // `speed` times the recorded pace; the person's input only closes the window. Prints the
  // player's summary to `out`. Returns 0 when the run matched the recording, else 1.
  int run_replay(runner::ReplayPlayer& player, double speed, std::ostream& out);

  // One frame of play as the window shows it: the waiting input events, one engine step, then
  // `after_step` (the automation port's replies), and the picture on screen. False once the
  // game or the window has quit. The desktop's loop and the web page's main loop call it.
  bool tick(double real_dt, const std::function<void()>& after_step = {});
  // The player's picture quality from the Settings panel ("PictureQuality" in the preference
  // store), followed from frame to frame: the window draws a chosen tier, and its highest on
  // Auto; a frontend that chooses for itself (the web page, by its frames' times) gets each
  // change instead, none meaning Auto, and once at the first frame.
  void on_picture_choice(std::function<void(std::optional<QualityTier>)> handler);

  // ---- pieces of a frame, public for the tests ----
  void handle_event(const SDL_Event& event);
  void frame(double real_dt);  // input, one engine step, sound
  // Draws the current state into the window's back buffer and returns its pixels.
  Picture render();
  void draw();  // the same without reading the pixels back
  Renderer& renderer() { return *renderer_; }
  void present();
  // Writes the current picture as a PNG (parent folders created). Returns the error, if any.
  std::optional<std::string> write_screenshot(const std::filesystem::path& file);

  // The interface as drawn and pressed now: the scene's, without the touch controls while a
  // keyboard-and-mouse player has hidden them.
  UiFrame current_ui() override;
  // Everything drawn over the scene, back to front: the interface, the HUD's cues, the drawn
  // controls and hints, the notices, the pop-ups and ads the window shows, the tools' overlays.
  UiFrame drawn_ui(const SceneView& view);
  UiFrame drawn_ui();  // for the current view
  // Where each of nothing-over-anything's rules is broken on the screen as drawn now.
  std::vector<std::string> layout_problems();
  bool touch_controls_shown() const { return router_.touch_controls_shown(); }
  bool mouse_captured() const { return router_.mouse_captured(); }
  // What the frontend draws over the scene's interface as on-screen controls: nothing while they
  // are not shown, and only the stand-ins for controls the scene does not bring itself.
  std::vector<UiItem> control_items();
  glm::vec2 screen() const override;  // in interface units
  float ui_scale() const;             // pixels per interface unit
  glm::ivec2 pixels() const;
  // A press and release at a point in interface units, through the same path as the mouse.
  void tap(glm::vec2 point);
  // The game is away (a phone held upright under the page's turn-the-phone cover, a hidden
  // page): a level under way pauses with its own pause button, pressed where it is drawn as a
  // finger would, so it stays paused, its pause panel up, until the player resumes. A level that
  // cannot pause yet (its opening cutscene, before the player has control) pauses at the first
  // frame it can while the game is still away. Coming back resumes nothing.
  void set_away(bool away);
  bool pause_waiting() const { return pause_when_possible_; }
  const AdOverlay& ads() const { return ads_; }
  const Notices& notices() const { return notices_; }
  const ControlHints& control_hints() const { return hints_; }
  double shake_until() const { return shake_until_; }
  LiveContent* live_content() { return live_.get(); }  // null unless live editing is on
  Inspector& inspector() { return *inspector_; }

 private:
  void install_hooks();
  void follow_picture_choice();
  // The game opens an address: a browser where one can take it, else the clipboard; either way
  // a notice says what happened.
  void open_address(const std::string& url);
  void sync_screen();
  // Presses the level's pause button where it is drawn; true when the level is paused now
  // (already, or by this press), false when no pause button is drawn.
  bool press_pause();
  // PointerHost: what input routing asks of the window.
  bool controls_shown() override;
  bool overlay_takes_press(glm::vec2 point) override;
  void press_refused(const engine::SceneObject& button, Rect rect) override;
  // The window's automation commands (window_commands.cpp).
  void add_window_commands();
  // The pause panel's "Save replay" was answered: say where the file went (replay_window.cpp).
  void replay_was_saved(const std::filesystem::path& file, const std::string& problem);
  nlohmann::json screenshot_command(const nlohmann::json& request);
  nlohmann::json tap_command(const nlohmann::json& request);
  // Where an element is drawn now, in interface units: {"rect":[x,y,w,h],"screen":[w,h]}.
  nlohmann::json locate_command(const nlohmann::json& request);

  FrontendOptions options_;
  GlWindow window_;  // first in, last out: everything below draws into its context
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<runner::Session> session_;
  std::unique_ptr<AudioOut> audio_;
  std::unique_ptr<LiveContent> live_;
  std::unique_ptr<Inspector> inspector_;
  engine::Engine* hooked_engine_ = nullptr;
  engine::ScopedConnection vibration_;     // to the hooked engine's vibrations
  engine::ScopedConnection replay_saved_;  // the pause panel's "Save replay" was answered
  InputRouter router_{*this};
  AdOverlay ads_;
  Notices notices_;
  ControlHints hints_;
  double clock_ = 0.0;  // real seconds the window has run
  double shake_until_ = -1.0;
  int picture_choice_ = -1;  // the stored choice last followed; -1 before the first frame
  std::function<void(std::optional<QualityTier>)> picture_choice_handler_;
  int screenshots_taken_ = 0;  // F12
  bool quit_ = false;
  bool pause_when_possible_ = false;  // away, and the level could not pause yet
};

}  // namespace cafe_app

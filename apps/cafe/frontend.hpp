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

#include "apps/cafe-sim/runner.hpp"
#include "apps/cafe/ad_overlay.hpp"
#include "apps/cafe/notices.hpp"
#include "apps/cafe/player_input.hpp"
#include "apps/cafe/renderer.hpp"
#include "apps/cafe/ui_layout.hpp"

typedef union SDL_Event SDL_Event;
struct SDL_Window;

namespace cafe_app {

class AudioOut;

struct FrontendOptions {
  runner::Options run;
  int width = 960, height = 540;
  bool open_links = false;  // hand opened addresses to xdg-open (they are always printed)
  bool manual_ads = true;   // shown ads wait for the player (the window's overlay)
  bool sound = true;                   // play through the audio device
  std::filesystem::path record_audio;  // mix every step into this WAV file (with or without sound)
  bool vsync = true;
};

// Interface elements are laid out on a screen this many units high, whatever the window's
// pixels (a canvas that scales with the screen height).
inline constexpr float kReferenceHeight = 540.0f;

// The window or its OpenGL context cannot be opened here (no display, no driver).
class WindowUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Frontend {
 public:
  explicit Frontend(FrontendOptions options);  // throws WindowUnavailable, runner::StartupError
  ~Frontend();
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  runner::Session& session() { return *session_; }
  engine::Engine& engine();

  // Plays in real time until the window closes or the game quits; with a port, also answers
  // the automation protocol on 127.0.0.1:port (see AutomationPort: clients say hello with the
  // token first; "frames", "seconds" and "until" reply once that much play has passed).
  // Returns the exit code.
  int run_window(std::optional<int> automation_port);
  // Answers requests from `in` as cafe-sim does (frames advance only when asked), plus
  // "screenshot". Returns the exit code.
  int run_script(std::istream& in, std::ostream& out);

  // One frame of play as the window shows it: the waiting input events, one engine step, then
  // `after_step` (the automation port's replies), and the picture on screen. False once the
  // game or the window has quit. The desktop's loop and the web page's main loop call it.
  bool tick(double real_dt, const std::function<void()>& after_step = {});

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
  UiFrame current_ui();
  bool touch_controls_shown() const { return touch_controls_.shown(); }
  // What the frontend draws over the scene's interface as on-screen controls: nothing while they
  // are not shown, and only the stand-ins for controls the scene does not bring itself.
  std::vector<UiItem> control_items();
  glm::vec2 screen() const;  // in interface units
  float ui_scale() const;    // pixels per interface unit
  glm::ivec2 pixels() const;
  // A press and release at a point in interface units, through the same path as the mouse.
  void tap(glm::vec2 point);
  const AdOverlay& ads() const { return ads_; }
  const Notices& notices() const { return notices_; }
  double shake_until() const { return shake_until_; }

 private:
  void install_hooks();
  void sync_screen();
  bool controls_shown();
  void press(int id, glm::vec2 p, bool mouse_left);
  void release(int id, glm::vec2 p);
  nlohmann::json screenshot_command(const nlohmann::json& request);
  nlohmann::json tap_command(const nlohmann::json& request);
  // Where an element is drawn now, in interface units: {"rect":[x,y,w,h],"screen":[w,h]}.
  nlohmann::json locate_command(const nlohmann::json& request);

  FrontendOptions options_;
  SDL_Window* window_ = nullptr;
  void* gl_context_ = nullptr;
  bool gles_ = false;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<runner::Session> session_;
  std::unique_ptr<AudioOut> audio_;
  engine::Engine* hooked_engine_ = nullptr;
  PlayerInput input_;
  TouchControlsPresence touch_controls_;
  AdOverlay ads_;
  Notices notices_;
  double clock_ = 0.0;  // real seconds the window has run
  double shake_until_ = -1.0;
  bool mouse_captured_ = false;
  bool quit_ = false;
  // Which interface element each pointer went down on (a click is a press and a release on
  // the same button).
  struct Down {
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Slider> slider;
    Rect slider_rect;
    bool to_controls = false;
  };
  std::map<int, Down> down_;
};

// The rate-the-app package's dialog: "Later" dismisses it, "Rate" opens the store page.
std::vector<UiItem> rate_popup_items(glm::vec2 screen);
Rect rate_popup_button(glm::vec2 screen, bool rate);

// The command line of `cafe`. Throws std::invalid_argument with a message for the user.
struct CafeCommandLine {
  FrontendOptions frontend;
  std::optional<int> automation_port;
  std::filesystem::path script;
  bool autoplay = false;
  std::filesystem::path screenshots;  // --screenshots DIR (autoplay pictures)
  double net_latency_seconds = 0.05;  // --net-latency MS, for scripts and the autoplay
  bool help = false;
};
CafeCommandLine parse_cafe_command_line(const std::vector<std::string>& args);
std::string cafe_usage();

}  // namespace cafe_app

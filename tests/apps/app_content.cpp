/*
 * Prepares SDL to run without a display or sound card, then gives tests a Frontend over either the
 * shipped content or a small content folder written to the temporary directory. Folder names carry
 * the process id, so test programs running side by side do not share data. The SDL variables are
 * set during static initialisation, before any test opens a window.
 */
#include "tests/apps/app_content.hpp"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#ifdef CAFE_TESTS_WITHOUT_LEAK_CHECK
// The OpenGL driver's allocations outlive it; see apps/cafe/CMakeLists.txt.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
#endif

namespace {
// No test needs a display or a sound card.
const bool kDrivers = [] {
  // The last argument 0 keeps a value already in the environment, so a run can still choose
  // another driver from outside.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // An offscreen window never has the focus, and SDL holds back a game controller's input from
  // a window without it.
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 0);
  return true;
}();
}  // namespace

namespace cafe_test {

std::filesystem::path AppContent::shipped() {
  const char* env = std::getenv("CAFE_CONTENT");
  return env ? std::filesystem::path(env) : runner::default_content_folder();
}

void push_key(int sdl_keycode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sdl_keycode;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sdl_keycode);
  SDL_PushEvent(&e);
}

void ShippedWindowTest::open_window(const std::string& name, int width, int height) {
  data_ = std::filesystem::temp_directory_path() /
          ("cafe-app-" + name + "-" + std::to_string(::getpid()));
  cafe_app::FrontendOptions o = AppContent::shipped_options(data_);
  o.width = width;
  o.height = height;
  // The new Frontend is built before the assignment destroys the old one, so a test that opens
  // several windows calls TearDown between them.
  frontend_ = std::make_unique<cafe_app::Frontend>(o);
}

void ShippedWindowTest::TearDown() {
  // The window goes before the folder it keeps its data in. A second call does no harm: the
  // pointer is already null and the folder already gone.
  frontend_.reset();
  std::filesystem::remove_all(data_);
}

nlohmann::json ShippedWindowTest::ask(const nlohmann::json& request) {
  nlohmann::json r = frontend_->session().handle(request);
  // EXPECT lets the test go on after a refusal, and a reply without "ok" counts as one.
  EXPECT_TRUE(r.value("ok", false)) << request.dump() << " -> " << r.dump();
  return r;
}

cafe_app::FrontendOptions AppContent::shipped_options(const std::filesystem::path& data) {
  // Clears what an earlier run may have left under the same name; the folder is not created again
  // here.
  std::filesystem::remove_all(data);
  cafe_app::FrontendOptions o;
  o.run.content = shipped();
  o.run.data = data;
  o.run.echo_log = false;
  o.sound = false;
  o.vsync = false;
  o.manual_ads = false;
  return o;
}

AppContent::AppContent(const nlohmann::json& main_menu, const nlohmann::json& cafe) {
  // The process id separates programs; std::rand() separates several folders within one.
  folder_ = std::filesystem::temp_directory_path() /
            ("cafe-app-test-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
  std::filesystem::create_directories(folder_ / "scenes");
  std::filesystem::create_directories(folder_ / "data");
  std::filesystem::copy_file(shipped() / "settings.json", folder_ / "settings.json");
  std::ofstream(folder_ / "build.json")
      << R"({"scenes": ["MainMenu", "Scooter Selection", "Cafe"]})";
  std::ofstream(folder_ / "scenes" / "MainMenu.json") << main_menu.dump(1);
  std::ofstream(folder_ / "scenes" / "Scooter Selection.json")
      << R"({"name": "Scooter Selection", "objects": []})";
  if (cafe.is_null())
    std::ofstream(folder_ / "scenes" / "Cafe.json") << R"({"name": "Cafe", "objects": []})";
  else
    std::ofstream(folder_ / "scenes" / "Cafe.json") << cafe.dump(1);
}

AppContent::~AppContent() {
  // The error_code overload reports failure without throwing, since an exception leaving a
  // destructor would end the whole test program.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

cafe_app::FrontendOptions AppContent::options() const {
  cafe_app::FrontendOptions o;
  o.run.content = folder_;
  // The data lies inside the content folder, so the destructor removes both; a Frontend made from
  // these options should be gone by then.
  o.run.data = folder_ / "data";
  o.run.echo_log = false;
  o.sound = false;
  o.vsync = false;
  o.manual_ads = false;
  return o;
}

}  // namespace cafe_test

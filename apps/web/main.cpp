// The game as a web page: the window's frontend in the page's canvas, its frames driven by the
// browser's animation loop, its saves kept in the browser's storage.
//
// pre.js mounts the data folder (/data) on IndexedDB and loads it before main runs; the store
// writes there, and each time it has committed new writes the page copies the folder back to
// IndexedDB (and again when the page is hidden). A copy that fails is logged and tried again;
// the game never counts a save the browser has not confirmed.
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "apps/automation/protocol/request_line.hpp"
#include "apps/cafe/render/render_quality.hpp"
#include "apps/cafe/window/frontend.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/persistence/prefs.hpp"

namespace {

struct Page;
Page* g_page = nullptr;

struct Page {
  std::unique_ptr<cafe_app::Frontend> frontend;
  double last_ms = 0.0;
  std::uint64_t synced_writes = 0;    // the store's commits the browser's storage has
  std::uint64_t reported_writes = 0;  // the store's writes the page was last told of
  long frames_drawn = 0;
  int frames = 0;  // since the last rate report
  double rate_since_ms = 0.0;
  cafe_app::QualityGovernor quality;  // the picture's tier, from the frames' times
  // The two ways a player holds a tier: the game's Settings panel, which wins, and the page's own
  // (?quality=, kept by index.html). With neither, the frames' times pick.
  std::optional<cafe_app::QualityTier> settings_choice;
  std::optional<cafe_app::QualityTier> page_choice;
};

// Gives the renderer the governor's tier and tells the page (Module.cafeQuality).
void apply_quality(Page& page) {
  const cafe_app::QualityTier tier = page.quality.tier();
  page.frontend->renderer().scene_renderer().set_quality(cafe_app::quality_of(tier));
  const std::string name(cafe_app::to_string(tier));
  EM_ASM({ Module.cafeQuality = UTF8ToString($0); }, name.c_str());
  std::cerr << "cafe: picture quality " << name << (page.quality.fixed() ? " (set)" : "") << "\n";
}

// Hands the player's choice, if any, to the governor and its tier to the renderer.
void apply_choice(Page& page) {
  page.quality.fix(page.settings_choice ? page.settings_choice : page.page_choice);
  apply_quality(page);
}

// Asks the page to copy the data folder to IndexedDB when the store has committed writes the
// last copy did not have and no copy is under way. The page answers through page_synced.
void sync_saves(Page& page) {
  if (page.frontend->session().finished()) return;
  const engine::PreferenceStore& prefs = page.frontend->engine().prefs();
  const std::uint64_t made = prefs.writes_made();
  if (made != page.reported_writes) {
    // Lets the page (and its browser test) tell when every write so far is in the browser's
    // storage: Module.cafeSavedWrites reaches this count once a copy holding them has finished.
    EM_ASM({ Module.cafeWritesMade = $0; }, static_cast<double>(made));
    page.reported_writes = made;
  }
  const std::uint64_t committed = prefs.committed_writes();
  if (committed == page.synced_writes) return;
  const int started = EM_ASM_INT({ return Module.cafeSync ? Module.cafeSync($0) : 0; },
                                 static_cast<double>(committed));
  if (started) page.synced_writes = committed;
}

void frame(void* arg) {
  Page& page = *static_cast<Page*>(arg);
  const double now = emscripten_get_now();
  // A hidden tab gets no frames; coming back is not played as one long frame.
  const double dt = page.last_ms > 0 ? std::min((now - page.last_ms) / 1000.0, 0.1) : 1.0 / 60.0;
  if (page.last_ms > 0 && page.quality.frame((now - page.last_ms) / 1000.0)) apply_quality(page);
  page.last_ms = now;
  if (!page.frontend->tick(dt)) {
    emscripten_cancel_main_loop();
    EM_ASM({
      if (Module.cafeQuit) Module.cafeQuit();
    });
    return;
  }
  sync_saves(page);
  if (page.frames_drawn++ == 0) EM_ASM({ Module.cafeFirstFrame = performance.now(); });
  ++page.frames;
  if (now - page.rate_since_ms >= 1000.0) {
    // The page shows the rate in its title for the browser test and for curious players.
    EM_ASM({ Module.cafeFps = $0; }, page.frames * 1000.0 / (now - page.rate_since_ms));
    page.frames = 0;
    page.rate_since_ms = now;
  }
}

}  // namespace

// Called by pre.js when a copy to IndexedDB ended; after a failed one the frames ask again, and
// pre.js starts the next copy once its delay has passed (it says what went wrong, once).
extern "C" EMSCRIPTEN_KEEPALIVE void page_synced(double, int ok) {
  if (ok || !g_page) return;
  g_page->synced_writes = 0;
}

// The page's window on the automation protocol, for the browser test: it reads what the game
// shows (where a button is drawn, whether a screen is up, the store) while touches play it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_request(const char* line) {
  static std::string reply;
  if (!g_page || !g_page->frontend)
    reply = runner::reply_line(
        runner::refusal_reply(runner::RefusalCode::Failed, "the game has not started"));
  else
    reply = runner::reply_line(g_page->frontend->session().handle_line(line));
  return reply.c_str();
}

// ---- What the page tells the game (index.html calls these) ----

// The browser's back gesture (or a phone's back button): the game's back key, as the desktop's
// Escape, through the window's own event path. It comes from the touch screen, so the touch
// controls stay (see InputRouter).
extern "C" EMSCRIPTEN_KEEPALIVE void page_back() {
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
  }
}

// The browser's online state (navigator.onLine and its online/offline events) is the game's
// reachability: offline, ads fail and the game shows its offline notices. Kept for every run the
// session starts.
bool g_online = true;
void apply_online(engine::Engine& engine) {
  engine.set_reachability(g_online ? engine::Reachability::LocalArea
                                   : engine::Reachability::NotReachable);
}
extern "C" EMSCRIPTEN_KEEPALIVE void page_online(int online) {
  g_online = online != 0;
  if (g_page && g_page->frontend) apply_online(g_page->frontend->engine());
}

// The page is held upright (the cover asks to turn the phone) or hidden, or back again: a level
// under way pauses with its own pause button and stays paused until the player resumes; one that
// cannot pause yet (its opening, before the player has control) pauses as soon as it can while
// the page is still away (Frontend::set_away).
extern "C" EMSCRIPTEN_KEEPALIVE void page_away(int away) {
  if (g_page && g_page->frontend) g_page->frontend->set_away(away != 0);
}

// The player's choice of picture quality ("low", "medium", "high"), held from now on; anything
// else lets the frames' times pick again. index.html passes the stored choice or ?quality=.
extern "C" EMSCRIPTEN_KEEPALIVE void page_quality(const char* name) {
  if (!g_page || !g_page->frontend) return;
  g_page->page_choice = cafe_app::quality_tier_named(name ? name : "");
  apply_choice(*g_page);
}

// Whether the model pack holds `id` (the browser test asks it on the vehicle screen).
extern "C" EMSCRIPTEN_KEEPALIVE int page_has_model(const char* id) {
  return g_page && g_page->frontend && g_page->frontend->renderer().scene_renderer().has_model(id);
}

int main() {
  // The shaders' first line must say OpenGL ES: WebGL 2 is OpenGL ES 3.0.
  setenv("CAFE_GLES", "1", 1);
  cafe_app::FrontendOptions options;
  options.run.content = "/content";
  options.run.data = "/data";
  // A person plays against real time; see network_fetch.cpp.
  options.run.net_latency_seconds.reset();
  options.run.recorded_by = "web page";  // names the page in the replays it saves
  options.manual_ads = true;
  options.vsync = true;
  int width = 0, height = 0;
  emscripten_get_canvas_element_size("#canvas", &width, &height);
  if (width > 0 && height > 0) {
    options.width = width;
    options.height = height;
  }
  // The page lives until the tab closes: nothing the loop uses may be a local of main.
  static Page page;
  g_page = &page;
  try {
    page.frontend = std::make_unique<cafe_app::Frontend>(options);
  } catch (const std::exception& e) {
    std::cerr << "cafe: the game cannot start: " << e.what() << "\n";
    EM_ASM(
        {
          if (Module.cafeFailed) Module.cafeFailed(UTF8ToString($0));
        },
        e.what());
    return 1;
  }
  apply_online(page.frontend->engine());
  static engine::ScopedConnection online_kept;
  online_kept = page.frontend->session().run_starting.connect(apply_online);
  apply_quality(page);
  page.frontend->on_picture_choice([](std::optional<cafe_app::QualityTier> chosen) {
    g_page->settings_choice = chosen;
    apply_choice(*g_page);
  });
  page.rate_since_ms = emscripten_get_now();
  emscripten_set_main_loop_arg(frame, &page, 0, false);
  return 0;
}

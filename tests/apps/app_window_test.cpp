// The real window through SDL's offscreen driver: what it draws and what a click on it does.
#include <SDL2/SDL.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "apps/cafe/window/frontend.hpp"
#include "apps/presentation/view/ui_layout.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/services/device.hpp"
#include "tests/apps/app_content.hpp"
#include "tests/apps/port_client.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;

// A lobby of engine elements only: a title bar, a Play button that hides the title bar, a
// button that is not interactable, and a lit box in front of the camera.
json lobby_scene() {
  // Shop's onClick is the same as Play's, so a press that got past "interactable": false would
  // hide the title bar, and the tests can see it. Play sits at the bottom left, 40 in from both
  // edges and 220 x 70 in size, Shop mirrors it at the bottom right, and the title bar spans the
  // top edge, 90 high.
  return json::parse(R"({
  "name": "MainMenu",
  "materials": [{"id": "Red", "color": [0.9, 0.15, 0.15, 1]}],
  "objects": [
    {"id": "Main Camera", "name": "Main Camera", "position": [0, 1, -5],
     "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
    {"name": "Box", "position": [0, 1, 0], "euler": [0, 30, 0],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "size": [1.5, 1.5, 1.5], "material": "Red"}}]},
    {"id": "Canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
    {"id": "TitleBar", "name": "TitleBar", "parent": "Canvas", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 90]}},
      {"type": "Image", "fields": {"color": [0.1, 0.1, 0.3, 1]}}]},
    {"name": "Title", "parent": "TitleBar", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Text", "fields": {"text": "Internet Cafe", "fontSize": 44, "color": [1, 1, 1, 1]}}]},
    {"id": "Play", "name": "Play", "parent": "Canvas", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "anchoredPosition": [40, 40], "sizeDelta": [220, 70]}},
      {"type": "Image", "fields": {"color": [0.1, 0.75, 0.25, 1]}},
      {"type": "Button", "fields": {"onClick": [{"target": "TitleBar", "op": "set_active", "arg": false}]}}]},
    {"name": "PlayLabel", "parent": "Play", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Text", "fields": {"text": "Play", "fontSize": 30, "color": [1, 1, 1, 1]}}]},
    {"id": "Shop", "name": "Shop", "parent": "Canvas", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                           "anchoredPosition": [-40, 40], "sizeDelta": [220, 70]}},
      {"type": "Image", "fields": {"color": [0.1, 0.3, 0.95, 1]}},
      {"type": "Button", "fields": {"interactable": false,
                                    "onClick": [{"target": "TitleBar", "op": "set_active", "arg": false}]}},
      {"type": "DisabledNotice", "fields": {"text": "Opens at level 3"}}]}
  ]})");
}

// Builds a new lobby and window for each test, so a title bar hidden in one test is shown again in
// the next. Tests reach the window by three routes: SDL events in window pixels, tap() in UI
// units, and protocol commands through the session.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = std::make_unique<cafe_test::AppContent>(lobby_scene());
    frontend_ = std::make_unique<cafe_app::Frontend>(content_->options());
    // Plays two frames through the protocol, so each test begins with a scene that has already
    // been stepped.
    frontend_->session().handle({{"cmd", "frames"}, {"n", 2}});
  }
  // The window is built from content_'s options, so it is closed here while content_ still exists;
  // content_ goes later, with the fixture.
  void TearDown() override { frontend_.reset(); }

  engine::SceneObject& named(const std::string& name) {
    return cafe_test::object_named(frontend_->engine(), name);
  }
  // The rectangle of an element in window pixels.
  cafe_app::Rect pixel_rect(const std::string& name) {
    // screen_rect answers in UI units. Multiplying by ui_scale gives pixels of the picture, which
    // Picture::at and SDL mouse events need; tap() takes the unscaled rectangle instead.
    auto r = cafe_app::screen_rect(named(name), frontend_->screen());
    EXPECT_TRUE(r);
    const float k = frontend_->ui_scale();
    return {r->x * k, r->y * k, r->w * k, r->h * k};
  }
  // Compares a 0-255 pixel with a 0-1 colour, allowing each channel to be off by less than 12, and
  // ignores alpha. Play's green of 0.75 is 191.25, so 180 to 203 pass.
  static bool close_to(glm::u8vec4 got, glm::vec3 want) {
    return std::abs(got.r - want.r * 255) < 12 && std::abs(got.g - want.g * 255) < 12 &&
           std::abs(got.b - want.b * 255) < 12;
  }
  // Finds text without knowing its glyphs, by counting near-white pixels. The buttons' and the
  // bar's own colours each have a channel far below 230, so the fill behind a label adds nothing
  // to the count. The right and bottom edges are left out.
  static int bright_pixels(const cafe_app::Picture& p, const cafe_app::Rect& r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
        auto c = p.at(x, y);
        if (c.r > 230 && c.g > 230 && c.b > 230) ++n;
      }
    return n;
  }
  // Sends a press and a release at the same point through SDL's own queue, then drains it into the
  // window. The point is in window pixels, so callers pass the centre of a pixel_rect. Other
  // events waiting in the queue are handled on the way.
  void push_click(glm::vec2 window_point) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.which = 0;
      // The state has to agree with the event type, as it does in events SDL makes itself.
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = static_cast<int>(window_point.x);
      e.button.y = static_cast<int>(window_point.y);
      SDL_PushEvent(&e);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) frontend_->handle_event(e);
  }

  // Declared before frontend_, so that even without TearDown the window would be destroyed first.
  std::unique_ptr<cafe_test::AppContent> content_;
  std::unique_ptr<cafe_app::Frontend> frontend_;
};

TEST_F(WindowTest, TheLobbyIsDrawnWhereItsRectanglesSay) {
  cafe_app::Picture p = frontend_->render();
  // The fixed sample points further down, such as (480, 300), count on this size, so a different
  // one ends the test here.
  ASSERT_EQ(p.width, 960);
  ASSERT_EQ(p.height, 540);
  const struct {
    const char* element;
    glm::vec3 colour;
  } buttons[] = {{"Play", {0.1f, 0.75f, 0.25f}}, {"TitleBar", {0.1f, 0.1f, 0.3f}}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.element);
    const cafe_app::Rect r = pixel_rect(b.element);
    // Inside the rectangle, clear of its label: the element's colour; just outside: not.
    EXPECT_TRUE(close_to(p.at(static_cast<int>(r.x + 6), static_cast<int>(r.y + 6)), b.colour));
    EXPECT_TRUE(
        close_to(p.at(static_cast<int>(r.x + r.w - 6), static_cast<int>(r.y + r.h - 6)), b.colour));
    EXPECT_FALSE(
        close_to(p.at(static_cast<int>(r.x + r.w + 6), static_cast<int>(r.y + r.h + 6)), b.colour));
  }
  // The button that is not interactable is drawn grey, not in its own blue.
  const cafe_app::Rect shop = pixel_rect("Shop");
  // Ten pixels in from the corner keeps the sample clear of the button's edge.
  auto grey = p.at(static_cast<int>(shop.x + 10), static_cast<int>(shop.y + 10));
  EXPECT_FALSE(close_to(grey, {0.1f, 0.3f, 0.95f}));
  // Equal red and blue is what tells grey from a merely darker blue: Shop's own colour has about
  // 26 red against 242 blue.
  EXPECT_NEAR(grey.r, grey.b, 3);
  // The texts are on screen inside their rectangles.
  EXPECT_GT(bright_pixels(p, pixel_rect("Title")), 150);
  // Both counts are lower bounds, not exact figures, so small changes in how glyphs are drawn do
  // not matter. The bound is lower here because the label is shorter and its font smaller.
  EXPECT_GT(bright_pixels(p, pixel_rect("PlayLabel")), 60);
  // The view is not blank: the lit box in the middle differs from the sky around it.
  auto box = p.at(480, 300), sky = p.at(480, 120);
  // The limits are loose because lighting changes the material's red of 0.9 and green of 0.15. The
  // box is sampled 30 pixels below the middle row of 270, the sky 150 pixels above it.
  EXPECT_GT(box.r, 100);
  EXPECT_LT(box.g, 90);
  EXPECT_GT(sky.b, sky.r);
}

TEST_F(WindowTest, AClickOnADrawnButtonPressesIt) {
  frontend_->render();
  // The title bar is the witness for every press in this test, so it has to be showing before the
  // first one.
  ASSERT_TRUE(named("TitleBar").active_self());
  // The greyed button stays dead.
  const cafe_app::Rect shop = pixel_rect("Shop");
  push_click(shop.center());
  EXPECT_TRUE(named("TitleBar").active_self());
  // A press that starts on the button but is released elsewhere is no click.
  const cafe_app::Rect play = pixel_rect("Play");
  // The events go straight to the handler, because push_click would release at the same point it
  // pressed.
  frontend_->handle_event([&] {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(play.center().x);
    e.button.y = static_cast<int>(play.center().y);
    return e;
  }());
  frontend_->handle_event([&] {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    // The middle of the 960 x 540 window, well away from Play in the lower left corner.
    e.button.x = 480;
    e.button.y = 270;
    return e;
  }());
  EXPECT_TRUE(named("TitleBar").active_self());
  // A full click on the same button now works, so the abandoned press neither fired late nor left
  // the button stuck.
  push_click(play.center());
  EXPECT_FALSE(named("TitleBar").active_self());
  // And the next picture no longer shows the bar.
  cafe_app::Picture p = frontend_->render();
  // The bar covered the full width at the top, so the pixel at (10, 10) was inside it until the
  // click.
  EXPECT_FALSE(close_to(p.at(10, 10), {0.1f, 0.1f, 0.3f}));
}

TEST_F(WindowTest, AButtonThatCannotActSaysWhyWhenPressed) {
  frontend_->render();
  const cafe_app::Rect shop = pixel_rect("Shop");
  push_click(shop.center());
  EXPECT_TRUE(named("TitleBar").active_self());
  // The notice comes from Shop's DisabledNotice component. The second argument is the time in
  // seconds for which the notices are asked; the later check passes 2.5.
  const auto notice = frontend_->notices().items(frontend_->screen(), 0.0);
  bool says = false;
  for (const auto& item : notice) says = says || item.text == "Opens at level 3";
  EXPECT_TRUE(says) << "the button's notice is shown";
  // The notice is drawn in the picture, by the button, and goes after a while.
  const cafe_app::Rect s = *cafe_app::screen_rect(named("Shop"), frontend_->screen());
  cafe_app::Picture p = frontend_->render();
  const float k = frontend_->ui_scale();
  // A band 40 units high that ends 6 units above the button, from s.y - 46 to s.y - 6, turned into
  // pixels by k.
  const cafe_app::Rect above{s.x * k, (s.y - 46) * k, s.w * k, 40 * k};
  EXPECT_GT(bright_pixels(p, above), 40) << "no notice text over the button";
  // 150 frames of 1/60 s make the 2.5 s that the next check asks about.
  for (int i = 0; i < 150; ++i) frontend_->frame(1.0 / 60.0);
  EXPECT_TRUE(frontend_->notices().items(frontend_->screen(), 2.5).empty());
  // No bright pixel is left in the same band, which also shows that the earlier count came from
  // the notice and not from the scene behind it.
  EXPECT_EQ(bright_pixels(frontend_->render(), above), 0);
}

TEST_F(WindowTest, ScreenshotAndTapCommandsWorkThroughTheProtocol) {
  // The test does not create the "shots" folder itself before asking for the picture.
  const auto file = content_->folder() / "shots" / "lobby.png";
  json r = frontend_->session().handle({{"cmd", "screenshot"}, {"file", file.string()}});
  ASSERT_TRUE(r["ok"]) << r.dump();
  EXPECT_EQ(r["width"], 960);
  std::ifstream png(file, std::ios::binary);
  char sig[8] = {};
  png.read(sig, 8);
  // A PNG file starts with the byte 0x89 followed by the letters "PNG", hence the offset of one.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  // A request that lacks its file is the caller's mistake, "bad_request"; a path that cannot be
  // written is "failed". The two codes must stay apart.
  EXPECT_EQ(frontend_->session().handle({{"cmd", "screenshot"}})["code"], "bad_request");
  // The parent of this path is a regular file, so no folder can be made there whatever rights the
  // test runs with. Read-only permissions would not stop a test run as root.
  const auto unwritable = content_->folder() / "lobby.png" / "inside-a-file.png";
  std::ofstream(content_->folder() / "lobby.png") << "a file, not a folder";
  EXPECT_EQ(
      frontend_->session().handle({{"cmd", "screenshot"}, {"file", unwritable.string()}})["code"],
      "failed");
  EXPECT_EQ(frontend_->session().handle({{"cmd", "locate"}, {"object", "Nowhere"}})["code"],
            "not_drawn");

  // The tap command takes UI units, so this rectangle is not scaled to pixels as the one for
  // push_click is.
  const cafe_app::Rect play = *cafe_app::screen_rect(named("Play"), frontend_->screen());
  r = frontend_->session().handle({{"cmd", "tap"}, {"x", play.center().x}, {"y", play.center().y}});
  ASSERT_TRUE(r["ok"]) << r.dump();
  // The reply names the button by its path from the canvas, so a script can tell which element
  // took the tap.
  EXPECT_EQ(r["button"], "Canvas/Play");
  EXPECT_FALSE(named("TitleBar").active_self());
}

TEST_F(WindowTest, AVibrationShakesThePicture) {
  frontend_->frame(1.0 / 60.0);
  // The picture at rest, taken before the vibration; both comparisons below are made against it.
  cafe_app::Picture still = frontend_->render();
  services::Vibration::vibrate(300);
  EXPECT_GT(frontend_->shake_until(), 0.2);
  frontend_->frame(1.0 / 60.0);
  cafe_app::Picture shaken = frontend_->render();
  // Whole pixel buffers are compared, which works because nothing else in this scene moves between
  // frames.
  EXPECT_NE(still.rgba, shaken.rgba);
  for (int i = 0; i < 30; ++i) frontend_->frame(1.0 / 60.0);
  // Thirty frames are half a second, enough for the shake to end. The picture then matches byte
  // for byte, so no offset may stay behind in the camera or the canvas.
  EXPECT_EQ(frontend_->render().rgba, still.rgba);
}

TEST_F(WindowTest, ThePlayersPictureQualityIsDrawnFromTheNextFrameAndAutoIsTheHighest) {
  // The rows run in order on one window. The row with -1 has to come first, because a stored
  // preference is not removed again. The second 1 puts the window back to Low, so the unknown
  // value 7 must visibly raise it to High.
  const struct {
    int stored;  // "PictureQuality" as the Settings panel keeps it; -1: never set
    cafe_app::QualityTier drawn;
  } cases[] = {{-1, cafe_app::QualityTier::High},  {1, cafe_app::QualityTier::Low},
               {2, cafe_app::QualityTier::Medium}, {3, cafe_app::QualityTier::High},
               {0, cafe_app::QualityTier::High},   {1, cafe_app::QualityTier::Low},
               {7, cafe_app::QualityTier::High}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    if (c.stored >= 0) frontend_->engine().prefs().set_int("PictureQuality", c.stored);
    // One tick has to be enough for the new setting to reach the renderer.
    ASSERT_TRUE(frontend_->tick(1.0 / 60.0));
    // The wanted values come from quality_of instead of being written here, so retuning a tier
    // needs no change in this test.
    const cafe_app::RenderQuality want = cafe_app::quality_of(c.drawn);
    const cafe_app::RenderQuality& drawn = frontend_->renderer().scene_renderer().quality();
    EXPECT_EQ(drawn.samples, want.samples);
    EXPECT_EQ(drawn.shadows, want.shadows);
    EXPECT_EQ(drawn.render_scale, want.render_scale);
  }
}

TEST_F(WindowTest, TheRatePopUpIsModalUntilDismissed) {
  // Three events are counted before asking. The end of the test repeats the same steps after the
  // rating and expects no pop-up, so the two halves must stay alike.
  for (int i = 0; i < 3; ++i) services::RatePopup::count_custom_event();
  services::RatePopup::ask_to_show();
  ASSERT_TRUE(services::RatePopup::showing());
  const cafe_app::Rect play = *cafe_app::screen_rect(named("Play"), frontend_->screen());
  frontend_->tap(play.center());
  EXPECT_TRUE(named("TitleBar").active_self()) << "the dialog takes the press";
  // Taken before the press, so that events_since returns just what the press caused.
  const auto since = frontend_->session().next_event_seq();
  // Passing true picks the dialog's button that opens the store page, as the url event below
  // confirms.
  frontend_->tap(cafe_app::rate_popup_button(frontend_->screen(), true).center());
  EXPECT_FALSE(services::RatePopup::showing());
  bool opened = false;
  for (auto& e : frontend_->session().events_since(since))
    opened =
        opened || (e["kind"] == "url" && e.value("url", "").starts_with("market://details?id="));
  EXPECT_TRUE(opened);
  // The same tap that the dialog took before now reaches Play.
  frontend_->tap(play.center());
  EXPECT_FALSE(named("TitleBar").active_self());
  // The player rated: the package does not ask again.
  for (int i = 0; i < 3; ++i) services::RatePopup::count_custom_event();
  services::RatePopup::ask_to_show();
  EXPECT_FALSE(services::RatePopup::showing());
}

// The automation protocol on 127.0.0.1 while the window plays in real time.
TEST_F(WindowTest, TheAutomationPortAnswersWhileTheWindowPlays) {
  int port = 0;
  {
    // Find a free port first so the client knows where to connect.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port stays 0 and bind picks a free port; getsockname then tells which one.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    socklen_t len = sizeof(a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    // The port comes back in network byte order.
    port = ntohs(a.sin_port);
    ::close(s);
  }
  // The client thread fills replies and gave_up, and this thread reads them after join(), so they
  // need no lock.
  std::vector<json> replies;
  std::string gave_up;
  // Copied before the thread starts, so the client does not read the session while the window is
  // playing.
  const std::string data = frontend_->session().options().data.string();
  std::thread client([&] {
    // A client that cannot go on closes the window, so the test fails instead of hanging.
    auto give_up = [&](std::string why) {
      gave_up = std::move(why);
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      // SDL's event queue may be filled from another thread, which makes this a proper way to stop
      // the window's loop from here.
      SDL_PushEvent(&quit);
    };
    cafe_test::PortClient port_client(port);
    if (!port_client.connected()) return give_up("cannot connect");
    // The window writes its token before it listens.
    auto hello = port_client.hello(cafe_test::read_token(data), 5000);
    if (!hello) return give_up("no answer to hello");
    if ((*hello)["ok"] != true) return give_up("hello refused: " + hello->dump());
    const std::string lines[] = {
        R"({"cmd":"scene","id":1})",
        R"({"cmd":"frames","n":5,"id":2})",
        "not json",
        R"({"cmd":"until","object":"TitleBar","active":false,"timeout":0.2,"id":3})",
        R"({"cmd":"click","object":"Play","id":4})",
        R"({"cmd":"until","object":"TitleBar","active":false,"timeout":2,"id":5})",
        R"({"cmd":"quit","id":6})"};
    // Each line is sent after the reply to the one before it, so replies[i] answers lines[i].
    for (const auto& l : lines) {
      // One reply per request, in order.
      if (!port_client.send_raw(l + "\n")) break;
      auto reply = port_client.read(10000);
      if (!reply) break;
      replies.push_back(*reply);
    }
  });
  // The window runs on the test's own thread and the client on the other. The call returns once
  // the client's last line, "quit", or its give_up has ended the loop.
  EXPECT_EQ(frontend_->run_window(port), 0);
  client.join();
  // An assertion, because the checks below index all seven replies.
  ASSERT_EQ(replies.size(), 7u) << gave_up;
  EXPECT_TRUE(replies[0]["ok"]);
  const long start = replies[0]["frame"];
  EXPECT_TRUE(replies[1]["ok"]);
  EXPECT_GE(replies[1]["frame"].get<long>(), start + 5);
  EXPECT_EQ(replies[1]["id"], 2);
  // A line that is not JSON gets its error reply and the connection stays open, since the four
  // lines after it are answered too.
  EXPECT_EQ(replies[2]["code"], "malformed") << replies[2];
  EXPECT_EQ(replies[3]["code"], "timed_out") << "the bar is still shown: the wait times out";
  EXPECT_TRUE(replies[4]["ok"]) << replies[4].dump();
  // The same condition that timed out in replies[3] now holds, because the click between them hid
  // the bar.
  EXPECT_TRUE(replies[5]["ok"]) << replies[5].dump();
  EXPECT_TRUE(replies[6]["ok"]);
  EXPECT_TRUE(frontend_->session().finished());
}

}  // namespace

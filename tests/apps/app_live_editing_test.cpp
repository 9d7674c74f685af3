// Live editing in the real window (offscreen): scene files changed while it plays reload the
// scene in place with the player where they were; a broken edit is reported on screen and in the
// log while the game goes on with the scene as it was; the inspector writes a field back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "apps/cafe/tools/inspector.hpp"
#include "apps/cafe/tools/live_content.hpp"
#include "apps/cafe/window/frontend.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/data/scene_format.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "tests/apps/app_content.hpp"
#include "tests/support/scene_files.hpp"
#include "tests/support/test_engine.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A player looking at a red box, and a title over the view.
json lobby(const std::string& title) {
  json scene = json::parse(R"({
  "name": "MainMenu",
  "materials": [{"id": "Red", "color": [0.9, 0.15, 0.15, 1]}],
  "objects": [
    {"name": "Player", "tag": "Player", "position": [0, 0, -5], "components": [
      {"type": "FirstPersonPlayer", "fields": {"view": "PlayerView"}},
      {"type": "BoxCollider", "fields": {"center": [0, 0.9, 0], "size": [0.6, 1.8, 0.6]}},
      {"type": "Rigidbody", "fields": {"isKinematic": true}}],
     "children": [{"name": "PlayerView", "position": [0, 1.6, 0], "components": [{"type": "Camera"}]}]},
    {"name": "Box", "position": [0, 1.6, 0], "components": [
      {"type": "MeshRenderer", "fields": {"mesh": "box", "size": [1, 1, 1], "material": "Red"}}]},
    {"id": "Canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
    {"name": "Title", "parent": "Canvas", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 60]}},
      {"type": "Text", "fields": {"text": "", "fontSize": 30}}]}
  ]})");
  scene["objects"][3]["components"][1]["fields"]["text"] = title;
  return scene;
}

// Plays `seconds` of real time in window frames of 1/60 s, as the window's loop does.
void play(cafe_app::Frontend& f, double seconds) {
  for (double t = 0; t < seconds; t += 1.0 / 60.0) ASSERT_TRUE(f.tick(1.0 / 60.0));
}

// The same without drawing (the shipped level is slow to draw offscreen): the engine's frames
// with the look at the content folder that the window's loop makes between them.
void play_undrawn(cafe_app::Frontend& f, double seconds) {
  for (double t = 0; t < seconds; t += 1.0 / 60.0) {
    if (auto* live = f.live_content()) live->check_now();
    f.frame(1.0 / 60.0);
  }
}

std::string title(cafe_app::Frontend& f) {
  return cafe_test::object_named(f.engine(), "Title").get_component<engine::Text>()->text;
}

glm::vec3 player_position() {
  return fpskit::FirstPersonPlayer::find()->object().transform().position();
}

class LiveEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = std::make_unique<cafe_test::AppContent>(lobby("Before"));
    cafe_app::FrontendOptions o = content_->options();
    o.live_editing = true;
    o.width = 480;
    o.height = 270;
    frontend_ = std::make_unique<cafe_app::Frontend>(o);
    play(*frontend_, 0.1);
  }
  void TearDown() override {
    frontend_.reset();
    content_.reset();
  }
  fs::path scene_file() const { return content_->folder() / "scenes" / "MainMenu.json"; }
  void write_scene(const std::string& text) {
    std::ofstream(scene_file(), std::ios::binary) << text;
  }
  cafe_app::LiveContent& live() { return *frontend_->live_content(); }
  // F1 pressed and released, and a frame for the window to take it.
  void open_inspector() {
    cafe_test::push_key(SDLK_F1, true);
    cafe_test::push_key(SDLK_F1, false);
    play(*frontend_, 1.0 / 60.0);
  }
  // Log lines of the run from `seq` on that contain `part`.
  int log_lines_with(std::uint64_t seq, const std::string& part) {
    int n = 0;
    for (const auto& e : frontend_->session().events_since(seq))
      if (e.value("kind", "") == "log" && e.value("text", "").find(part) != std::string::npos) ++n;
    return n;
  }
  // The colour at a point of the picture, in interface units.
  glm::ivec3 colour_at(glm::vec2 units) {
    const cafe_app::Picture p = frontend_->render();
    const float k = frontend_->ui_scale();
    return glm::ivec3(
        glm::ivec4(p.at(static_cast<int>(units.x * k), static_cast<int>(units.y * k))));
  }

  std::unique_ptr<cafe_test::AppContent> content_;
  std::unique_ptr<cafe_app::Frontend> frontend_;
};

TEST_F(LiveEditingTest, AnEditShowsWithoutARestartAndThePlayerKeepsTheirPlaceAndView) {
  auto* player = fpskit::FirstPersonPlayer::find();
  ASSERT_NE(player, nullptr);
  player->teleport({2.0f, 0.0f, -3.0f});
  player->look_at({-4.0f, 0.5f, 3.0f});
  const glm::vec3 place = player_position();
  const glm::quat turn = player->object().transform().rotation();
  const glm::quat pitch = player->view.get()->transform().local_rotation();
  const std::uint64_t frame = frontend_->engine().frame();

  json edited = lobby("After");
  edited["objects"].push_back({{"name", "Lamp"}, {"position", {1, 2, 3}}});
  write_scene(edited.dump(1));
  play(*frontend_, 0.5);

  EXPECT_EQ(title(*frontend_), "After");
  EXPECT_EQ(cafe_test::object_named(frontend_->engine(), "Lamp").transform().position(),
            glm::vec3(1, 2, 3));
  EXPECT_EQ(live().reloads(), 1);
  EXPECT_GT(frontend_->engine().frame(), frame) << "the run went on: no restart";
  player = fpskit::FirstPersonPlayer::find();
  EXPECT_LT(glm::distance(player_position(), place), 1e-4f) << "back at the scene's start";
  EXPECT_GT(std::abs(glm::dot(player->object().transform().rotation(), turn)), 0.9999f);
  EXPECT_GT(std::abs(glm::dot(player->view.get()->transform().local_rotation(), pitch)), 0.9999f);

  // Nothing changed: nothing reloads.
  play(*frontend_, 0.5);
  EXPECT_EQ(live().reloads(), 1);
}

// Fragments are read once per run like scene files: an edit of one alone must reach the game.
TEST_F(LiveEditingTest, AnEditOfAnIncludedFragmentAloneReloadsTheScene) {
  const fs::path fragment = content_->folder() / "scenes" / "MainMenu" / "lamps.json";
  fs::create_directories(fragment.parent_path());
  auto lamp_at = [&](int z) {
    std::ofstream(fragment, std::ios::binary)
        << json{{"objects", {{{"name", "Lamp"}, {"position", {0, 2, z}}}}}}.dump();
  };
  lamp_at(1);
  json scene = lobby("Before");
  scene["include"] = {"MainMenu/lamps.json"};
  write_scene(scene.dump(1));
  play(*frontend_, 0.5);
  ASSERT_EQ(live().reloads(), 1);
  EXPECT_EQ(cafe_test::object_named(frontend_->engine(), "Lamp").transform().position().z, 1.0f);

  lamp_at(7);
  play(*frontend_, 0.5);
  EXPECT_EQ(live().reloads(), 2);
  EXPECT_EQ(cafe_test::object_named(frontend_->engine(), "Lamp").transform().position().z, 7.0f);
}

TEST_F(LiveEditingTest, ABrokenEditIsShownAndLoggedWhileTheGameGoesOnUntilItIsMended) {
  const std::uint64_t seq = frontend_->session().next_event_seq();
  const glm::vec2 s = frontend_->screen();
  // A corner of the banner's box, where no text is drawn.
  const glm::vec2 banner{s.x * 0.5f, s.y - 14.0f};
  const glm::ivec3 before = colour_at(banner);

  struct Case {
    const char* name;
    std::string text;
    const char* problem;
  };
  json unknown = lobby("Broken");
  unknown["objects"].push_back({{"name", "Lamp"}, {"components", {{{"type", "Lampp"}}}}});
  const std::vector<Case> cases = {
      {"an unknown component", unknown.dump(1), "unknown component type 'Lampp'"},
      {"a file cut short", lobby("Broken").dump(1).substr(0, 200), "MainMenu.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_scene(c.text);
    const std::uint64_t frame = frontend_->engine().frame();
    play(*frontend_, 0.5);
    const auto problems = live().problems();
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find(scene_file().string()), std::string::npos) << problems.front();
    EXPECT_NE(problems.front().find(c.problem), std::string::npos) << problems.front();
    EXPECT_GE(log_lines_with(seq, c.problem), 1);
    // The game goes on with the scene as it was.
    EXPECT_EQ(title(*frontend_), "Before");
    EXPECT_GT(frontend_->engine().frame(), frame + 20);
    EXPECT_EQ(live().reloads(), 0);
    // The banner lies over the bottom of the view: red, not the sky that was there.
    const glm::ivec3 shown = colour_at(banner);
    EXPECT_GT(shown.r, shown.g + 30) << "no banner";
    EXPECT_NE(shown, before);
  }

  write_scene(lobby("Mended").dump(1));
  play(*frontend_, 0.5);
  EXPECT_TRUE(live().problems().empty());
  EXPECT_EQ(title(*frontend_), "Mended");
  EXPECT_EQ(live().reloads(), 1);
  EXPECT_EQ(colour_at(banner), before) << "the banner stayed";
  EXPECT_GE(log_lines_with(seq, "are mended"), 1);
}

TEST_F(LiveEditingTest, TheInspectorWritesAPickedFieldIntoTheSceneFileWhichReloadsWithIt) {
  cafe_app::Inspector& inspector = frontend_->inspector();
  open_inspector();
  ASSERT_TRUE(inspector.open());

  // The ray from the camera through the middle of the view meets the box; the title is an
  // element of the interface.
  const glm::vec2 s = frontend_->screen();
  ASSERT_TRUE(inspector.pick(*frontend_, s * 0.5f));
  EXPECT_EQ(inspector.selected(*frontend_)->path(), "Box");
  ASSERT_TRUE(inspector.pick(*frontend_, {s.x * 0.25f, 20.0f}));
  EXPECT_EQ(inspector.selected(*frontend_)->path(), "Canvas/Title");

  ASSERT_TRUE(inspector.edit(*frontend_, "Text", "text"));
  EXPECT_EQ(inspector.edit_text(), "\"Before\"") << "the value as the file writes it";
  inspector.edit_text() = "\"Picked\"";
  inspector.commit(*frontend_);
  EXPECT_FALSE(inspector.status_is_problem()) << inspector.status();
  const std::string written = cafe_test::file_text(scene_file());
  EXPECT_EQ(engine::canonical_scene_text(json::parse(written)), written);
  play(*frontend_, 0.5);
  EXPECT_EQ(title(*frontend_), "Picked");
  EXPECT_EQ(inspector.selected(*frontend_)->path(), "Canvas/Title")
      << "the pick outlives the reload";

  // A value the scene refuses is not written, and says why.
  ASSERT_TRUE(inspector.edit(*frontend_, "Text", "fontSize"));
  inspector.edit_text() = "big";
  inspector.commit(*frontend_);
  EXPECT_TRUE(inspector.status_is_problem());
  EXPECT_NE(inspector.status().find("Text.fontSize"), std::string::npos) << inspector.status();
  EXPECT_EQ(cafe_test::file_text(scene_file()), written);
  EXPECT_TRUE(live().problems().empty());
}

// Ctrl and a key, pressed and released, and a frame for the window to take them.
void press_with_ctrl(cafe_app::Frontend& f, SDL_Keycode key, Uint16 more = 0) {
  for (bool down : {true, false}) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = static_cast<Uint16>(KMOD_LCTRL | more);
    SDL_PushEvent(&e);
  }
  play(f, 1.0 / 60.0);
}

glm::vec3 box_position(cafe_app::Frontend& f) {
  return cafe_test::object_named(f.engine(), "Box").transform().local_position();
}

TEST_F(LiveEditingTest, AnObjectMovedInTheInspectorIsSavedReloadedAndUndoneEditByEdit) {
  cafe_app::Inspector& inspector = frontend_->inspector();
  open_inspector();
  const std::string original = cafe_test::file_text(scene_file());
  ASSERT_TRUE(inspector.pick(*frontend_, frontend_->screen() * 0.5f));
  ASSERT_EQ(inspector.selected(*frontend_)->path(), "Box");

  // Two steps right, one up, a quarter turn, a field: each saved, each shown after the reload.
  press_with_ctrl(*frontend_, SDLK_RIGHT);
  press_with_ctrl(*frontend_, SDLK_RIGHT);
  press_with_ctrl(*frontend_, SDLK_PAGEUP);
  press_with_ctrl(*frontend_, SDLK_RIGHT, KMOD_LSHIFT);
  EXPECT_FALSE(inspector.status_is_problem()) << inspector.status();
  const std::string moved = cafe_test::file_text(scene_file());
  EXPECT_EQ(engine::canonical_scene_text(json::parse(moved)), moved);
  const json box = json::parse(moved)["objects"][1];
  EXPECT_EQ(box["position"], json({0.2, 1.7, 0})) << "millimetres, without the sums' noise";
  EXPECT_EQ(box["euler"], json({0, 15, 0}));
  play(*frontend_, 0.5);
  EXPECT_NEAR(glm::length(box_position(*frontend_) - glm::vec3(0.2f, 1.7f, 0)), 0.0f, 1e-5f)
      << "the scene reloaded with the saved place";
  ASSERT_EQ(inspector.selected(*frontend_)->path(), "Box") << "the pick outlives the reload";
  ASSERT_TRUE(inspector.edit(*frontend_, "MeshRenderer", "size"));
  inspector.edit_text() = "[2, 1, 1]";
  inspector.commit(*frontend_);
  EXPECT_EQ(inspector.undoable(), 5u);

  // Undo, last first: the size, the turn, then the moves, back to the file as it was.
  for (int i = 0; i < 5; ++i) press_with_ctrl(*frontend_, SDLK_z);
  EXPECT_FALSE(inspector.status_is_problem()) << inspector.status();
  EXPECT_EQ(cafe_test::file_text(scene_file()), original);
  play(*frontend_, 0.5);
  EXPECT_NEAR(glm::length(box_position(*frontend_) - glm::vec3(0, 1.6f, 0)), 0.0f, 1e-5f);
  EXPECT_FALSE(inspector.undo(*frontend_)) << "nothing more to undo";

  // What no file writes itself cannot be moved: the object is made while the game runs.
  inspector.select(&frontend_->engine().create_object("Made"));
  EXPECT_FALSE(inspector.nudge(*frontend_, "position", {1, 0, 0}));
  EXPECT_NE(inspector.status().find("is written in no scene file"), std::string::npos)
      << inspector.status();
  EXPECT_EQ(cafe_test::file_text(scene_file()), original);
}

TEST_F(LiveEditingTest, TheInspectorScrollsALongListAndShowsWhereItStands) {
  cafe_app::Inspector& inspector = frontend_->inspector();
  open_inspector();
  ASSERT_TRUE(inspector.open());
  // An object with more fields than the panel has rows.
  engine::SceneObject& crowded = frontend_->engine().create_object("Crowded");
  for (int i = 0; i < 12; ++i) crowded.add_component<engine::BoxCollider>();
  inspector.select(&crowded);

  // What the panel shows: its title, the text rows below it, and the scroll bar's two quads
  // (the track, then the thumb), the narrow quads at its right edge.
  struct Shown {
    std::string title;
    std::vector<std::string> rows;
    std::vector<cafe_app::Rect> bar;
  };
  const glm::vec2 s = frontend_->screen();
  auto shown = [&] {
    Shown out;
    for (const cafe_app::UiItem& item : inspector.items(*frontend_)) {
      if (item.kind == cafe_app::UiItem::Kind::Text && out.title.empty())
        out.title = item.text;
      else if (item.kind == cafe_app::UiItem::Kind::Text)
        out.rows.push_back(item.text);
      else if (item.rect.w < 8.0f && item.rect.x > s.x * 0.9f)
        out.bar.push_back(item.rect);
    }
    return out;
  };
  const Shown top = shown();
  ASSERT_EQ(top.title.rfind("Inspector (F1)  rows 2-", 0), 0u)
      << "twelve colliders make a list longer than the panel: " << top.title;
  const std::size_t page = top.rows.size();  // the rows below the title
  const std::size_t total = std::stoul(top.title.substr(top.title.find(" of ") + 4));
  ASSERT_GT(total, page + 1);
  const std::size_t last = total - 1 - page;
  EXPECT_EQ(top.title, "Inspector (F1)  rows 2-" + std::to_string(page + 1) + " of " +
                           std::to_string(total) + "  PgUp PgDn");
  ASSERT_EQ(top.bar.size(), 2u);
  EXPECT_FLOAT_EQ(top.bar[1].y, top.bar[0].y) << "the thumb starts at the top";

  // The panel's middle, in window pixels, for the wheel's pointer.
  const float k = frontend_->ui_scale();
  const cafe_app::Rect list{top.bar[0].x - s.x * 0.3f, top.bar[0].y, s.x * 0.3f, top.bar[0].h};
  const Uint32 window = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  auto wheel = [&](int notches, glm::vec2 at, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    e.wheel.y = notches;
    e.wheel.direction = direction;
    e.wheel.mouseX = static_cast<int>(at.x * k);
    e.wheel.mouseY = static_cast<int>(at.y * k);
    return inspector.handle_event(e, *frontend_);
  };
  auto key = [&](SDL_Keycode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    return inspector.handle_event(e, *frontend_);
  };
  const glm::vec2 over_panel = list.center();

  // Each step and where the list stands after it.
  struct Step {
    const char* what;
    std::function<bool()> act;
    bool taken;
    std::size_t scroll;
  };
  const Step steps[] = {
      {"wheel down over the panel", [&] { return wheel(-1, over_panel); }, true, 3},
      {"wheel over the view",
       [&] {
         return wheel(-1, {s.x * 0.2f, s.y * 0.5f});
       },
       false, 3},
      {"flipped wheel", [&] { return wheel(1, over_panel, SDL_MOUSEWHEEL_FLIPPED); }, true, 6},
      {"wheel up past the top", [&] { return wheel(5, over_panel); }, true, 0},
      {"page down", [&] { return key(SDLK_PAGEDOWN); }, true, std::min(page - 1, last)},
      {"end", [&] { return key(SDLK_END); }, true, last},
      {"page down at the end", [&] { return key(SDLK_PAGEDOWN); }, true, last},
      {"wheel down at the end", [&] { return wheel(-2, over_panel); }, true, last},
      {"home", [&] { return key(SDLK_HOME); }, true, 0},
      {"page up at the top", [&] { return key(SDLK_PAGEUP); }, true, 0},
      {"a key of the game", [&] { return key(SDLK_w); }, false, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(step.act(), step.taken);
    EXPECT_EQ(inspector.scroll(), step.scroll);
    const Shown now = shown();
    EXPECT_NE(now.title.find("rows " + std::to_string(step.scroll + 2) + "-" +
                             std::to_string(step.scroll + page + 1) + " of "),
              std::string::npos)
        << now.title;
  }

  // At the end the last field is on the bottom row and the thumb reaches the track's end.
  key(SDLK_END);
  const Shown end = shown();
  ASSERT_EQ(end.rows.size(), page);
  ASSERT_EQ(end.bar.size(), 2u);
  EXPECT_NEAR(end.bar[1].y + end.bar[1].h, end.bar[0].y + end.bar[0].h, 0.5f);
  EXPECT_GT(end.bar[1].y, top.bar[1].y);

  // A click on a scrolled row edits the field drawn there.
  const float row_height = end.bar[0].h / static_cast<float>(page);
  const std::string bottom = end.rows.back();
  ASSERT_NE(bottom.find(": "), std::string::npos) << bottom;
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.windowID = window;
  click.button.x = static_cast<int>(list.center().x * k);
  click.button.y = static_cast<int>((end.bar[0].y + end.bar[0].h - row_height * 0.5f) * k);
  ASSERT_TRUE(inspector.handle_event(click, *frontend_));
  ASSERT_TRUE(inspector.editing()) << "the bottom row is a field";
  EXPECT_EQ(shown().rows.back().rfind(bottom.substr(0, bottom.find(": ") + 2), 0), 0u)
      << "the field edited is the one the click was on";
  EXPECT_EQ(shown().rows.back().back(), '_') << shown().rows.back();
}

// The shipped scenes in a copy of the content folder: a level reloaded by an edit keeps its
// level, and the player stays where they were although the level's start puts them at its spawn.
TEST(LiveEditingShippedTest, ALevelReloadedByAnEditKeepsItsLevelAndThePlayersPlace) {
  const fs::path root =
      fs::temp_directory_path() / ("cafe-live-shipped-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy(cafe_test::AppContent::shipped(), root / "content", fs::copy_options::recursive);
  cafe_app::FrontendOptions o = cafe_test::AppContent::shipped_options(root / "data");
  o.run.content = root / "content";
  o.live_editing = true;
  {
    cafe_app::Frontend f(o);
    f.session().handle({{"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", 2}});
    f.session().handle({{"cmd", "load"}, {"scene", "Cafe"}});
    play_undrawn(f, 1.0);
    auto* player = fpskit::FirstPersonPlayer::find();
    ASSERT_NE(player, nullptr);
    const glm::vec3 spawn = player_position();
    player->teleport(spawn + glm::vec3(0.6f, 0.0f, 0.4f));
    player->object().transform().set_rotation(
        glm::angleAxis(glm::radians(33.0f), glm::vec3(0, 1, 0)));
    const glm::vec3 place = player_position();

    const fs::path cafe = root / "content" / "scenes" / "Cafe.json";
    json scene = json::parse(cafe_test::file_text(cafe));
    scene["objects"].push_back({{"name", "Live Edit Marker"}});
    std::ofstream(cafe, std::ios::binary) << engine::canonical_scene_text(scene);
    play_undrawn(f, 1.5);

    EXPECT_EQ(f.live_content()->reloads(), 1);
    EXPECT_TRUE(f.live_content()->problems().empty()) << f.live_content()->problems().front();
    EXPECT_EQ(f.engine().active_scene_name(), "Cafe");
    EXPECT_NO_THROW(cafe_test::object_named(f.engine(), "Live Edit Marker"));
    const json level = f.session().handle(
        {{"cmd", "field"}, {"component", "GamePlay"}, {"name", "currentLevelIndex"}});
    EXPECT_EQ(level.value("value", json()), 2) << level.dump();
    EXPECT_LT(glm::distance(player_position(), place), 0.05f) << "put back at the level's spawn";
    EXPECT_GT(glm::distance(player_position(), spawn), 0.5f);
  }
  fs::remove_all(root);
}

}  // namespace

/*
 * Builds a "Cafe" scene in code or from the shipped content and gives gameplay tests an engine to
 * run it in. GameplayTest hands the engine a builder that runs on each load of the scene, so a
 * restart or a next level builds it afresh, and customize_ can alter the result before its first
 * frame. A test sets its preferences and customize_, calls start_level, then steps frames and acts
 * on the controller through gp(). What happened is read back from scene objects and from the
 * engine's trace, where mark() gives the point from which later events are counted.
 */
#pragma once
// Gameplay tests run the "Cafe" scene the way the game does: the level index is put into
// MainMenuGame::WhichLevelLoad and the scene is loaded, so creation, the first frame and every
// reload (restart, next level) go through the engine. Two scenes serve:
//   - a small fixture made in code from the controller's own field list: every object field gets
//     an object named after it, every component field an object carrying that component;
//   - the shipped content/scenes/Cafe.json.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/gameplay/GamePlay.hpp"
#include "game/gameplay/LevelTable.hpp"
#include "game/gameplay/Level_N_TaskManager.hpp"
#include "game/gameplay/TimerGame.hpp"
#include "game/menus/MainMenuGame.hpp"
#include "game/register.hpp"
#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/fpskit/kit.hpp"
#include "platform/input/touch_input.hpp"
#include "tests/support/story_tasks.hpp"
#include "tests/support/test_engine.hpp"

namespace gameplay_test {

// $CAFE_CONTENT, or the working directory's "content" (the tests run in the source tree). Not
// found from __FILE__: a compiler cache shared between checkouts makes that path relative.
inline std::filesystem::path content_folder() {
  return cafe_test::shipped_content();
}

// Each marker gets its own place, and none is at the origin: i = 3 gives (31, 0, 5). A player
// position therefore tells which marker was used.
inline glm::vec3 spawn_position(int i) {
  return {10.0f * static_cast<float>(i) + 1.0f, 0.0f, 5.0f};
}

// The fixture plays the shipped level table: what each level sets up is data, and the tests
// follow the rows the game ships.
inline void load_shipped_level_table(LevelTable& table) {
  // The rows are decoded straight into the table's own "levels" field, found by name through the
  // registry. The lookups are not tested for null, so the types must be registered first; the
  // GameplayTest constructor does that before any scene is built.
  const engine::TypeInfo* type = engine::Registry::instance().find(LevelTable::kTypeName);
  const engine::FieldInfo* levels = type->find_field("levels");
  engine::DecodeContext ctx;
  engine::decode_value(levels->type, levels->of(type->self(table)), cafe_test::shipped_level_rows(),
                       ctx, "levels");
  // Decoding errors collect in ctx, so they have to be looked at here. The first one is thrown,
  // which stops the scene build instead of letting tests run on rows that did not decode.
  if (!ctx.errors.empty())
    throw std::runtime_error("the shipped level table: " + ctx.errors.front());
}

// The fixture scene. Objects that start switched off in a real scene (cutscenes, result screens,
// notices, the new cafe) start off here too.
inline void build_fixture(engine::Engine& e) {
  using engine::FieldKind;
  // The controller comes first because everything below is wired into its fields.
  engine::SceneObject& controller = e.create_object("GamePlayController");
  auto* gp = controller.add_component<GamePlay>();
  const engine::TypeInfo* type = engine::Registry::instance().find(GamePlay::kTypeName);
  void* self = type->self(*gp);
  // Walks the registered fields and gives each reference a target of its own. The code after this
  // loop dereferences such references without testing them, so it has to stay behind the loop.
  // Naming the objects after their fields is also what lets tests look them up by field name, as
  // in audio_ops("BottleSprayUp", ...).
  for (const auto& f : type->fields) {
    if (f.type.kind == FieldKind::Object) {
      *static_cast<engine::ObjectRef*>(f.of(self)) = e.create_object(f.name).handle();
    } else if (f.type.kind == FieldKind::ComponentRef) {
      // The component type is known only as a name in the field's type, so its TypeInfo creates
      // the instance. It is attached to an object before the field is pointed at it.
      engine::SceneObject& o = e.create_object(f.name);
      const engine::TypeInfo* ct = engine::Registry::instance().find(f.type.component_type);
      engine::Component* c = o.attach(ct->create());
      f.type.set_component(f.of(self), c);
    } else if (f.type.kind == FieldKind::Material) {
      // A separate material for each field, so that changing one does not show in another.
      auto m = std::make_shared<engine::Material>();
      m->name = f.name;
      *static_cast<std::shared_ptr<engine::Material>*>(f.of(self)) = m;
    }
  }
  // Replaces whatever the list held with n new objects named "name[0]" to "name[n-1]", placed
  // under parent when one is given.
  auto make_list = [&](std::vector<engine::ObjectRef>& list, const std::string& name, int n,
                       engine::SceneObject* parent = nullptr) {
    list.clear();
    for (int i = 0; i < n; ++i)
      list.push_back(e.create_object(name + "[" + std::to_string(i) + "]", parent).handle());
  };
  // Indices 0 to 14 exist. The list must be filled before the garbage and the fires below, which
  // are parented to containers 4 and 9.
  make_list(gp->Levels_Container, "Levels_Container", 15);
  // With every container off at the start, the one a test finds active was switched on by the
  // controller.
  for (auto& c : gp->Levels_Container) c->set_active(false);
  make_list(gp->story.All_Lights_Level3, "All_Lights_Level3", 3);
  for (auto& l : gp->story.All_Lights_Level3) l->set_active(false);
  make_list(gp->story.KeyImages, "KeyImages", 3);
  // Sprite names tell the three key pictures apart: KeyImages[0] carries KeyRed, [1] KeyGreen and
  // [2] KeyBlue.
  const char* key_colours[] = {"KeyRed", "KeyGreen", "KeyBlue"};
  for (int i = 0; i < 3; ++i) {
    auto* image = gp->story.KeyImages[static_cast<std::size_t>(i)]->add_component<engine::Image>();
    image->sprite = std::make_shared<engine::Sprite>();
    image->sprite->name = key_colours[i];
  }
  // Nine pieces is the number the garbage check asks for. As children of container 4 they are
  // inactive in the hierarchy whenever that container is off, whatever their own flag says.
  make_list(gp->levelObjects.Garbage_Level5, "Garbage_Level5", 9, gp->Levels_Container[4].get());
  for (auto* fire : {&gp->levelObjects.Fire1, &gp->levelObjects.Fire2, &gp->levelObjects.Fire3,
                     &gp->levelObjects.Fire4, &gp->levelObjects.Fire5})
    (*fire)->set_parent(gp->Levels_Container[9].get(), false);

  // The player rig, with the held items under it.
  engine::SceneObject& rig = e.create_object("allCar[0]");
  // The single rig stands for both allCar[0] and FPSPlayer_Obj. Moving allCar[0] in a test
  // therefore moves the player.
  rig.set_tag("Player");
  rig.add_component<fpskit::FirstPersonPlayer>();
  rig.add_component<fpskit::FirstPersonInput>();
  auto* body = rig.add_component<engine::BoxCollider>();
  body->size = {0.6f, 1.8f, 0.6f};
  rig.add_component<engine::Rigidbody>()->isKinematic = true;
  // Attached through the registry by type name, so this needs PlayerEvents to be registered.
  rig.attach(engine::Registry::instance().find("PlayerEvents")->create());
  gp->allCar = {rig.handle()};
  gp->FPSPlayer_Obj = rig.handle();
  // Leaves CurrentController empty, whatever the field loop put there.
  gp->CurrentController.reset();
  // HeldWeapon holds the carried flag that GameplayTest::carried() reads, so each item passed to
  // that helper needs one.
  for (auto* item :
       {&gp->levelObjects.Bat_FPS, &gp->levelObjects.Mop_FPS, &gp->levelObjects.Chairs_FPS,
        &gp->levelObjects.Nothing_FPS, &gp->levelObjects.Fire_Extinghser}) {
    (*item)->add_component<fpskit::HeldWeapon>();
    (*item)->set_parent(&rig, false);
  }
  // The smoke starts hidden, so a test that finds it active knows the spray step switched it on.
  gp->levelObjects.Smoke_Fire_Extinghser->set_active(false);

  // The order matters: entry i receives spawn_position(i) and a turn of 10 * i degrees about the y
  // axis. LevelSpawnPosition3 thus stands at x = 31, turned by 30 degrees.
  const engine::ObjectRef markers[] = {gp->LevelSpawnPosition0, gp->LevelSpawnPosition1,
                                       gp->LevelSpawnPosition2, gp->LevelSpawnPosition3,
                                       gp->LevelSpawnPosition4, gp->LevelSpawnPosition5,
                                       gp->LevelSpawnPosition6, gp->LevelSpawnPosition7,
                                       gp->LevelSpawnPosition8, gp->LevelSpawnPosition9};
  for (int i = 0; i < 10; ++i) {
    markers[i]->transform().set_position(spawn_position(i));
    markers[i]->transform().set_euler_angles({0.0f, 10.0f * static_cast<float>(i), 0.0f});
  }
  // Differs from each spawn marker, which have z = 5, so a player put at the checkpoint cannot be
  // mistaken for one put at a level start.
  gp->levelObjects.LastCheckPointPosition->transform().set_position({7.0f, 0.0f, -3.0f});

  gp->hud.CrossHair->add_component<engine::Image>();
  gp->story.KeyDisplayImage->add_component<engine::Image>()->color = {1, 1, 1, 0.3f};
  for (auto* r : {&gp->story.Level7_MonitorScreen1, &gp->story.Level7_MonitorScreen2,
                  &gp->story.Level7_MonitorScreen3, &gp->story.Bulb1_Level3,
                  &gp->story.Bulb2_Level3, &gp->story.Bulb3_Level3})
    (*r)->add_component<engine::MeshRenderer>();
  // Starts disabled so that the expiry of the level clock can be seen to enable it.
  gp->hud.Hint_UI->add_component<engine::Animation>()->set_enabled(false);
  gp->outcome.rewardButton->add_component<engine::Button>();
  gp->audio.OldGameplaySound->add_component<engine::AudioSource>()->loop = true;
  gp->audio.NewGameplaySound->add_component<engine::AudioSource>()->loop = true;
  // A looping source does not run out by itself. The spray sound keeps playing for as long as fire
  // is held, and its end has to come from a stop.
  gp->audio.BottleSprayUp.get()->loop = true;
  gp->hud.FadeCanvasGroup->object().add_component<engine::Image>();

  // Switching these off gives later checks their meaning: LevelComplete or GameOver found active
  // is then the work of the controller. The references are dereferenced here, so they must be set
  // by now.
  for (auto* off : {&gp->story.Dreaming_CutScene,
                    &gp->story.WakingUp_CutScene,
                    &gp->story.SkipCutSceneButton1,
                    &gp->story.SkipCutSceneButton2,
                    &gp->story.ComingBackFromHome_CutScene,
                    &gp->story.FireAI_CutScene,
                    &gp->story.New_House,
                    &gp->story.All_Lights_CutScene,
                    &gp->story.SittingOnPC_CutScene,
                    &gp->story.MiniGameStart,
                    &gp->story.HorseComingWithBoxes,
                    &gp->story.UserComingIn_CutScene,
                    &gp->story.LevelCompleteCutScene,
                    &gp->hud.AttackButtonLevel5,
                    &gp->outcome.LevelComplete,
                    &gp->outcome.GameOver,
                    &gp->outcome.TimerOverText,
                    &gp->outcome.DoYouReallyWannaWatchAd,
                    &gp->outcome.DoubleRewardConfirmationPopUp,
                    &gp->outcome.NoAdAvailable,
                    &gp->outcome.NoInternetConnection,
                    &gp->outcome.LastLevelMainMenu,
                    &gp->outcome.RestartLastlevel,
                    &gp->outcome.WellDoneImage,
                    &gp->hud.LoadingScreenPanel,
                    &gp->hud.PausePanel,
                    &gp->hud.LoadingAdImage,
                    &gp->hud.HintTextDisplay})
    (*off)->set_active(false);
  // Known starting values for the tests; the lives text is expected to read "3" before a test
  // changes Lives.
  gp->outcome.Final_Coins = 100;
  gp->outcome.Lives = 3;

  // The task manager gets its own object, two text targets and the story tasks, so it is complete
  // before the first frame runs.
  engine::SceneObject& tasks = e.create_object("Level_N_TaskManager");
  auto* tm = tasks.add_component<Level_N_TaskManager>();
  tm->Level_Number_Text = e.create_object("Level_Number_Text").add_component<engine::Text>();
  tm->Task_Descriptions_Text =
      e.create_object("Task_Descriptions_Text").add_component<engine::Text>();
  tm->Task_Descriptions = cafe_test::story_tasks();
  // Dereferences levelTable, which therefore has to be set before this call.
  load_shipped_level_table(*gp->levelTable);
}

// The controller of a scene being built (GamePlay::Instance is set only on its first frame).
inline GamePlay& built_gameplay(engine::Engine& e) {
  // Takes the first controller met; the visit goes on over the remaining objects, but found keeps
  // its value. Suited to customize_, which runs before the first frame, when gp() cannot be used
  // yet for the new scene.
  GamePlay* found = nullptr;
  e.for_each_object([&](engine::SceneObject& o) {
    if (!found) found = o.get_component<GamePlay>();
  });
  if (!found) throw std::runtime_error("the scene has no GamePlay");
  return *found;
}

enum class SceneSource { Fixture, Shipped };

// Base of the gameplay tests. Constructing it loads no scene, which leaves room to set preferences
// and customize_ before start_level.
class GameplayTest : public cafe_test::EngineTest {
 protected:
  // Types are registered before anything can be built, since build_fixture finds them by name.
  // Touch input is static and could carry a held axis over from another test, so it is reset here
  // and again in the destructor. An engine already held is destroyed before the new one is made.
  explicit GameplayTest(SceneSource source = SceneSource::Fixture) : source_(source) {
    game::register_all();
    input::TouchInput::reset();
    engine_.reset();
    engine::EngineConfig config;
    config.build_scenes = {"MainMenu", "Scooter Selection", "Cafe"};
    // Captures this and reads source_ and customize_ at each load, so a customize_ set between two
    // loads applies to the second.
    config.builder = [this](engine::Engine& e, const std::string& name) {
      if (name != "Cafe") return;  // the menu is not part of these tests: an empty scene stands in
      if (source_ == SceneSource::Shipped) {
        // Opened on the first shipped load and kept, so reloads within a test reuse the same
        // library.
        if (!library_) library_ = std::make_unique<engine::SceneLibrary>(content_folder());
        library_->build(e, name);
      } else {
        build_fixture(e);
      }
      // Runs last, on the finished scene, so it can change or replace what the build set up.
      if (customize_) customize_(e);
    };
    engine_ = std::make_unique<engine::Engine>(config);
  }
  ~GameplayTest() override { input::TouchInput::reset(); }

  // Loads "Cafe" for level `index` and runs its first frame; start_time() is that frame's time.
  void start_level(int index) {
    // The index has to be in place before the load, because the controller starts the level on its
    // first frame. That frame also sets GamePlay::Instance, so gp() works once this returns.
    MainMenuGame::WhichLevelLoad = index;
    engine().load_now("Cafe");
    frames(1);
    start_time_ = engine().time();
  }
  // Steps frames until `t` scaled seconds have passed since the first frame.
  void run_until(double t) {
    // t counts from the first frame, not from the call: run_until(1.0) after run_until(0.2) adds
    // 0.8 s, and a moment already past steps nothing. The small margin keeps rounding from costing
    // an extra frame. The guard ends the loop after 100000 frames, since a time scale of 0 would
    // otherwise keep it running forever.
    for (int guard = 0; guard < 100000 && engine().time() - start_time_ + 1e-9 < t; ++guard)
      frames(1);
  }
  double since_start() const { return engine_->time() - start_time_; }
  double start_time() const { return start_time_; }

  GamePlay& gp() {
    // Throws instead of returning null, so a scene without a running controller fails with a
    // message.
    GamePlay* g = GamePlay::Instance.get().get();
    if (!g) throw std::runtime_error("no GamePlay instance");
    return *g;
  }
  engine::SceneObject& find(const std::string& name) {
    // The first object with exactly this name wins. Objects already marked for destruction are
    // passed over, and a missing name throws.
    engine::SceneObject* found = nullptr;
    engine().for_each_object([&](engine::SceneObject& o) {
      if (!found && o.name() == name && !o.pending_destroy()) found = &o;
    });
    if (!found) throw std::runtime_error("no object named " + name);
    return *found;
  }
  // True only when the object's parents are active too, so a garbage piece under a switched-off
  // container reads as inactive.
  bool active(const std::string& name) { return find(name).active_in_hierarchy(); }
  bool active(const engine::ObjectRef& ref) { return engine::is_active(ref); }
  // The placeholder makes an empty handle show up as a readable mismatch in a comparison.
  std::string text(const engine::Handle<engine::Text>& t) { return t ? t->text : "<unset>"; }
  std::string text_of(const std::string& name) {
    auto* t = find(name).get_component<engine::Text>();
    return t ? t->text : "<no text>";
  }
  Level_N_TaskManager& tasks() { return *Level_N_TaskManager::Instance.get(); }
  // The item must have a HeldWeapon, as the five items under the rig do.
  bool carried(const engine::ObjectRef& item) {
    return item->get_component<fpskit::HeldWeapon>()->carried;
  }

  // since is a trace sequence number as returned by mark(); the default 0 takes in the trace from
  // its start.
  std::vector<engine::TraceEvent> events(const std::string& kind, std::uint64_t since = 0) const {
    std::vector<engine::TraceEvent> out;
    for (auto& e : engine_->trace().since(since))
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  // Design identifiers and progression events, as "design LevelStart:levelNumber:4" and
  // "progression start GamePlay Level 4", in order.
  std::vector<std::string> analytics(std::uint64_t since = 0) const {
    // A progression line ends in the event's score: "progression start GamePlay Level 5" has score
    // 5, and an event without a score ends in -1. Events of other types are left out.
    std::vector<std::string> out;
    for (auto& e : events("analytics", since)) {
      const auto& d = e.data;
      std::string type = d.value("type", "");
      if (type == "design")
        out.push_back("design " + d.value("id", ""));
      else if (type == "progression")
        out.push_back("progression " + d.value("status", "") + " " + d.value("p1", "") + " " +
                      d.value("p2", "") + " " + std::to_string(d.value("score", -1)));
    }
    return out;
  }
  int vibrations(std::uint64_t since = 0) const {
    return static_cast<int>(events("vibrate", since).size());
  }
  // The trace names a source by its path, so the name must be the whole path or its last part. The
  // slash in tail keeps "BottleSprayUp" from matching "Rig/OldBottleSprayUp". The size test comes
  // first because the subtraction would wrap around for a path shorter than tail.
  int audio_ops(const std::string& source_name, const std::string& op,
                std::uint64_t since = 0) const {
    int n = 0;
    for (auto& e : events("audio", since)) {
      std::string path = e.data.value("source", "");
      const std::string tail = "/" + source_name;
      bool same =
          path == source_name || (path.size() > tail.size() &&
                                  path.compare(path.size() - tail.size(), tail.size(), tail) == 0);
      if (same && e.data.value("op", "") == op) ++n;
    }
    return n;
  }
  // Take it just before the action under test: events recorded from then on count, earlier ones do
  // not.
  std::uint64_t mark() const { return engine_->trace().next_seq(); }

  SceneSource source_;
  // Stays in force for later loads, reloads included, until it is replaced; anything it captures
  // must live that long.
  std::function<void(engine::Engine&)> customize_;
  std::unique_ptr<engine::SceneLibrary> library_;
  double start_time_ = 0.0;
};

}  // namespace gameplay_test

#include "apps/automation/content/scene_audit.hpp"

#include <array>
#include <functional>
#include <set>
#include <string_view>
#include <utility>

#include "apps/automation/autoplay/navigation.hpp"
#include "game/gameplay/GamePlay.hpp"
#include "game/gameplay/LevelTable.hpp"
#include "game/gameplay/Level_N_TaskManager.hpp"
#include "game/menus/MainMenuGame.hpp"
#include "game/register.hpp"
#include "game/tags.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/input/touch_controls.hpp"

namespace runner {

namespace {

// Controllers whose steps read every reference they hold; the scene must assign them all.
constexpr std::array<std::string_view, 6> kFullyAssigned = {
    "GamePlay",  "MainMenuGame", "PurchasingSelection", "Level_N_TaskManager",
    "TimerGame", "EconomySystem"};

// Components that add a listener in code to the button on their own object.
constexpr std::array<std::string_view, 2> kListenerOwners = {"PushTheButton", "ZelIconAds"};

// Every tag the rules compare, with a rule that compares it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kComparedTags = {{
    {tags::kPlayer, "the course objects and the opponents (the player)"},
    {tags::kLevel1WayPoint1, "PlayerEvents (level index 0)"},
    {tags::kLevel2WayPoint1, "PlayerEvents (level index 1)"},
    {tags::kLevel6WayPoint1, "PlayerEvents (level index 5)"},
    {tags::kSwitchBoard, "the use check (lights)"},
    {tags::kStartCpu, "the use check (customer)"},
    {tags::kGarbage, "the use check (cleaning)"},
    {tags::kFire, "the use check (fires)"},
    {tags::kFlesh, "the use check (strikes)"},
    {tags::kDoor, "the use check (room doors)"},
    {tags::kDoor2, "the use check (second room door)"},
    {tags::kDoorTheater, "the use check (theatre door)"},
    {tags::kChairs[0], "the use check (chair 1)"},
    {tags::kChairs[1], "the use check (chair 2)"},
    {tags::kChairs[2], "the use check (chair 3)"},
    {tags::kChairs[3], "the use check (chair 4)"},
    {tags::kChairPlaces[0], "the use check (place 1)"},
    {tags::kChairPlaces[1], "the use check (place 2)"},
    {tags::kChairPlaces[2], "the use check (place 3)"},
    {tags::kChairPlaces[3], "the use check (place 4)"},
    {tags::kIconAd, "MainMenuGame.IconAdCanvasActivator"},
    {tags::kCameraHandler, "CutSceneBike"},
    {tags::kBody, "GamePlay.EngineSound"},
    {tags::kPipe, "the pipe rule"},
    {tags::kUsable, "the use check (things)"},
}};

bool holds_references(const engine::FieldType& t) {
  switch (t.kind) {
    case engine::FieldKind::Object:
    case engine::FieldKind::ComponentRef:
    case engine::FieldKind::Material:
    case engine::FieldKind::Sprite:
      return true;
    case engine::FieldKind::List:
      return holds_references(*t.element);
    case engine::FieldKind::Struct:
      for (auto& m : t.members)
        if (holds_references(m.type)) return true;
      return false;
    default:
      return false;
  }
}

// An object as the audit names it: its path, and the template instance it came from, if any.
std::string from_template(const engine::SceneObject& o) {
  return o.origin().empty() ? std::string() : " (" + o.origin() + ")";
}
std::string quoted(const engine::SceneObject& o) {
  return "'" + o.path() + "'" + from_template(o);
}

class Auditor {
 public:
  explicit Auditor(SceneAudit& report) : report_(report) {}

  void scene(const std::string& name, engine::Engine& e) {
    scene_ = name;
    e.for_each_object([&](engine::SceneObject& o) {
      tags_.insert(o.tag());
      for (auto& c : o.components()) {
        const engine::TypeInfo* type = c->type();
        if (!type) continue;
        if (std::find(kFullyAssigned.begin(), kFullyAssigned.end(), type->name) !=
            kFullyAssigned.end())
          for (auto& f : type->fields)
            if (holds_references(f.type))
              check(f.type, f.of(type->self(*c)),
                    o.path() + from_template(o) + " " + type->name + "." + f.name);
        if (auto* button = dynamic_cast<engine::Button*>(c.get())) this->button(o, *button);
      }
    });
  }

  void tags() {
    for (auto& [tag, reader] : kComparedTags) {
      ++report_.tags;
      if (!tags_.count(std::string(tag)))
        report_.problems.push_back("no object of any scene is tagged \"" + std::string(tag) +
                                   "\", which " + std::string(reader) + " compares");
    }
  }

 private:
  void problem(const std::string& text) { report_.problems.push_back(scene_ + ": " + text); }

  // Every reference in a field, element by element.
  void check(const engine::FieldType& t, void* address, const std::string& where) {
    switch (t.kind) {
      case engine::FieldKind::Object:
        ++report_.references;
        if (!static_cast<engine::ObjectRef*>(address)->get()) problem(where + " is not assigned");
        break;
      case engine::FieldKind::ComponentRef:
        ++report_.references;
        if (!t.get_component(address)) problem(where + " is not assigned");
        break;
      case engine::FieldKind::Material:
        ++report_.references;
        if (!*static_cast<std::shared_ptr<engine::Material>*>(address))
          problem(where + " has no material");
        break;
      case engine::FieldKind::Sprite:
        ++report_.references;
        if (!*static_cast<std::shared_ptr<engine::Sprite>*>(address))
          problem(where + " has no sprite");
        break;
      case engine::FieldKind::List: {
        const std::size_t n = t.size(address);
        if (n == 0) problem(where + " is an empty list");
        for (std::size_t i = 0; i < n; ++i)
          check(*t.element, t.at(address, i), where + "[" + std::to_string(i) + "]");
        break;
      }
      case engine::FieldKind::Struct:
        for (auto& m : t.members)
          if (holds_references(m.type)) check(m.type, m.of(address), where + "." + m.name);
        break;
      default:
        break;
    }
  }

  void button(const engine::SceneObject& o, const engine::Button& b) {
    ++report_.buttons;
    ButtonBinding& binding = report_.bindings.emplace_back(ButtonBinding{scene_, o.name(), {}, {}});
    for (const auto& call : b.onClick) {
      const engine::SceneObject* target = call.target.get();
      const nlohmann::json arg = engine::encode_arg(call.arg);
      binding.calls.push_back({target ? target->name() : std::string("nothing"), call.component,
                               call.op, arg.is_null() ? std::string() : arg.dump()});
    }
    if (!b.onClick.empty()) return;
    for (auto owner : kListenerOwners)
      if (o.get_component(owner)) {
        binding.otherwise = "listened to in code by `" + std::string(owner) + "`";
        return;
      }
    // An on-screen control: the touch-input layer holds its axis while a finger is on it.
    if (auto* axis = o.get_component<input::TouchAxisButton>()) {
      binding.otherwise = "holds the \"" + axis->axis + "\" axis while touched";
      return;
    }
    binding.otherwise = "nothing";
    problem("the Button of " + quoted(o) +
            " has no onClick binding and no component on its object that listens to it");
  }

  SceneAudit& report_;
  std::string scene_;
  std::set<std::string> tags_;
};

// GamePlay.LevelSpawnPosition0 to 9.
constexpr std::size_t kStartMarkers = 10;

// The story levels' start markers, each checked in the level it starts: the scene as the game
// has it once the level's container is on (its first frame run), with the walker's body at the
// marker. Nothing solid may reach into the body, and a floor must hold it up.
class SpawnAuditor {
 public:
  explicit SpawnAuditor(SceneAudit& report) : report_(report) {}

  void level(const std::string& scene, engine::Engine& e, int index) {
    GamePlay* gameplay = nullptr;
    e.for_each_object([&](engine::SceneObject& o) {
      if (!gameplay) gameplay = o.get_component<GamePlay>();
    });
    if (!gameplay) return;
    const engine::ObjectRef markers[] = {
        gameplay->LevelSpawnPosition0, gameplay->LevelSpawnPosition1, gameplay->LevelSpawnPosition2,
        gameplay->LevelSpawnPosition3, gameplay->LevelSpawnPosition4, gameplay->LevelSpawnPosition5,
        gameplay->LevelSpawnPosition6, gameplay->LevelSpawnPosition7, gameplay->LevelSpawnPosition8,
        gameplay->LevelSpawnPosition9};
    const engine::SceneObject* marker = markers[index].get();
    if (!marker) return;  // the reference check reports it
    ++report_.spawns;
    const glm::vec3 feet = marker->transform().position();
    const fpskit::FirstPersonPlayer* player = fpskit::FirstPersonPlayer::find();
    nav::Body body;
    if (player) {
      // The body is the player's own collider's width and height, where the rig has one.
      if (auto* box = player->object().get_component<engine::BoxCollider>()) {
        body.radius = std::min(box->size.x, box->size.z) * 0.5f;
        body.height = box->size.y;
      }
    }
    bool floor = false;
    std::vector<std::string> in_the_way;
    e.for_each_object([&](engine::SceneObject& o) {
      if (player && in_subtree(o, player->object())) return;
      for (auto& c : o.components()) {
        auto* collider = dynamic_cast<engine::Collider*>(c.get());
        if (!collider || collider->isTrigger || !collider->is_active_and_enabled()) continue;
        const engine::Bounds b = collider->world_bounds();
        const nav::Box box{b.min, b.max};
        if (nav::overlaps_body(box, feet, body)) in_the_way.push_back(quoted(o));
        if (nav::supports(box, feet, body)) floor = true;
      }
    });
    const std::string where = scene + ": level index " + std::to_string(index) + " starts at " +
                              quoted(*marker) + " " + describe(feet);
    for (auto& path : in_the_way)
      report_.problems.push_back(where + ", inside the solid collider of " + path);
    if (!floor) report_.problems.push_back(where + ", with no floor under it");
  }

 private:
  static bool in_subtree(const engine::SceneObject& o, const engine::SceneObject& root) {
    for (const engine::SceneObject* p = &o; p; p = p->parent())
      if (p == &root) return true;
    return false;
  }
  static std::string describe(glm::vec3 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buf;
  }
  SceneAudit& report_;
};

// The level table of the built gameplay scene: one row per level container, and a task and a
// start marker for each row that starts the story. Returns the level indexes that start the
// story, for the start-marker check. (An unassigned table is the reference check's to report.)
std::vector<int> story_starts(const std::string& scene, engine::Engine& e, SceneAudit& report) {
  GamePlay* gameplay = nullptr;
  Level_N_TaskManager* tasks = nullptr;
  e.for_each_object([&](engine::SceneObject& o) {
    if (!gameplay) gameplay = o.get_component<GamePlay>();
    if (!tasks) tasks = o.get_component<Level_N_TaskManager>();
  });
  if (!gameplay) return {};
  // A scene without a table of its own plays the story's.
  const LevelTable* table = gameplay->levelTable.get();
  const std::vector<LevelTable::Level>& levels = table ? table->levels : LevelTable::story();
  const std::string where =
      scene + ": the level table " + (table ? quoted(table->object()) : "of the story");
  const std::size_t containers = gameplay->Levels_Container.size();
  if (levels.size() < containers)
    report.problems.push_back(where + " has " + std::to_string(levels.size()) + " rows for " +
                              std::to_string(containers) +
                              " level containers; level indexes from " +
                              std::to_string(levels.size()) + " are not set up");
  std::vector<int> starts;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const LevelTable::Level& level = levels[i];
    if (!level.storyStart) continue;
    const std::string row = where + " row " + std::to_string(i);
    if (i >= kStartMarkers) {
      report.problems.push_back(row + " starts the story, but only level indexes 0 to " +
                                std::to_string(kStartMarkers - 1) +
                                " have a start marker (LevelSpawnPosition<index>)");
      continue;
    }
    const std::string* task = tasks ? tasks->task_of(static_cast<int>(i)) : nullptr;
    if (!task || task->empty())
      report.problems.push_back(row + " starts the story with no task in " +
                                "Level_N_TaskManager.Task_Descriptions");
    starts.push_back(static_cast<int>(i));
  }
  return starts;
}

// A run of its own, as the game starts it: statics at their initial values (set them after
// this), every scene of the build list built from the library.
engine::EngineConfig fresh_run(engine::SceneLibrary& library) {
  engine::NamedValues::reset_statics();
  engine::EngineConfig config;
  config.build_scenes = library.build_list();
  config.builder = [&library](engine::Engine& e, const std::string& s) { library.build(e, s); };
  return config;
}

}  // namespace

SceneAudit audit_scenes(const std::filesystem::path& content) {
  game::register_all();
  SceneAudit report;
  Auditor auditor(report);
  engine::SceneLibrary library(content);
  // What the scenes' own start-up steps log is not the audit's concern.
  auto previous = engine::Log::set_sink([](engine::LogLevel, std::string_view) {});
  for (const auto& scene : library.build_list()) {
    auto problems = engine::SceneLibrary::validate_file(library.file_of(scene));
    if (!problems.empty()) {
      report.problems.insert(report.problems.end(), problems.begin(), problems.end());
      continue;
    }
    // The scene built and created (its controllers' creation steps run), nothing stepped yet.
    engine::Engine e(fresh_run(library));
    e.load_now(scene);
    ++report.scenes;
    auditor.scene(scene, e);
    // The start markers, level by level, in a run of each level.
    if (scene != "Cafe") continue;
    SpawnAuditor spawns(report);
    for (int index : story_starts(scene, e, report)) {
      engine::EngineConfig config = fresh_run(library);
      MainMenuGame::WhichLevelLoad = index;
      engine::Engine level(std::move(config));
      level.load_now(scene);
      level.step_frame();
      spawns.level(scene, level, index);
    }
  }
  engine::NamedValues::reset_statics();
  engine::Log::set_sink(std::move(previous));
  auditor.tags();
  return report;
}

int run_audit(const std::filesystem::path& content, std::ostream& out) {
  SceneAudit report;
  try {
    report = audit_scenes(content);
  } catch (const engine::SceneError& e) {
    for (auto& p : e.problems()) out << p << '\n';
    return 1;
  }
  for (auto& p : report.problems) out << p << '\n';
  out << "audit: " << report.scenes << " scenes, " << report.references << " references, "
      << report.buttons << " buttons, " << report.tags << " compared tags, " << report.spawns
      << " level starts: "
      << (report.problems.empty() ? std::string("ok")
                                  : std::to_string(report.problems.size()) + " problems")
      << '\n';
  return report.problems.empty() ? 0 : 1;
}

}  // namespace runner

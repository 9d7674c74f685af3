#pragma once
// Where the player should go next, as a level's designer marks it: a LevelGoals object inside a
// level's container lists the level's objectives in order, each as the objects that stand for it
// (a door, the garbage, the fires). The current goal is the first step that is not done yet, and
// within it the nearest object the player can act on now (ahead of those that only count); the
// HUD draws a marker toward it and puts it on the minimap.
//
// A step is done once none of its objects is active any more (picked up, put out, reached), or
// once its `doneWhenActive` object is (the open leaf of a door). Where walls stand between the
// player and a step's objects, the designer adds `via` points (a doorway): the marker leads to
// each in turn until the player has come within `passedWithin` metres of it.
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/register.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/statics.hpp"

class LevelGoals : public engine::Component {
 public:
  static constexpr const char* kTypeName = "LevelGoals";

  struct Step {
    std::vector<engine::ObjectRef> targets;
    engine::ObjectRef doneWhenActive;
    std::vector<engine::ObjectRef> via;
    static void describe(engine::StructBuilder<Step>& s);
  };
  std::vector<Step> steps;
  float passedWithin = 1.2f;

  struct Goal {
    engine::SceneObject* target = nullptr;
    glm::vec3 position{0.0f};
    int step = 0;  // 0-based index into `steps`
  };
  // This level's goal for a player standing at `from`; none once every step is done. Via
  // points the player stands at count as passed from then on.
  std::optional<Goal> goal_from(glm::vec3 from);
  // The goal of the level being played (the newest LevelGoals active in the scene).
  static std::optional<Goal> current(glm::vec3 from);

  void on_enable() override;
  void on_disable() override;
  static void describe(engine::TypeBuilder<LevelGoals>& t);

 private:
  friend void game::register_cues();  // names serving_ among the run's values
  static inline engine::Static<engine::Handle<LevelGoals>> serving_{"LevelGoals.serving"};
  std::vector<std::size_t> passed_;  // per step: how many of its via points were passed
};

// Marks an interface element that the frontend draws itself: the minimap inside its rectangle,
// or the goal marker over the view.
class HudOverlay : public engine::Component {
 public:
  static constexpr const char* kTypeName = "HudOverlay";
  enum class Kind { Minimap, GoalMarker };
  Kind kind = Kind::Minimap;
  float metres = 24.0f;                           // Minimap: how many metres the map's width spans
  engine::Color color{1.0f, 0.25f, 0.85f, 1.0f};  // the goal's colour, on the view and the map
  HudOverlay() : engine::Component(engine::Steps::None) {}
  static void describe(engine::TypeBuilder<HudOverlay>& t);
};

#include "game/cues/LevelGoals.hpp"

#include <limits>

#include "platform/engine/components/physics.hpp"
#include "platform/fpskit/first_person_player.hpp"

namespace {

bool live(const engine::ObjectRef& o) {
  return o && o->active_in_hierarchy() && !o->pending_destroy();
}

// Where the marker points: the middle of what the player walks to and uses (the collider of a
// door's leaf, a person's body), not the object's origin at the hinge or the feet.
glm::vec3 aim_point(const engine::SceneObject& target) {
  const auto* collider = target.get_component_in_children<engine::Collider>();
  if (!collider || !collider->enabled()) return target.transform().position();
  const engine::Bounds b = collider->world_bounds();
  return (b.min + b.max) * 0.5f;
}

}  // namespace

void LevelGoals::Step::describe(engine::StructBuilder<Step>& s) {
  s.field("targets", &Step::targets)
      .field("doneWhenActive", &Step::doneWhenActive)
      .field("via", &Step::via);
}

std::optional<LevelGoals::Goal> LevelGoals::goal_from(glm::vec3 from) {
  passed_.resize(steps.size(), 0);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (live(step.doneWhenActive)) continue;
    // Objects the player can act on now come first (a chair's place while one is carried, not
    // the chairs that cannot be picked up meanwhile); the nearest of them is the goal.
    engine::SceneObject* best = nullptr;
    bool best_usable = false;
    float best_distance = std::numeric_limits<float>::max();
    for (const engine::ObjectRef& target : step.targets) {
      if (!live(target)) continue;
      const bool usable = fpskit::FirstPersonPlayer::is_usable_tag(target->tag());
      const float d = glm::distance(target->transform().position(), from);
      if ((usable && !best_usable) || (usable == best_usable && d < best_distance)) {
        best = target.get();
        best_usable = usable;
        best_distance = d;
      }
    }
    if (!best) continue;
    // On the way there, the next via point that is not passed yet (by the floor plan: height
    // does not count).
    std::size_t& passed = passed_[i];
    while (passed < step.via.size()) {
      const engine::ObjectRef& point = step.via[passed];
      if (!point) {
        ++passed;
        continue;
      }
      const glm::vec3 d = point->transform().position() - from;
      if (glm::length(glm::vec2(d.x, d.z)) > passedWithin)
        return Goal{point.get(), point->transform().position(), static_cast<int>(i)};
      ++passed;
    }
    return Goal{best, aim_point(*best), static_cast<int>(i)};
  }
  return std::nullopt;
}

std::optional<LevelGoals::Goal> LevelGoals::current(glm::vec3 from) {
  LevelGoals* goals = serving_.get().get();
  if (!goals || !goals->object().active_in_hierarchy()) return std::nullopt;
  return goals->goal_from(from);
}

void LevelGoals::on_enable() {
  serving_ = engine::Handle<LevelGoals>(this);
  passed_.clear();  // a level played again leads the way again
}

void LevelGoals::on_disable() {
  if (serving_.get().raw() == this) serving_ = engine::Handle<LevelGoals>();
}

void LevelGoals::describe(engine::TypeBuilder<LevelGoals>& t) {
  t.field("steps", &LevelGoals::steps).field("passedWithin", &LevelGoals::passedWithin);
}

void HudOverlay::describe(engine::TypeBuilder<HudOverlay>& t) {
  t.field("kind", &HudOverlay::kind, {"Minimap", "GoalMarker"})
      .field("metres", &HudOverlay::metres)
      .field("color", &HudOverlay::color);
}

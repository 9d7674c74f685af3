#include "game/level_objects/CourseHelpers.hpp"

#include "game/level_objects/level_sounds.hpp"
#include "game/tags.hpp"

void TutorialController::on_trigger_enter(engine::Collider& other) {
  if (!other.object().compare_tag(tags::kPlayer) || isOneTime) return;
  GamePlay* gp = level_objects::gameplay();
  // The marker stands on the mines' and the spikes' levels (indexes 1 and 2); no tutorial
  // panel of those levels is shown by it, so passing it only clears it away.
  if (!gp || (gp->currentLevelIndex != 1 && gp->currentLevelIndex != 2)) return;
  object().set_active(false);
  isOneTime = true;
}

void TutorialController::describe(engine::TypeBuilder<TutorialController>& t) {
  t.field("isOneTime", &TutorialController::isOneTime);
}

void RaycastHandler::on_physics_step() {
  const std::uint32_t mask = ~(1u << kIgnoredLayer);
  auto hit = engine::Engine::current().physics().raycast(
      transform().position(), -transform().up(), std::numeric_limits<float>::infinity(), mask);
  if (!hit) return;
  if (hit->distance > 0.5f) {
    isOneTime = true;
    // Nothing stores "StuntFirstTime", so every high jump runs at half speed.
    if (engine::Prefs::get_int(saved_state::key::kStuntFirstTime) == 0)
      engine::Time::set_time_scale(0.5f);
  } else if (hit->distance < 0.5f) {
    engine::Time::set_time_scale(1.0f);
    isOneTime = false;
  }
}

void RaycastHandler::describe(engine::TypeBuilder<RaycastHandler>& t) {
  t.field("isOneTime", &RaycastHandler::isOneTime);
}

void RotationHandler::on_physics_step() {
  glm::vec3 e = transform().euler_angles();
  if (e.z > 0.1f || e.z < -0.1f) transform().set_euler_angles(glm::vec3(e.x, e.y, 0.0f));
}

void RotationHandler::describe(engine::TypeBuilder<RotationHandler>& t) {
  t.field("isTrue", &RotationHandler::isTrue);
}

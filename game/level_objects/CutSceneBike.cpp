/*
 * Stages a short closing scene and then completes the level. The first frame does all the
 * choosing, by switching the referenced bikes and cameras on or off, and then starts a timed
 * sequence that calls GamePlay's LevelCompleteAction.
 */
#include "game/level_objects/CutSceneBike.hpp"

#include "game/level_objects/level_sounds.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/random.hpp"

void CutSceneBike::on_first_frame() {
  // Sets all three bikes on each call, so whatever the scene left active cannot show beside the
  // chosen one.
  auto show_bike = [this](int which) {
    engine::set_active(Bike1, which == 1);
    engine::set_active(Bike2, which == 2);
    engine::set_active(Bike3, which == 3);
  };
  // The first bike key that reads 0 wins; nothing stores them, so Bike1 is the one shown.
  if (engine::Prefs::get_int(saved_state::key::kBike1) == 0)
    show_bike(1);
  else if (engine::Prefs::get_int(saved_state::key::kBike2) == 0)
    show_bike(2);
  else if (engine::Prefs::get_int(saved_state::key::kBike3) == 0)
    show_bike(3);

  int camera = engine::Random::range(0, 4);
  const engine::ObjectRef* cameras[] = {&Camera1, &Camera2, &Camera3, &Camera4};
  // The draw is a zero-based index: 2 switches Camera3 on and the other three off.
  for (int i = 0; i < 4; ++i) engine::set_active(*cameras[i], i == camera);

  start_sequence(LevelComplete_Co());
}

engine::TimedSequence CutSceneBike::LevelComplete_Co() {
  co_await engine::Seconds(4);
  // GamePlay is looked up after the wait, so no pointer is held across the suspension.
  if (GamePlay* gp = level_objects::gameplay()) gp->LevelCompleteAction();
}

void CutSceneBike::describe(engine::TypeBuilder<CutSceneBike>& t) {
  t.field("Bike1", &CutSceneBike::Bike1)
      .field("Bike2", &CutSceneBike::Bike2)
      .field("Bike3", &CutSceneBike::Bike3)
      .field("Camera1", &CutSceneBike::Camera1)
      .field("Camera2", &CutSceneBike::Camera2)
      .field("Camera3", &CutSceneBike::Camera3)
      .field("Camera4", &CutSceneBike::Camera4);
  t.op("LevelComplete_Co", &CutSceneBike::LevelComplete_Co);
}

/*
 * Scales the turn by frame time, so speed is independent of frame rate: 30 degrees per second
 * takes 12 seconds a turn.
 */
#include "game/menus/Turntable.hpp"

#include "platform/engine/core/runtime.hpp"

void Turntable::on_frame() {
  transform().rotate(glm::vec3(0.0f, degreesPerSecond * engine::Time::delta_time(), 0.0f),
                     engine::Space::World);
}

void Turntable::describe(engine::TypeBuilder<Turntable>& t) {
  t.field("degreesPerSecond", &Turntable::degreesPerSecond);
}

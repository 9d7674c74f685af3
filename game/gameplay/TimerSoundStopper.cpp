/*
 * Sets the listener's volume to zero again on every frame.
 */
#include "game/gameplay/TimerSoundStopper.hpp"

#include "platform/engine/core/runtime.hpp"

void TimerSoundStopper::on_frame() {
  engine::Listener::set_volume(0.0f);
}

/*
 * Small independent components that scene objects carry: sound cues callable by name, a wearable
 * target that switches itself off, keypad buttons that broadcast their value, a handle to the
 * serving light handler, and a held tool that sweeps to and fro. PlayerInteraction wears down
 * Garage_Power while Fire is held on it, and the target goes inactive in its own frame step.
 * SweepWhileHeld derives its position and its end-of-stroke calls from one running phase, which
 * returns to zero on release.
 */
#include "game/level_objects/SmallBehaviours.hpp"

#include <algorithm>
#include <cmath>

#include "game/level_objects/level_sounds.hpp"
#include "game/tags.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/saturating.hpp"
#include "platform/input/touch_input.hpp"

using level_objects::play_if_sound_on;

void Animation_Events_Handler::SelfSound() {
  play_if_sound_on(&GamePlay::Audio::Truck_Gate_Missed_Sound);
}
void Animation_Events_Handler::StartedSound() {
  play_if_sound_on(&GamePlay::Audio::Truck_Gate_Start_DriveOff);
}
void Animation_Events_Handler::DoorHitSound() {
  play_if_sound_on(&GamePlay::Audio::Truck_Gate_Hit_Sound);
}

// Scene data binds to these strings, so renaming one breaks the bindings that use it.
void Animation_Events_Handler::describe(engine::TypeBuilder<Animation_Events_Handler>& t) {
  t.op("SelfSound", &Animation_Events_Handler::SelfSound)
      .op("StartedSound", &Animation_Events_Handler::StartedSound)
      .op("DoorHitSound", &Animation_Events_Handler::DoorHitSound);
}

void MopSounds::MopForward() {
  play_if_sound_on(&GamePlay::Audio::WiperForward);
}
void MopSounds::MopReverse() {
  play_if_sound_on(&GamePlay::Audio::WiperBackward);
}

void MopSounds::describe(engine::TypeBuilder<MopSounds>& t) {
  t.op("MopForward", &MopSounds::MopForward).op("MopReverse", &MopSounds::MopReverse);
}

// The switch-off waits for this step instead of happening inside wear(), so a caller can still use
// the object after wearing it down.
void Garage_Power::on_frame() {
  if (Power <= 0) object().set_active(false);
}

// Power is whole points, so the fraction is carried to the next call. At 0.4 points a call, the
// first two take nothing; the third reaches 1.2, takes 1 and carries 0.2. The negated test also
// turns away NaN.
void Garage_Power::wear(float seconds) {
  if (!(seconds > 0.0f)) return;
  const float points = seconds * kPointsPerSecond + carried_points_;
  // A hair under a whole point (a 1/60 s frame in float) still counts as one.
  const int whole = static_cast<int>(std::floor(points + 1e-3f));
  // Rounding up a hair can leave a tiny negative remainder, such as 0.9995 - 1, which is clamped
  // to zero.
  carried_points_ = std::max(0.0f, points - static_cast<float>(whole));
  Power = engine::saturating_sub(Power, whole);
}

void Garage_Power::describe(engine::TypeBuilder<Garage_Power>& t) {
  t.field("Power", &Garage_Power::Power);
}

PushTheButton::ButtonEvent PushTheButton::with_empty_handler() {
  ButtonEvent e;
  e.connect([](const std::string&) {});
  return e;
}

// Derives the value from the object's name, replacing what scene data held: "7_Key" gives position
// 1 and value "7", while "Enter" gives 5 and the whole name.
void PushTheButton::on_first_frame() {
  buttonName = object().name();
  // The scenes name every button with an underscore; a name without one keeps the whole name.
  std::size_t underscore = buttonName.find('_');
  devidePosition = underscore == std::string::npos ? static_cast<int>(buttonName.size())
                                                   : static_cast<int>(underscore);
  buttonValue = buttonName.substr(0, static_cast<std::size_t>(devidePosition));
  if (auto* button = object().get_component<engine::Button>())
    button->clicked.connect(*this, [this] { ButtonClicked(); });
}

// Sends the value worked out in on_first_frame, so a bound call made earlier sends whatever the
// field held.
void PushTheButton::ButtonClicked() {
  ButtonPressed.get().emit(buttonValue);
  engine::Log::info("ButtonPressed");
}

void PushTheButton::describe(engine::TypeBuilder<PushTheButton>& t) {
  t.field("devidePosition", &PushTheButton::devidePosition)
      .field("buttonName", &PushTheButton::buttonName)
      .field("buttonValue", &PushTheButton::buttonValue);
  t.op("ButtonClicked", &PushTheButton::ButtonClicked);
}

// The first handler to start keeps the place; a later one takes it only if the handle is empty by
// its own first frame.
void LightingHandler::on_first_frame() {
  if (!Instance.get()) Instance = engine::Handle<LightingHandler>(this);
}

void LightingHandler::describe(engine::TypeBuilder<LightingHandler>& t) {
  t.field("allLights", &LightingHandler::allLights);
}

void CameraMovement::on_frame() {
  (void)engine::Objects::find_with_tag(tags::kPlayer);
}

void SweepWhileHeld::on_first_frame() {
  rest_ = transform().local_position();
  rest_known_ = true;
}

void SweepWhileHeld::on_frame() {
  // Covers a frame step that comes before on_first_frame, since the sweep needs a known rest
  // position.
  if (!rest_known_) on_first_frame();
  const float dt = engine::Time::delta_time();
  // Release, or a frame without time, snaps back to rest and restarts the phase. An idle object is
  // not written to, so others may place it.
  if (input::TouchInput::get_axis(axis) != 1.0f || dt <= 0.0f) {
    if (phase_ != 0.0f) transform().set_local_position(rest_);
    phase_ = 0.0f;
    return;
  }
  const float before = phase_;
  phase_ += dt * sweepsPerSecond;
  // Out to the far end at a quarter sweep, back through rest to the near end at three quarters.
  const int ends_before = static_cast<int>(std::floor(before * 2.0f + 0.5f));
  // Numbers the stroke ends passed so far: phase 0.25 gives 1, 0.75 gives 2, 1.25 gives 3. Odd
  // ends are forward, even ones back. A slow frame from 0.2 to 0.8 passes ends 1 and 2, and the
  // loop runs both in order.
  const int ends_now = static_cast<int>(std::floor(phase_ * 2.0f + 0.5f));
  for (int end = ends_before + 1; end <= ends_now; ++end) {
    // A copy, so a call that changes the component's list does not disturb the loop.
    const engine::BoundCalls calls = end % 2 == 1 ? atForward : atBack;
    for (const auto& call : calls) call.invoke();
  }
  // Computed from rest instead of added up, so the sweep does not drift.
  transform().set_local_position(rest_ + reach * std::sin(6.2831853f * phase_));
}

// Disabling in mid-sweep must not leave the object displaced. Before rest is known there is
// nothing to restore.
void SweepWhileHeld::on_disable() {
  if (rest_known_) transform().set_local_position(rest_);
  phase_ = 0.0f;
}

void SweepWhileHeld::describe(engine::TypeBuilder<SweepWhileHeld>& t) {
  t.field("axis", &SweepWhileHeld::axis)
      .field("reach", &SweepWhileHeld::reach)
      .field("sweepsPerSecond", &SweepWhileHeld::sweepsPerSecond)
      .field("atForward", &SweepWhileHeld::atForward)
      .field("atBack", &SweepWhileHeld::atBack);
}

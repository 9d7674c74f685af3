#include "game/level_objects/SmallBehaviours.hpp"

#include <algorithm>
#include <cmath>

#include "game/level_objects/level_sounds.hpp"
#include "game/tags.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/saturating.hpp"

using level_objects::play_if_sound_on;

void Animation_Events_Handler::SelfSound() {
  play_if_sound_on(&GamePlay::Truck_Gate_Missed_Sound);
}
void Animation_Events_Handler::StartedSound() {
  play_if_sound_on(&GamePlay::Truck_Gate_Start_DriveOff);
}
void Animation_Events_Handler::DoorHitSound() {
  play_if_sound_on(&GamePlay::Truck_Gate_Hit_Sound);
}

void Animation_Events_Handler::describe(engine::TypeBuilder<Animation_Events_Handler>& t) {
  t.op("SelfSound", &Animation_Events_Handler::SelfSound)
      .op("StartedSound", &Animation_Events_Handler::StartedSound)
      .op("DoorHitSound", &Animation_Events_Handler::DoorHitSound);
}

void MopSounds::MopForward() {
  play_if_sound_on(&GamePlay::WiperForward);
}
void MopSounds::MopReverse() {
  play_if_sound_on(&GamePlay::WiperBackward);
}

void MopSounds::describe(engine::TypeBuilder<MopSounds>& t) {
  t.op("MopForward", &MopSounds::MopForward).op("MopReverse", &MopSounds::MopReverse);
}

void Garage_Power::on_frame() {
  if (Power <= 0) object().set_active(false);
}

void Garage_Power::wear(float seconds) {
  if (!(seconds > 0.0f)) return;
  const float points = seconds * kPointsPerSecond + carried_points_;
  // A hair under a whole point (a 1/60 s frame in float) still counts as one.
  const int whole = static_cast<int>(std::floor(points + 1e-3f));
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

void LightingHandler::on_first_frame() {
  if (!Instance.get()) Instance = engine::Handle<LightingHandler>(this);
}

void LightingHandler::describe(engine::TypeBuilder<LightingHandler>& t) {
  t.field("allLights", &LightingHandler::allLights);
}

void CameraMovement::on_frame() {
  (void)engine::Objects::find_with_tag(tags::kPlayer);
}

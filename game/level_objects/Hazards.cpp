/*
 * Runs delayed effects on hazards and struck characters, each as a timed sequence that does its
 * work after one wait. Destroyer and DestroyMines wait in game seconds, while Detection waits in
 * real seconds, so its reaction arrives even when game time is slowed or stopped. Detection takes
 * its sound and ragdoll originals from GamePlay and ends quietly if there is none.
 */
#include "game/level_objects/Hazards.hpp"

#include "game/level_objects/level_sounds.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/components/scene_refs.hpp"

engine::TimedSequence Destroyer::Destroy_Co() {
  co_await engine::Seconds(2);
  engine::Objects::destroy(object());
}

void Destroyer::describe(engine::TypeBuilder<Destroyer>& t) {
  t.op("Destroy_Co", &Destroyer::Destroy_Co);
}

void DestroyMines::on_first_frame() {
  _meshRenderer =
      engine::Handle<engine::MeshRenderer>(object().get_component<engine::MeshRenderer>());
}

// Only starts the sequence and returns at once; the mine changes when the delay has passed. The
// renderer and the collider are enabled in the same step, so the mine becomes visible and solid
// together.
void DestroyMines::ab(int delay) {
  start_sequence(Timedelay(delay));
}

engine::TimedSequence DestroyMines::Timedelay(int delay) {
  co_await engine::Seconds(delay);
  if (auto* r = _meshRenderer.get()) r->set_enabled(true);
  auto* own = object().get_component<engine::MeshRenderer>();
  engine::Log::info(own ? object().name() + " (MeshRenderer)" : std::string("null"));
  if (own) own->set_enabled(true);
  if (auto* box = object().get_component<engine::BoxCollider>()) box->set_enabled(true);
}

void DestroyMines::describe(engine::TypeBuilder<DestroyMines>& t) {
  t.field("_meshRenderer", &DestroyMines::_meshRenderer);
  t.op("ab", &DestroyMines::ab);
}

void Detection::Got_Hit() {
  start_sequence(Got_Hit_Co());
}

engine::TimedSequence Detection::Got_Hit_Co() {
  co_await engine::RealSeconds(0.3);
  GamePlay* gp = level_objects::gameplay();
  if (!gp) co_return;
  // The struck sound plays whatever "Sound" reads.
  level_objects::play(gp->audio.Dead_Sound.get());
  // Pairs each flag with the GamePlay field holding that character's ragdoll. The flags are
  // independent: two set flags spawn two ragdolls, and none set spawns nothing, though the sound
  // and the switch-off below still happen.
  const std::pair<bool, engine::ObjectRef GamePlay::LevelObjects::*> ragdolls[] = {
      {is_Alex, &GamePlay::LevelObjects::Ragdoll_Alex},
      {is_Brian, &GamePlay::LevelObjects::Ragdoll_Brian},
      {is_Elven, &GamePlay::LevelObjects::Ragdoll_Elven},
      {is_Mia, &GamePlay::LevelObjects::Ragdoll_Mia},
  };
  // Read once before spawning, so every ragdoll gets the same pose as the struck character.
  glm::vec3 position = transform().position();
  glm::quat rotation = transform().rotation();
  for (const auto& [flag, ragdoll] : ragdolls)
    if (flag)
      if (engine::SceneObject* original = (gp->levelObjects.*ragdoll).get())
        engine::Objects::instantiate(*original, position, rotation);
  engine::set_active(gp->levelObjects.Ref_Obj, false);
}

void Detection::describe(engine::TypeBuilder<Detection>& t) {
  t.field("is_Alex", &Detection::is_Alex)
      .field("is_Brian", &Detection::is_Brian)
      .field("is_Elven", &Detection::is_Elven)
      .field("is_Mia", &Detection::is_Mia);
  t.op("Got_Hit", &Detection::Got_Hit).op("Got_Hit_Co", &Detection::Got_Hit_Co);
}

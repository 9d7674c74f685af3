/*
 * Records the player's progress along a course and ends the level at the finish line. A checkpoint
 * entered by the player writes itself to lastPoint and to GamePlay's LastCheckPointPosition, then
 * switches its object off; Reset later lets GamePlay respawn the player or fail the level.
 * Checkpoint state is static and so shared by all checkpoints, while each Finish keeps its own
 * isOne latch.
 */
#include "game/level_objects/Checkpoint.hpp"

#include "game/level_objects/level_sounds.hpp"
#include "game/tags.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/services/device.hpp"

// The flag is shared, so a starting checkpoint arms the silent first pass for whichever checkpoint
// is reached first. Instance is replaced only once its old handle no longer resolves.
void Checkpoint::on_first_frame() {
  isOneTime = true;
  if (!Instance.get()) Instance = engine::Handle<Checkpoint>(this);
}

void Checkpoint::on_frame() {
  if (engine::SceneObject* player = engine::Objects::find_with_tag(tags::kPlayer))
    moto = player->handle();
}

void Checkpoint::on_trigger_enter(engine::Collider& other) {
  // A handle to an object of an unloaded scene reads empty, so it never equals this checkpoint.
  if (lastPoint.get().get() == &object() || !other.object().compare_tag(tags::kPlayer)) return;
  GamePlay* gp = level_objects::gameplay();
  if (isOneTime) {
    // The first checkpoint of the scene is taken silently.
    if (gp) gp->levelObjects.LastCheckPointPosition = object().handle();
    lastPoint = object().handle();
    object().set_active(false);
    isOneTime = false;
    return;
  }
  // Reached from the second checkpoint on, because the silent branch above returns early.
  if (level_objects::vibrate_on()) services::Vibration::vibrate(300);
  if (gp) gp->levelObjects.LastCheckPointPosition = object().handle();
  lastPoint = object().handle();
  engine::Log::info("Checkpoint Sound Play");
  object().set_active(false);
}

void Checkpoint::Reset() {
  GamePlay* gp = level_objects::gameplay();
  if (!gp) return;
  // Lives must already be reduced by the caller: 1 left still respawns, 0 fails the level.
  if (gp->outcome.Lives < 1)
    gp->LevelFailedAction();
  else
    gp->SpawnFromLastCheckPoint();
}

void Checkpoint::describe(engine::TypeBuilder<Checkpoint>& t) {
  t.op("Reset", &Checkpoint::Reset);
}

void Finish::on_trigger_enter(engine::Collider& other) {
  if (!other.object().compare_tag(tags::kPlayer)) return;
  engine::SceneObject& finish = object();
  if (auto* c = finish.child(1)) c->set_active(true);
  if (auto* c = finish.child(2)) c->set_active(true);
  if (engine::Objects::find_with_tag(tags::kCameraHandler) && !isOne) {
    // Latched before the completion work, so a second player collider entering cannot complete the
    // level again.
    isOne = true;
    if (auto* line = finish.child(0))
      if (auto* sprite = line->get_component<engine::SpriteRenderer>()) sprite->set_enabled(false);
    if (engine::SceneObject* cameras = engine::Objects::find_with_tag(tags::kCameraHandler))
      if (auto* first = cameras->child(0)) first->set_active(true);
    if (GamePlay* gp = level_objects::gameplay()) {
      gp->ControlsActive(false);
      gp->LevelCompleteAction();
      if (auto* music = gp->audio.GamePlaySound.get()) music->mute = true;
      int sound = engine::Prefs::get_int(saved_state::key::kSound);
      if (auto* jingle = gp->audio.LevelCompleteSound.get()) {
        // A stored 0, also what an unset key reads, means sound on. The jingle is exempted from
        // listener pause and volume before Play, so it stays audible when the listener is paused
        // or turned down.
        if (sound == 0) {
          jingle->ignoreListenerPause = true;
          jingle->ignoreListenerVolume = true;
          jingle->Play();
        } else if (sound == 1) {
          jingle->ignoreListenerPause = false;
          jingle->ignoreListenerVolume = false;
        }
      }
    }
  }
  // Stops the vehicle: a kinematic flip clears what it carried.
  if (engine::SceneObject* vehicle = other.object().parent())
    if (auto* body = vehicle->get_component<engine::Rigidbody>()) {
      body->isKinematic = true;
      body->velocity = glm::vec3(0.0f);
      body->isKinematic = false;
    }
}

void Finish::describe(engine::TypeBuilder<Finish>& t) {
  t.field("isOne", &Finish::isOne);
}

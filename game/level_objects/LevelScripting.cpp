/*
 * Connects scene events to lists of bound calls, so a level can be scripted from scene data. Start
 * points, use checks, zones, locks and watches each wait for their own condition and then run
 * their list through one helper. Several set a latch before running it, so a call that leads back
 * to the same component finds the work already done. Player, lives and controls are reached
 * through GamePlay, and typed codes arrive through the ButtonPressed event.
 */
#include "game/level_objects/LevelScripting.hpp"

#include "game/gameplay/Level_N_TaskManager.hpp"
#include "game/level_objects/Checkpoint.hpp"
#include "game/level_objects/DoorScript.hpp"
#include "game/level_objects/SmallBehaviours.hpp"
#include "game/level_objects/Text_Handler.hpp"
#include "game/level_objects/level_sounds.hpp"
#include "game/tags.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/input/touch_input.hpp"

namespace {
bool from_player(const engine::Collider& other) {
  return other.object().compare_tag(tags::kPlayer);
}
// An unset reference counts as gone, and so does an object that is inactive through a parent.
bool gone(const engine::ObjectRef& o) {
  return !o || !o->active_in_hierarchy();
}
void run(const engine::BoundCalls& calls) {
  // A call may switch this component's object off or load a scene; work on a copy.
  const engine::BoundCalls copy = calls;
  for (const auto& call : copy) call.invoke();
}
}  // namespace

// ---- LevelStartPoint ----

engine::TimedSequence LevelStartPoint::Place_Co() {
  co_await engine::Seconds(kAfterLevelSetUp);
  Place();
}

void LevelStartPoint::Place() {
  GamePlay* gp = level_objects::gameplay();
  if (!gp) return;
  engine::SceneObject* rig = gp->CurrentController.get();
  // Without a current controller, the first entry of allCar is placed instead.
  if (!rig && !gp->allCar.empty()) rig = gp->allCar.front().get();
  if (rig) {
    rig->transform().set_position(transform().position());
    rig->transform().set_rotation(transform().rotation());
  }
  // Makes the start point the first respawn place, until a checkpoint is passed.
  gp->levelObjects.LastCheckPointPosition = object().handle();
  if (auto* tasks = Level_N_TaskManager::Instance.get().get()) {
    // Runs before the task text is written, so a text given in the scene has the last word; an
    // empty taskText leaves the manager's own.
    tasks->Levels_Manager();
    if (auto* text = tasks->Task_Descriptions_Text.get(); text && !taskText.empty())
      text->text = taskText;
  }
  gp->ControlsActive(true);
  run(onStart);
}

void LevelStartPoint::describe(engine::TypeBuilder<LevelStartPoint>& t) {
  t.field("taskText", &LevelStartPoint::taskText).field("onStart", &LevelStartPoint::onStart);
  t.op("Place", &LevelStartPoint::Place);
}

// ---- UseActions ----

bool UseActions::aimed_at() const {
  fpskit::FirstPersonPlayer* player = fpskit::FirstPersonPlayer::find();
  // Climbs from the object in reach, so aiming at a child part counts as aiming at this object.
  // With no player the loop does not run.
  for (engine::SceneObject* o = player ? player->reach_target() : nullptr; o; o = o->parent())
    if (o == &object()) return true;
  return false;
}

void UseActions::on_frame() {
  const bool held = input::TouchInput::get_axis(input::axis::kUse) == 1.0f;
  const bool pressed = held && !use_was_held_;
  // Updated on every frame, even when the press is not used. A button held while the game is
  // frozen or while aiming elsewhere does not fire later; it must be released and pressed again.
  use_was_held_ = held;
  // A frozen game (pause, result screens) takes no use.
  if (pressed && engine::Time::time_scale() > 0.0f && aimed_at()) run(onUse);
}

void UseActions::describe(engine::TypeBuilder<UseActions>& t) {
  t.field("onUse", &UseActions::onUse).field("prompt", &UseActions::prompt);
}

// ---- ZoneTrigger ----

void ZoneTrigger::on_trigger_enter(engine::Collider& other) {
  if (!from_player(other) || (once && entered_)) return;
  entered_ = true;
  run(onEnter);
}

void ZoneTrigger::describe(engine::TypeBuilder<ZoneTrigger>& t) {
  t.field("onEnter", &ZoneTrigger::onEnter).field("once", &ZoneTrigger::once);
}

// ---- KeyLock ----

void KeyLock::TryOpen() {
  if (unlocked_) return;
  if (!keyTaken) {
    if (auto* hints = Text_Handler::Instance.get().get()) hints->Find_The_MainDoor_Key();
    return;
  }
  // Set only when the key is there, so attempts without it can be repeated. After the first
  // success this lock ignores further calls.
  unlocked_ = true;
  // From now on the use check opens and closes it as the door variant it is.
  object().set_tag(openTag);
  auto* door = object().get_component<DoorScript>();
  if (!door) return;
  // Opens the door in the same attempt that unlocks it; a tag other than these two selects the
  // ordinary room door.
  if (openTag == "Door2")
    door->Door_Handler2();
  else if (openTag == "DoorTheater")
    door->Door_Handler_Theater();
  else
    door->Door_Handler();
}

void KeyLock::describe(engine::TypeBuilder<KeyLock>& t) {
  t.field("keyTaken", &KeyLock::keyTaken).field("openTag", &KeyLock::openTag);
  t.op("TakeKey", &KeyLock::TakeKey).op("TryOpen", &KeyLock::TryOpen);
}

// ---- ObjectiveWatch ----

bool ObjectiveWatch::all_gone() const {
  // An empty list would otherwise pass the loop below and complete the objective on the first
  // frame.
  if (watched.empty()) return false;
  for (const auto& o : watched)
    if (!gone(o)) return false;
  return true;
}

void ObjectiveWatch::on_frame() {
  if (done_ || !all_gone()) return;
  // Completion is final: a watched object that comes back and goes again does not run the calls
  // twice.
  done_ = true;
  run(onAllGone);
}

void ObjectiveWatch::describe(engine::TypeBuilder<ObjectiveWatch>& t) {
  t.field("watched", &ObjectiveWatch::watched).field("onAllGone", &ObjectiveWatch::onAllGone);
}

// ---- HazardZone ----

void HazardZone::on_trigger_enter(engine::Collider& other) {
  if (!from_player(other)) return;
  GamePlay* gp = level_objects::gameplay();
  if (!gp) return;
  // The life is taken before Reset reads the count: from 2 the player respawns with 1, from 1 the
  // level fails. Without a checkpoint component, a hit that leaves lives only runs onHit.
  gp->outcome.Lives = gp->outcome.Lives - 1;
  run(onHit);
  if (auto* reset = engine::component_of<Checkpoint>(checkpoint))
    reset->Reset();
  else if (gp->outcome.Lives < 1)
    gp->LevelFailedAction();
}

void HazardZone::describe(engine::TypeBuilder<HazardZone>& t) {
  t.field("checkpoint", &HazardZone::checkpoint).field("onHit", &HazardZone::onHit);
}

// ---- CodeLock ----

void CodeLock::Type(const std::string& value) {
  // An empty code can never be solved, whatever is typed.
  if (solved_ || code.empty()) return;
  typed_ += value;
  // Keeps only as many of the latest characters as the code has, so a wrong start needs no
  // clearing: for a code of "1234", typing 9, 1, 2, 3, 4 builds "91234", which is cut to "1234"
  // and matches.
  if (typed_.size() > code.size()) typed_.erase(0, typed_.size() - code.size());
  if (typed_ != code) return;
  solved_ = true;
  run(onSolved);
}

void CodeLock::on_enable() {
  // Listens only while enabled, so a lock that is switched off hears no buttons. Characters typed
  // earlier stay in typed_ across a disable.
  subscription_ = PushTheButton::ButtonPressed.get().connect(
      *this, [this](const std::string& value) { Type(value); });
}

void CodeLock::on_disable() {
  subscription_.disconnect();
}

void CodeLock::describe(engine::TypeBuilder<CodeLock>& t) {
  t.field("code", &CodeLock::code).field("onSolved", &CodeLock::onSolved);
  t.op("Type", &CodeLock::Type).op("Clear", &CodeLock::Clear);
}

#pragma once
// The small pieces the rescue levels (indexes 10 to 14) are scripted with in scene data, around
// the doors, cupboards, keys, hints, checkpoints and hazards of this folder:
// - LevelStartPoint places the player and writes the task, since the level start does neither
//   for these indexes;
// - UseActions runs bound calls when the player uses its object (Use pressed while the reach ray
//   is on it), once per press;
// - ZoneTrigger runs bound calls when the player walks into its trigger;
// - KeyLock keeps a door shut until its key has been picked up;
// - ObjectiveWatch runs bound calls once all the objects it watches are gone;
// - HazardZone costs the player a life and asks a checkpoint to respawn or fail the level;
// - CodeLock listens to the keypad buttons and runs bound calls once its code is typed.
#include <string>
#include <vector>

#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"
#include "platform/engine/core/signal.hpp"

class LevelStartPoint : public engine::Component {
 public:
  static constexpr const char* kTypeName = "LevelStartPoint";
  std::string taskText;        // written on the task bar, as the story levels' start does
  engine::BoundCalls onStart;  // what the level hands the player (an item, a hint)
  static constexpr double kAfterLevelSetUp = 0.1;  // the level start's own set-up wait

  void on_first_frame() override { start_sequence(Place_Co()); }
  engine::TimedSequence Place_Co();
  // Moves the player in control here, makes this the respawn point, writes the task, shows the
  // controls and runs onStart.
  void Place();
  static void describe(engine::TypeBuilder<LevelStartPoint>& t);
};

class UseActions : public engine::Component {
 public:
  static constexpr const char* kTypeName = "UseActions";
  engine::BoundCalls onUse;
  // What the use prompt says over this object ("Use: open drawer"); empty: the prompt of its tag.
  std::string prompt;

  // Whether the player's reach ray rests on this object or one of its children.
  bool aimed_at() const;
  void on_frame() override;
  static void describe(engine::TypeBuilder<UseActions>& t);

 private:
  bool use_was_held_ = false;
};

class ZoneTrigger : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ZoneTrigger";
  engine::BoundCalls onEnter;
  bool once = true;

  void on_trigger_enter(engine::Collider& other) override;
  static void describe(engine::TypeBuilder<ZoneTrigger>& t);

 private:
  bool entered_ = false;
};

// On a door whose DoorScript opens it: while locked the door is tagged "Usable", so the use check
// leaves it shut; TryOpen (bound to its UseActions) opens it once its key was taken (TakeKey,
// bound to the key's pick-up or a solved code), from then on as an ordinary door of its variant,
// and otherwise shows the locked-door hint.
class KeyLock : public engine::Component {
 public:
  static constexpr const char* kTypeName = "KeyLock";
  bool keyTaken = false;
  std::string openTag = "Door";  // "Door", "Door2" or "DoorTheater": the door's clip variant

  void TakeKey() { keyTaken = true; }
  void TryOpen();
  bool unlocked() const { return unlocked_; }
  static void describe(engine::TypeBuilder<KeyLock>& t);

 private:
  bool unlocked_ = false;
};

class ObjectiveWatch : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ObjectiveWatch";
  std::vector<engine::ObjectRef> watched;
  engine::BoundCalls onAllGone;

  bool all_gone() const;
  void on_frame() override;
  static void describe(engine::TypeBuilder<ObjectiveWatch>& t);

 private:
  bool done_ = false;
};

class HazardZone : public engine::Component {
 public:
  static constexpr const char* kTypeName = "HazardZone";
  engine::ObjectRef checkpoint;  // carries the Checkpoint whose Reset respawns or fails
  engine::BoundCalls onHit;      // what the hazard itself does (a mine goes off), before the reset

  void on_trigger_enter(engine::Collider& other) override;
  static void describe(engine::TypeBuilder<HazardZone>& t);
};

class CodeLock : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CodeLock";
  std::string code;  // the digits to type, in order
  engine::BoundCalls onSolved;

  // Takes one keypad value; the last code-length values typed are compared with the code.
  void Type(const std::string& value);
  void Clear() { typed_.clear(); }
  const std::string& typed() const { return typed_; }
  bool solved() const { return solved_; }
  void on_enable() override;
  void on_disable() override;
  static void describe(engine::TypeBuilder<CodeLock>& t);

 private:
  std::string typed_;
  bool solved_ = false;
  engine::Connection subscription_;  // to the keypad, while enabled
};

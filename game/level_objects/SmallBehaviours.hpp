#pragma once
// Small scene behaviours: sound hooks called from clips, the strength of fires and garbage, the
// keypad button, the lights registry and the components that do nothing.
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/components/rendering.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/signal.hpp"
#include "platform/engine/core/statics.hpp"

// Three sound hooks for the truck-and-gate clip.
class Animation_Events_Handler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Animation_Events_Handler";
  void SelfSound();
  void StartedSound();
  void DoorHitSound();
  static void describe(engine::TypeBuilder<Animation_Events_Handler>& t);
};

// Two sound hooks for the mop's wiping clip.
class MopSounds : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MopSounds";
  void MopForward();
  void MopReverse();
  static void describe(engine::TypeBuilder<MopSounds>& t);
};

// The strength of a fire or a garbage piece. The use check lowers it; the object switches itself
// off on the first frame that finds it used up.
class Garage_Power : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Garage_Power";
  static constexpr int kFullPower = 30;
  // How fast holding the mop or the extinguisher on it wears it down: one point per 1/60 s, so
  // a fresh piece goes in half a second of holding at any frame rate (one point a frame at 60
  // frames a second).
  static constexpr float kPointsPerSecond = 60.0f;
  int Power = kFullPower;
  void on_first_frame() override { Power = kFullPower; }
  void on_frame() override;
  // Lowers Power for `seconds` of holding (whole points; the part of a point left over counts
  // toward the next frame's).
  void wear(float seconds);
  static void describe(engine::TypeBuilder<Garage_Power>& t);

 private:
  float carried_points_ = 0.0f;
};

// A keypad button: its value is the part of its object's name before the first "_".
class PushTheButton : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PushTheButton";
  // Every keypad press, with the pressed value. It starts with one empty handler, so the
  // automation protocol reads it as 1 before any lock listens.
  using ButtonEvent = engine::Signal<const std::string&>;
  static ButtonEvent with_empty_handler();
  static inline engine::Static<ButtonEvent> ButtonPressed{"PushTheButton.ButtonPressed",
                                                          with_empty_handler()};
  int devidePosition = 0;
  std::string buttonName;
  std::string buttonValue;

  void ButtonClicked();
  void on_first_frame() override;
  static void describe(engine::TypeBuilder<PushTheButton>& t);
};

class LightingHandler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "LightingHandler";
  static inline engine::Static<engine::Handle<LightingHandler>> Instance{
      "LightingHandler.Instance"};
  std::vector<engine::Handle<engine::Light>> allLights;
  void on_first_frame() override;
  static void describe(engine::TypeBuilder<LightingHandler>& t);
};

class CameraMovement : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CameraMovement";
  void on_frame() override;
  static void describe(engine::TypeBuilder<CameraMovement>&) {}
};

class SoundManager : public engine::Component {
 public:
  static constexpr const char* kTypeName = "SoundManager";
  SoundManager() : engine::Component(engine::Steps::None) {}
  static void describe(engine::TypeBuilder<SoundManager>&) {}
};

class EndLevel : public engine::Component {
 public:
  static constexpr const char* kTypeName = "EndLevel";
  EndLevel() : engine::Component(engine::Steps::None) {}
  static void describe(engine::TypeBuilder<EndLevel>&) {}
};

class CheckLevelFifteen : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CheckLevelFifteen";
  CheckLevelFifteen() : engine::Component(engine::Steps::None) {}
  engine::ObjectRef g1;
  static void describe(engine::TypeBuilder<CheckLevelFifteen>& t) {
    t.field("g1", &CheckLevelFifteen::g1);
  }
};

// A held tool that works while Fire is held (the mop): it sweeps to and fro about where it rests,
// and each end of a sweep runs its calls (the mop's wiping sounds), so the player sees and hears
// it work. Let go, it is back at rest.
class SweepWhileHeld : public engine::Component {
 public:
  static constexpr const char* kTypeName = "SweepWhileHeld";
  std::string axis = "Fire";
  glm::vec3 reach{0.12f, 0.0f, 0.05f};  // local offset at the end of a sweep
  float sweepsPerSecond = 2.5f;         // to and fro once is one sweep
  engine::BoundCalls atForward, atBack;

  void on_first_frame() override;
  void on_frame() override;
  void on_disable() override;
  static void describe(engine::TypeBuilder<SweepWhileHeld>& t);

 private:
  glm::vec3 rest_{0.0f};
  bool rest_known_ = false;
  float phase_ = 0.0f;  // sweeps since the hold began
};

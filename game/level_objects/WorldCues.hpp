#pragma once
// What the player sees of the world's goals: fires drawn as flames and smoke that shrink as they
// are put out, markers that pulse where a carried prop goes, and the place of a carried chair that
// takes the chair when the player steps onto it.
#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/reflect.hpp"

// On a fire (with its Garage_Power): scales the flames and the smoke by the strength left, with a
// flicker, and thins out the particle systems under them as much, so a fire visibly dies down
// while the extinguisher is on it.
class FireFlames : public engine::Component {
 public:
  static constexpr const char* kTypeName = "FireFlames";
  engine::ObjectRef flames;  // drawn shapes, scaled about their own origin (the fire's base)
  engine::ObjectRef smoke;
  float smallest = 0.25f;  // the share of full size left just before the fire goes out

  // The fire's size for its strength left (0..full): smallest..1.
  float size_for(int power) const;
  void on_frame() override;
  static void describe(engine::TypeBuilder<FireFlames>& t);
};

// Pulses its object's scale so a marker reads as a glowing goal rather than scenery.
class MarkerPulse : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MarkerPulse";
  float amount = 0.12f;  // share of the size it grows and shrinks by
  float speed = 4.0f;    // radians per second

  void on_first_frame() override;
  void on_frame() override;
  static void describe(engine::TypeBuilder<MarkerPulse>& t);

 private:
  glm::vec3 base_scale_{1.0f};
};

// On a chair's place ("Level4WayPoint<N>", shown while chair N is carried): stepping onto it sets
// the chair there, as using it does.
class PropPlace : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PropPlace";
  void on_trigger_enter(engine::Collider& other) override;
  static void describe(engine::TypeBuilder<PropPlace>& t);
};

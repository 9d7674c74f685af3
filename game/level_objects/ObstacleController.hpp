#pragma once
// Moves an obstacle back and forth along one local axis, or turns it (continuously about x or y,
// back and forth about z).
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

class ObstacleController : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ObstacleController";

  struct Vector3andSpace {
    glm::vec3 value{0.0f};
    engine::Space space = engine::Space::Self;
    static void describe(engine::StructBuilder<Vector3andSpace>& s);
  };

  Vector3andSpace moveUnitsPerSecond;
  Vector3andSpace rotateDegreesPerSecond;
  bool ignoreTimescale = false;
  float m_LastRealTime = 0.0f;
  engine::ObjectRef X_Axis, Y_Axis, Z_Axis;
  engine::ObjectRef Tranx;  // receives this frame's motion
  bool IsMovable = false;
  bool Mx = false, My = false, Mz = false;
  bool Rx = false, Ry = false, Rz = false;
  bool Toggle = false;   // back-and-forth direction: true is negative
  bool ToggleR = false;  // turn direction: true is negative
  bool T_Mx = false, T_My = false, T_Mz = false, T_Rx = false, T_Ry = false, T_Rz = false;
  float Max = 0.0f;
  float Speed = 0.0f;

  void on_first_frame() override;
  void on_frame() override;

  static void describe(engine::TypeBuilder<ObstacleController>& t);

 private:
  void swing_move(const engine::ObjectRef& axis, int component);
};

/*
 * Drives a moving or turning obstacle from its flags and limits. Each frame the move flags, then
 * the turn flags, choose a velocity and the object in Tranx that receives it; the end of on_frame
 * scales both velocities by the frame time and applies them. The velocities are fields, so they
 * carry over from frame to frame until a flag overwrites them or all six flags are clear.
 * Direction lives in Toggle for moves and ToggleR for turns.
 */
#include "game/level_objects/ObstacleController.hpp"

#include "platform/engine/core/runtime.hpp"

void ObstacleController::Vector3andSpace::describe(engine::StructBuilder<Vector3andSpace>& s) {
  s.field("value", &Vector3andSpace::value)
      .field("space", &Vector3andSpace::space, {"World", "Self"});
}

// Seeds the real-time clock, so the first delta under ignoreTimescale does not span the whole run
// so far. This also overwrites a value loaded from scene data.
void ObstacleController::on_first_frame() {
  m_LastRealTime = static_cast<float>(engine::Time::real_time());
}

// One back-and-forth decision on a local axis. On the frame that reaches a bound only the
// direction flips, so the previous frame's value is applied once more.
void ObstacleController::swing_move(const engine::ObjectRef& axis, int component) {
  // Set before the check, so an empty axis leaves no target and nothing moves this frame, unless a
  // turn flag picks another one below.
  Tranx = axis;
  if (!axis) return;
  // The bounds are measured in the parent's space around its origin, not around where the obstacle
  // started: with Max 2 it swings between about -2 and 2.
  float p = axis->transform().local_position()[component];
  glm::vec3 v(0.0f);
  if (Toggle) {
    if (p > -Max) {
      v[component] = -Speed;
      moveUnitsPerSecond.value = v;
    } else {
      Toggle = false;
    }
  } else {
    if (p < Max) {
      v[component] = Speed;
      moveUnitsPerSecond.value = v;
    } else {
      Toggle = true;
    }
  }
}

void ObstacleController::on_frame() {
  if (!IsMovable) return;
  float dt = engine::Time::delta_time();
  if (ignoreTimescale) {
    float now = static_cast<float>(engine::Time::real_time());
    dt = now - m_LastRealTime;
    m_LastRealTime = now;
  }
  // The first move flag that is set clears the other two for good.
  if (Mx) {
    My = false;
    Mz = false;
    swing_move(X_Axis, 0);
  }
  if (My) {
    Mx = false;
    Mz = false;
    swing_move(Y_Axis, 1);
  }
  if (Mz) {
    Mx = false;
    My = false;
    swing_move(Z_Axis, 2);
  }
  // Turns run after moves and may replace Tranx. With Mx and Ry both set, Y_Axis receives the x
  // move as well as the turn; with several turn flags the last one wins.
  if (Rx) {
    Tranx = X_Axis;
    rotateDegreesPerSecond.value = glm::vec3(ToggleR ? -Speed : Speed, 0, 0);
  }
  if (Ry) {
    Tranx = Y_Axis;
    rotateDegreesPerSecond.value = glm::vec3(0, ToggleR ? -Speed : Speed, 0);
  }
  // Unlike the other two turns, this one reverses by itself, between Max / 12 and Max: with Max 90
  // it climbs to 90 degrees, then falls back to 7.5.
  if (Rz) {
    Tranx = Z_Axis;
    if (Z_Axis) {
      float a = Z_Axis->transform().euler_angles().z;
      if (ToggleR) {
        if (a > Max / 12.0f)
          rotateDegreesPerSecond.value = glm::vec3(0, 0, -Speed);
        else
          ToggleR = false;
      } else {
        if (a < Max)
          rotateDegreesPerSecond.value = glm::vec3(0, 0, Speed);
        else
          ToggleR = true;
      }
    }
  }
  // With no flag set, leftover velocities are cleared too, so a later flag does not start with old
  // motion.
  if (!Mx && !My && !Mz && !Rx && !Ry && !Rz) {
    moveUnitsPerSecond.value = glm::vec3(0.0f);
    rotateDegreesPerSecond.value = glm::vec3(0.0f);
    Tranx.reset();
  }
  // Speeds are per second: Speed 2 with a dt of 0.02 moves 0.04 units.
  if (engine::SceneObject* target = Tranx.get()) {
    target->transform().translate(moveUnitsPerSecond.value * dt, moveUnitsPerSecond.space);
    target->transform().rotate(rotateDegreesPerSecond.value * dt, rotateDegreesPerSecond.space);
  }
}

void ObstacleController::describe(engine::TypeBuilder<ObstacleController>& t) {
  t.field("moveUnitsPerSecond", &ObstacleController::moveUnitsPerSecond)
      .field("rotateDegreesPerSecond", &ObstacleController::rotateDegreesPerSecond)
      .field("ignoreTimescale", &ObstacleController::ignoreTimescale)
      .field("m_LastRealTime", &ObstacleController::m_LastRealTime)
      .field("X_Axis", &ObstacleController::X_Axis)
      .field("Y_Axis", &ObstacleController::Y_Axis)
      .field("Z_Axis", &ObstacleController::Z_Axis)
      .field("Tranx", &ObstacleController::Tranx)
      .field("IsMovable", &ObstacleController::IsMovable)
      .field("Mx", &ObstacleController::Mx)
      .field("My", &ObstacleController::My)
      .field("Mz", &ObstacleController::Mz)
      .field("Rx", &ObstacleController::Rx)
      .field("Ry", &ObstacleController::Ry)
      .field("Rz", &ObstacleController::Rz)
      .field("Toggle", &ObstacleController::Toggle)
      .field("ToggleR", &ObstacleController::ToggleR)
      .field("T_Mx", &ObstacleController::T_Mx)
      .field("T_My", &ObstacleController::T_My)
      .field("T_Mz", &ObstacleController::T_Mz)
      .field("T_Rx", &ObstacleController::T_Rx)
      .field("T_Ry", &ObstacleController::T_Ry)
      .field("T_Rz", &ObstacleController::T_Rz)
      .field("Max", &ObstacleController::Max)
      .field("Speed", &ObstacleController::Speed);
}

#pragma once
// One wheel's physics step (internal to the physics layer). See docs/wheel_collider.md.
#include <btBulletDynamicsCommon.h>

#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_caster.h"

namespace engine {

struct WheelLink;

// Where a wheel sits this step, in world space.
struct WheelFrame {
  btVector3 hardPoint;  // wheel centre at full compression
  btVector3 up;         // suspension axis (the wheel frame's up)
  btQuaternion rotation;  // wheel frame, without steer and spin
};

struct WheelGround {
  bool hit = false;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};
  float distance = 0.0f;
  Collider* collider = nullptr;
  btRigidBody* body = nullptr;  // a dynamic body under the wheel, else null
};

struct WheelSolver {
  // Impulse magnitude J in [0, jNeed] with J = a * curve(z0 * (1 - J / jNeed)):
  // the tyre force at the slip it leaves behind (backward Euler on the curve).
  static float SolveGrip(const WheelFrictionCurve& curve, float a, float jNeed, float z0);

  // Minimal-norm split of `mass` over the wheels so that the loads balance about
  // the centre of mass; positions are (x, z) relative to it.
  static void SprungMasses(const float* x, const float* z, int count, float mass, float* out);

  static WheelFrame Frame(const WheelCollider& wheel, const WheelLink& link, const btTransform& objectWorld);

  // Suspension, tyre and spin for one step; applies the impulses to `chassis`
  // (and the opposite ones to a dynamic ground body).
  static void Step(WheelCollider& wheel, const WheelFrame& frame, const WheelGround& ground, btRigidBody& chassis,
                   const btVector3& gravity, const btVector3& predictedDv, float dt);
};

}  // namespace engine

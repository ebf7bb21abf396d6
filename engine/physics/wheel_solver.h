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
  Vec3 localHardPoint;    // the same in the body object's frame
  Quat localRotation;
  Vec3 localUp;
};

struct WheelGround {
  bool hit = false;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};
  float distance = 0.0f;
  Collider* collider = nullptr;
  btRigidBody* body = nullptr;  // a dynamic body under the wheel, else null
};

// A grounded wheel between the suspension and the friction passes.
struct WheelContact {
  btVector3 point, normal, forward, side;
  btVector3 rp, rq;           // contact and force point from the chassis centre of mass
  btVector3 forcePoint;
  btVector3 groundCom{0, 0, 0};
  btRigidBody* groundBody = nullptr;
  Collider* collider = nullptr;
  float compression = 0.0f;
  float raw = 0.0f;  // compression before clamping to the travel
  float load = 0.0f, gripLoad = 0.0f;
  float radius = 0.0f, inertia = 0.0f;
  float mx = 0.0f, my = 0.0f;  // effective masses along forward and side
  float freeSpin = 0.0f;       // after motor and bearing damping
  float spin = 0.0f;
  float jx = 0.0f, jy = 0.0f;  // friction impulses applied so far
  bool friction = false;       // a usable contact frame
  bool sticky = false;
};

struct WheelSolver {
  // Impulse magnitude J in [0, jNeed] with J = a * curve(z0 * (1 - J / jNeed)):
  // the tyre force at the slip it leaves behind (backward Euler on the curve),
  // the grip solution when there is one.
  // slipAfter: the slip the solution leaves (z0 scaled down with the impulse).
  static float SolveGrip(const WheelFrictionCurve& curve, float a, float jNeed, float z0, float* slipAfter = nullptr);
  static float SolveGripImpulse(const WheelFrictionCurve& curve, float a, float jNeed, float z0);

  // Minimal-norm split of `mass` over the wheels so that the loads balance about
  // the centre of mass; positions are (x, z) relative to it.
  static void SprungMasses(const float* x, const float* z, int count, float mass, float* out);

  // The wheel's centre and up axis in the body object's frame (link offset
  // applied) into f; worked out again only when the link or the centre changed.
  static void LocalFrame(const WheelLink& link, WheelFrame& f);
  // The rest of the wheel's frame from f.localHardPoint (the wheel centre in the
  // body object's frame, link offset applied); objectRotation: objectWorld's
  // rotation (the same for all wheels of a body).
  static void Frame(const WheelLink& link, const btTransform& objectWorld, const btQuaternion& objectRotation,
                    WheelFrame& f);

  // Suspension of one wheel: its load and contact frame, from the state at the
  // start of the step (no wheel sees another's impulse), and the wheel's pose
  // (its compression is known here). False when the wheel is in the air (then
  // it is fully updated already).
  // driveIntent: some wheel of the car has motor torque (no sticky hold then).
  static bool Suspension(WheelCollider& wheel, const WheelFrame& frame, const WheelGround& ground,
                         btRigidBody& chassis, const btVector3& gravity, const btVector3& predictedDv, float dt,
                         bool driveIntent, WheelContact& contact);
  // The spring and damper impulse of the load.
  static void ApplyLoad(WheelContact& contact, btRigidBody& chassis, float dt);
  // One-sided impulse at full compression, after all loads are in.
  static void BumpStop(const WheelCollider& wheel, WheelContact& contact, btRigidBody& chassis,
                       const btVector3& predictedDv, float dt);
  // One Gauss-Seidel pass of the brake, tyre and side rows of one wheel.
  static void Friction(WheelCollider& wheel, WheelContact& contact, btRigidBody& chassis,
                       const btVector3& predictedDv, float dt);
  // The grounded wheels of one body after their suspension: loads, bump stops,
  // `passes` Gauss-Seidel passes of friction over the wheels, then Finish.
  static void SolveContacts(WheelCollider* const* wheels, WheelContact* contacts, int count, int passes,
                            btRigidBody& chassis, const btVector3& predictedDv, float dt);
  // Slips, spin and ground hit after the last pass (the pose is set by Suspension).
  static void Finish(WheelCollider& wheel, const WheelContact& contact, const btRigidBody& chassis,
                     const btVector3& predictedDv, float dt);
};

}  // namespace engine

/*
 * Ties a wheel to the physics world and reads back its simulated state. Enabling registers it;
 * disabling, destruction and the destructor unregister it when `world_` is set. The getters only
 * convert or copy what WheelSolver stored in the last step.
 */
#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_solver.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"

namespace engine {

namespace {
constexpr float kTwoPi = 2.0f * kPi;
}  // namespace

// --- Component ------------------------------------------------------------

WheelCollider::WheelCollider() = default;

WheelCollider::~WheelCollider() {
  if (world_) world_->Unregister(*this);
}

void WheelCollider::OnEnable() { GetRuntime().Service<PhysicsWorld>().Register(*this); }

void WheelCollider::OnDisable() {
  if (world_) world_->Unregister(*this);
}

void WheelCollider::OnDestroy() {
  if (world_) world_->Unregister(*this);
}

// rad/s to turns per minute: 2 pi rad/s gives 60.
float WheelCollider::Rpm() const { return angularVelocity_ * 60.0f / kTwoPi; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  // In the air the caller's `hit` is left untouched.
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  Vec3 pos;
  Quat frame;
  if (hasPose_ && body_) {
    const Transform& t = body_->GetTransform();
    Quat bodyRot = t.Rotation();
    // No scale is applied here: LocalFrame already multiplied the link's scale into the centre.
    pos = t.Position() + bodyRot * posePosition_;
    frame = bodyRot * poseFrame_;
  } else {
    // Not simulated yet: full droop under the transform.
    const Transform& t = GetTransform();
    frame = t.Rotation();
    pos = t.TransformPoint(center) - frame * Vec3::Up() * suspensionDistance;
  }
  position = pos;
  // Right to left: spin about the axle first, then steer, so the axle turns with the steering.
  rotation = frame * Quat::AngleAxis(steerAngle, Vec3::Up()) * Quat::AngleAxis(spinAngle_, Vec3::Right());
}

}  // namespace engine

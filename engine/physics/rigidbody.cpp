/*
 * Fronts a Bullet body kept in state_. Velocity and pose reads use that body once it exists, and
 * before that the pending values or the object's transform. Forces, torques and move targets are
 * only summed or noted in state_ here, to be used by the physics step. Enabling registers the
 * object with the PhysicsWorld service; disabling, destroying and destruction unregister it
 * through world_.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"

namespace engine {

Rigidbody::Rigidbody() : state_(std::make_unique<BodyState>()) {}

Rigidbody::~Rigidbody() {
  // world_ starts out null, so an object that was never registered skips the call.
  if (world_) world_->Unregister(*this);
}

void Rigidbody::OnEnable() { GetRuntime().Service<PhysicsWorld>().Register(*this); }

void Rigidbody::OnDisable() {
  if (world_) world_->Unregister(*this);
}

void Rigidbody::OnDestroy() {
  if (world_) world_->Unregister(*this);
}

Vec3 Rigidbody::Velocity() const {
  return state_->body ? FromBt(state_->body->getLinearVelocity()) : state_->pendingVelocity;
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (state_->body && !isKinematic)
    state_->body->setLinearVelocity(ToBt(v));
  else
    state_->pendingVelocity = v;
}

Vec3 Rigidbody::AngularVelocity() const {
  return state_->body ? FromBt(state_->body->getAngularVelocity()) : state_->pendingAngularVelocity;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (state_->body && !isKinematic)
    state_->body->setAngularVelocity(ToBt(w));
  else
    state_->pendingAngularVelocity = w;
}

Vec3 Rigidbody::CenterOfMass() const { return state_->customCom ? state_->customComValue : state_->shapeCom; }

void Rigidbody::SetCenterOfMass(Vec3 local) {
  state_->customCom = true;
  state_->customComValue = local;
  // CenterOfMass returns the new value at once; the shape is only flagged as out of date, and a
  // world, if there is one, is told.
  state_->shapeDirty = true;
  if (world_) world_->MarkDirty();
}

void Rigidbody::ResetCenterOfMass() {
  state_->customCom = false;
  state_->shapeDirty = true;
  if (world_) world_->MarkDirty();
}

Vec3 Rigidbody::WorldCenterOfMass() const {
  if (state_->body) return FromBt(state_->body->getCenterOfMassPosition());
  return Position() + Rotation() * CenterOfMass();
}

// unitInertia is per unit of mass, so a changed mass shows at once: 0.4 on an axis with mass 5
// gives 2.
Vec3 Rigidbody::InertiaTensor() const { return FromBt(state_->unitInertia) * mass; }

void Rigidbody::AddForce(Vec3 f, ForceKind mode) {
  btVector3 v = ToBt(f);
  switch (mode) {
    case ForceKind::Force: state_->force += v; break;
    case ForceKind::Impulse: state_->impulse += v; break;
    case ForceKind::VelocityChange: state_->deltaV += v; break;
    case ForceKind::Acceleration: state_->acceleration += v; break;
  }
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceKind mode) { AddForce(Rotation() * localForce, mode); }

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 worldPoint, ForceKind mode) {
  // The torque part needs an impulse-like value; mass-free modes scale by mass.
  Vec3 arm = worldPoint - WorldCenterOfMass();
  // The push goes to the linear sum and arm x f to the angular one: arm (2, 0, 0) with force (0,
  // 0, 10) adds torque (0, -20, 0). There is no mass-free angular sum used here, hence the factor
  // of mass below.
  switch (mode) {
    case ForceKind::Force:
      state_->force += ToBt(f);
      state_->torque += ToBt(Cross(arm, f));
      break;
    case ForceKind::Impulse:
      state_->impulse += ToBt(f);
      state_->angularImpulse += ToBt(Cross(arm, f));
      break;
    case ForceKind::VelocityChange:
      state_->deltaV += ToBt(f);
      state_->angularImpulse += ToBt(Cross(arm, f * mass));
      break;
    case ForceKind::Acceleration:
      state_->acceleration += ToBt(f);
      state_->torque += ToBt(Cross(arm, f * mass));
      break;
  }
}

void Rigidbody::AddTorque(Vec3 t, ForceKind mode) {
  btVector3 v = ToBt(t);
  switch (mode) {
    case ForceKind::Force: state_->torque += v; break;
    case ForceKind::Impulse: state_->angularImpulse += v; break;
    case ForceKind::VelocityChange: state_->deltaW += v; break;
    case ForceKind::Acceleration: state_->angularAcceleration += v; break;
  }
}

void Rigidbody::AddRelativeTorque(Vec3 localTorque, ForceKind mode) { AddTorque(Rotation() * localTorque, mode); }

Vec3 Rigidbody::Position() const {
  // Bullet's transform sits at the centre of mass, so the offset is undone to get the object's
  // pose: unrotated, with comLocal at (0, 1, 0), a body at (0, 6, 0) gives (0, 5, 0).
  if (state_->body) return FromBt((state_->body->getWorldTransform() * state_->comLocal.inverse()).getOrigin());
  return GetTransform().Position();
}

Quat Rigidbody::Rotation() const {
  if (state_->body) return FromBt((state_->body->getWorldTransform() * state_->comLocal.inverse()).getRotation());
  return GetTransform().Rotation();
}

void Rigidbody::MovePosition(Vec3 position) {
  state_->hasMovePos = true;
  state_->movePos = position;
}

void Rigidbody::MoveRotation(Quat rotation) {
  state_->hasMoveRot = true;
  state_->moveRot = rotation;
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
  // The turning part is w x r: spin (0, 2, 0) at an offset of (3, 0, 0) adds (0, 0, -6).
  return Velocity() + Cross(AngularVelocity(), worldPoint - WorldCenterOfMass());
}

Vec3 Rigidbody::GetRelativePointVelocity(Vec3 localPoint) const {
  return GetPointVelocity(GetTransform().TransformPoint(localPoint));
}

}  // namespace engine

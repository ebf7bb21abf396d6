#pragma once
#include <memory>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class PhysicsWorld;
class Transform;
struct BodyState;

enum class ForceKind {
  Force,           // newtons, over the step
  Impulse,         // newton-seconds, at once
  VelocityChange,  // metres per second, at once, ignoring mass
  Acceleration,    // metres per second squared, over the step, ignoring mass
};

// A dynamic (or kinematic) body. The colliders on its object and on children
// without their own rigid body form one compound shape. Never sleeps.
// Forces and impulses are collected and applied at the next physics step.
class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1.0f;
  float drag = 0.0f;          // linear: v *= max(0, 1 - drag * dt) per step
  float angularDrag = 0.05f;  // same for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;   // follows its transform; pushes others, is not pushed

  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);
  // Radians per second, world axes.
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 w);

  // Centre of mass in the object's local frame. Computed from the colliders
  // (volume weighted) until set; ResetCenterOfMass goes back to that.
  Vec3 CenterOfMass() const;
  void SetCenterOfMass(Vec3 local);
  void ResetCenterOfMass();
  Vec3 WorldCenterOfMass() const;
  // Principal moments of inertia (kg m^2) about the centre of mass.
  Vec3 InertiaTensor() const;

  void AddForce(Vec3 force, ForceKind mode = ForceKind::Force);
  void AddRelativeForce(Vec3 localForce, ForceKind mode = ForceKind::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceKind mode = ForceKind::Force);
  void AddTorque(Vec3 torque, ForceKind mode = ForceKind::Force);
  void AddRelativeTorque(Vec3 localTorque, ForceKind mode = ForceKind::Force);

  // Pose of the object (not of the centre of mass).
  Vec3 Position() const;
  Quat Rotation() const;
  // Kinematic: moves there during the next step (with the matching velocity).
  // Dynamic: teleports at the next step.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  Vec3 GetPointVelocity(Vec3 worldPoint) const;
  Vec3 GetRelativePointVelocity(Vec3 localPoint) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class WheelCollider;
  friend Rigidbody* FindAttachedBody(const Transform& from);
  std::unique_ptr<BodyState> state_;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace engine

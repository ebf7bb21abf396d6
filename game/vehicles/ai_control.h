#pragma once
#include <limits>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class CarEngine;

enum class BrakeCondition { NeverBrake = 0, TargetDirectionDiference = 1, TargetDistance = 2 };

// Drives a CarEngine car toward a moving aim point (the route tracker's
// look-ahead target): a desired speed from the caution of the chosen brake
// condition, throttle or brake to reach it, steering toward the aim point with
// a slow sideways wander, and a one-second swerve after touching another car.
class AiControl : public engine::Component {
 public:
  BrakeCondition _brakeCondition = BrakeCondition::TargetDistance;
  float _cautiousSpeedFactor = 0.05f;
  float _cautiousMaxAngle = 50.0f;  // degrees
  float _cautiousMaxDistance = 100.0f;
  float _cautiousAngularVelocityFactor = 30.0f;
  float _steerSensitivity = 0.05f;
  float _accelSensitivity = 0.04f;
  float _brakeSensitivity = 1.0f;
  float _lateralWanderDistance = 3.0f;
  float _lateralWanderSpeed = 0.1f;
  float _accelWanderAmount = 0.1f;
  float _accelWanderSpeed = 0.1f;
  bool _start = false;
  engine::Handle<engine::Transform> _target;
  bool _StopWhenTargetReached = false;
  float _reachTargetThreshold = 2.0f;
  // Advice from the race's traffic reader, if the scene has one: metres right of the
  // target to aim at to get by a car, and the highest speed (CurrentSpeed units) at
  // which the car can still slow to the pace of the car ahead.
  float _passOffset = 0.0f;
  float _trafficSpeed = std::numeric_limits<float>::infinity();
  // Share of the sideways wander driven: a car passing another holds its lane.
  float _wanderShare = 1.0f;

  // State.
  float _randomPerlin = 0.0f;
  engine::Handle<CarEngine> _carEngine;
  float _avoidOtherCarTime = 0.0f;
  float _avoidOtherCarSlowdown = 1.0f;
  float _avoidPathOffset = 0.0f;
  engine::Handle<engine::Rigidbody> _rigidbody;

  void SetTarget(engine::Transform& target);
  // The speed the last step aimed for, in CurrentSpeed units.
  float DesiredSpeed() const { return desiredSpeed_; }

  void OnCreate() override;
  void OnPhysicsStep() override;
  void OnCollisionStay(const engine::Collision& collision) override;

 private:
  float Caution(engine::Vec3 heading) const;
  float desiredSpeed_ = 0.0f;
};

}  // namespace game

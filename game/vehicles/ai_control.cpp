/*
 * Drives a car towards a target transform by sending steering and pedal commands each physics
 * step. Caution lowers the wanted speed, the aim point is shifted sideways for passing, wandering
 * or avoidance, and both are turned into commands for the car engine. Contact with another car
 * sets a timed avoidance state that the following steps read.
 */
#include "game/vehicles/ai_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/noise.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/vehicles/car_engine.h"

namespace game {

using engine::Vec3;

void AiControl::OnCreate() {
  _carEngine = GetSceneObject().GetComponent<CarEngine>();
  _rigidbody = GetSceneObject().GetComponent<engine::Rigidbody>();
  // A separate noise row per car, so that cars do not wander in step.
  _randomPerlin = GetRuntime().GetRandom().Value() * 100.0f;
}

// Also restarts a car that stopped on reaching its previous target.
void AiControl::SetTarget(engine::Transform& target) {
  _target = target;
  _start = true;
}

// Returns the weight between top speed (0) and the cautious speed (1). Reads _target unchecked, so
// the caller must have tested it first.
float AiControl::Caution(Vec3 heading) const {
  engine::Rigidbody* body = _rigidbody.Get();
  const float spinAngle = body ? body->AngularVelocity().Length() * _cautiousAngularVelocityFactor : 0.0f;
  switch (_brakeCondition) {
    case BrakeCondition::NeverBrake:
      return 0.0f;
    case BrakeCondition::TargetDirectionDiference: {
      const float cornerAngle = engine::Angle(_target->Forward(), heading);
      // The larger angle decides: with a maximum of 50 degrees, a 25 degree corner and no spin
      // give 0.5.
      return engine::InverseLerp(0.0f, _cautiousMaxAngle, std::max(spinAngle, cornerAngle));
    }
    case BrakeCondition::TargetDistance: {
      // The bounds are reversed so caution grows on approach: with a maximum of 100, being 25 away
      // gives 0.75.
      const float distanceCaution =
          engine::InverseLerp(_cautiousMaxDistance, 0.0f, engine::Distance(GetTransform().Position(), _target->Position()));
      const float spinCaution = engine::InverseLerp(0.0f, _cautiousMaxAngle, spinAngle);
      return std::max(spinCaution, distanceCaution);
    }
  }
  return 0.0f;
}

void AiControl::OnPhysicsStep() {
  CarEngine* car = _carEngine.Get();
  if (!car) return;
  engine::Transform* target = _target.Get();
  if (!target || !_start) {
    // Nothing to drive to: no commands, the car coasts.
    car->GetInput(0.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  engine::Rigidbody* body = _rigidbody.Get();
  const engine::Transform& self = GetTransform();
  const float top = car->_topSpeed;
  Vec3 heading = self.Forward();
  // Above a tenth of top speed the direction of travel counts, so a sliding car is judged by where
  // it is going, not where its nose points.
  if (body && body->Velocity().Length() > 0.1f * top) heading = body->Velocity();

  // With top 100, factor 0.4 and caution 0.5 this is 70, unless _trafficSpeed is lower.
  float desired = std::min(engine::Lerp(top, top * _cautiousSpeedFactor, Caution(heading)), _trafficSpeed);

  const float time = GetRuntime().GetTime().time;
  Vec3 aim = target->Position() + target->Right() * _passOffset;
  if (time < _avoidOtherCarTime) {
    desired *= _avoidOtherCarSlowdown;
    aim += target->Right() * _avoidPathOffset;
  } else {
    // Maps noise from 0..1 to -1..1, so the car drifts to both sides of its line.
    aim += target->Right() *
           ((engine::PerlinNoise(time * _lateralWanderSpeed, _randomPerlin) * 2.0f - 1.0f) * _lateralWanderDistance *
            _wanderShare);
  }
  desiredSpeed_ = desired;

  const float speed = car->CurrentSpeed();
  const float sensitivity = desired < speed ? _brakeSensitivity : _accelSensitivity;
  float accel = engine::Clamp((desired - speed) * sensitivity, -1.0f, 1.0f);
  // Wander only weakens the command: an amount of 0.1 scales it by 0.9 at noise 0 and by 1 at
  // noise 1.
  accel *= (1.0f - _accelWanderAmount) + engine::PerlinNoise(time * _accelWanderSpeed, _randomPerlin) * _accelWanderAmount;

  const Vec3 local = self.InverseTransformPoint(aim);
  // Positive to the right: an aim point at local x = 1, z = 1 is 45 degrees.
  const float angle = std::atan2(local.x, local.z) * engine::kRad2Deg;
  const float steer = engine::Clamp(angle * _steerSensitivity, -1.0f, 1.0f);
  // The same value is throttle and foot brake: negative brakes and pulls backwards.
  car->GetInput(steer, accel, accel, 0.0f);

  // Tested after the commands are sent, so coasting begins on the next step.
  if (_StopWhenTargetReached && local.Length() < _reachTargetThreshold) _start = false;
}

void AiControl::OnCollisionStay(const engine::Collision& collision) {
  engine::Rigidbody* other = collision.rigidbody;
  if (!other || !other->GetSceneObject().GetComponent<CarEngine>()) return;
  const engine::Transform& self = GetTransform();
  const Vec3 otherPosition = other->GetTransform().Position();
  // Renewed while contact lasts, so avoidance runs on for one second after the cars part.
  _avoidOtherCarTime = GetRuntime().GetTime().time + 1.0f;
  // Slow down only for a car ahead; swerve away from it either way.
  _avoidOtherCarSlowdown = engine::Angle(self.Forward(), otherPosition - self.Position()) < 90.0f ? 0.5f : 1.0f;
  const Vec3 local = self.InverseTransformPoint(otherPosition);
  // A car on the right gives a positive angle and so a negative offset, moving the aim to the
  // target's left.
  _avoidPathOffset = -_lateralWanderDistance * engine::Sign(std::atan2(local.x, local.z));
}

}  // namespace game

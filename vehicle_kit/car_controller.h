#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Rigidbody;
class WheelCollider;
}  // namespace engine

namespace vehicle_kit {

class DriftScorer;
class WheelEffects;

enum class WheelDrive { Front, Rear, All };

// The vehicle package's car controller: turns throttle, brake, handbrake and
// steering into torques and steer angles on four wheel colliders. Reads the
// input axes while player-controlled; AI drivers write the commands instead.
class CarController : public engine::Component {
 public:
  // Flags other components rely on.
  bool playerControlled = false;     // may the car be driven at all (player or AI)
  bool externalController = false;   // commands come from another component, not the input axes
  bool useDriftManager = false;      // report drifts to the scene's drift scorer
  WheelDrive wheelDrive = WheelDrive::Rear;
  float maxSpeed = 180.0f;           // km/h
  bool engineRunning = true;

  // Car set-up.
  engine::Handle<engine::WheelCollider> frontLeft, frontRight, rearLeft, rearRight;
  float maxMotorTorque = 2600.0f;    // N m at the driven axle
  float maxBrakeTorque = 4000.0f;
  float handbrakeTorque = 6000.0f;
  float maxSteerAngle = 32.0f;       // degrees
  float steerSpeed = 140.0f;         // degrees per second
  float downforce = 2.0f;            // N per (m/s)^2

  // Commands, -1..1 (throttle, steer) and 0..1 (brake); written by the input axes or an AI.
  float throttleInput = 0.0f;
  float steerInput = 0.0f;
  float brakeInput = 0.0f;
  bool handbrakeInput = false;

  // Drift source state.
  bool driftingNow = false;

  // Readings.
  float SpeedKmh() const;
  float ForwardSpeed() const;  // m/s along the car's forward axis
  engine::Rigidbody* Body() const;
  float CurrentSteerAngle() const { return steerAngle_; }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnFrame() override;

 private:
  void ReadPlayerInput();
  void ApplyCommands(float dt);
  engine::Rigidbody* body_ = nullptr;
  engine::Handle<DriftScorer> driftScorer_;
  float steerAngle_ = 0.0f;
};

}  // namespace vehicle_kit

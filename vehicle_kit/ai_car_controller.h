#pragma once
#include <array>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace vehicle_kit {

class AIWaypointContainer;
class CarController;

enum class AIMode { FollowWaypoints, Idle };

// What a driver does in one physics step.
struct DriveCommands {
  float throttle = 0.0f;  // -1..1, negative reverses
  float brake = 0.0f;     // 0..1
  float steer = 0.0f;     // -1..1
  bool handbrake = false;
};

// Drives the car controller on the same object along a waypoint container.
// Enabled flag = the component's own; it drives only while the car's
// playerControlled flag is set. Makes a child sensor trigger tagged "Detector"
// in front of the car when created; cars entering it are driven around.
class AICarController : public engine::Component {
 public:
  AIMode aiMode = AIMode::FollowWaypoints;
  engine::Handle<AIWaypointContainer> waypointsContainer;
  int currentWaypoint = 0;          // index of the waypoint the car heads for
  float waypointReachDistance = 7.0f;
  float lookAheadDistance = 7.0f;   // metres along the route the car aims at, at standstill
  float lookAheadPerSpeed = 0.45f;  // extra look-ahead metres per m/s
  float cornerSpeedFactor = 1.0f;   // scales the speed chosen for corners
  float lateralGrip = 9.0f;         // m/s^2 of cornering the AI plans with
  float brakingDecel = 6.5f;        // m/s^2 of braking the AI plans with
  float stuckTime = 1.5f;           // seconds nearly stopped while throttling before it backs up
  float reverseTime = 1.2f;         // seconds it backs up
  float passOffset = 3.5f;          // metres beside the route it aims when passing a car
  engine::Vec3 sensorSize{3.0f, 1.2f, 18.0f};
  float sensorHeight = 0.8f;        // of the sensor's centre above the car's origin
  float sensorFrontOffset = 2.3f;   // from the car's origin to the sensor's rear face

  engine::GameObject* Sensor() const { return sensor_.Get(); }
  // What the last step decided (m/s and world point); for tests and debugging.
  float TargetSpeed() const { return targetSpeed_; }
  engine::Vec3 AimPoint() const { return aimPoint_; }
  bool Reversing() const { return reverseTimer_ > 0.0f; }
  int TrackedCars() const;

  // Writes the car's commands for this physics step. Called by the car controller.
  void UpdateCommands(CarController& car);
  // The decision of one physics step for that car, without applying it.
  DriveCommands Plan(const CarController& car);
  // A collider entered the sensor.
  void OnSensorEnter(engine::Collider& other);

  void OnCreate() override;
  void OnEditorDrawSelected(engine::Gizmos& gizmos) override;

 private:
  engine::Vec3 WaypointPosition(int index) const;
  void AdvanceWaypoint(engine::Vec3 position, int count);
  engine::Vec3 LookAhead(engine::Vec3 position, float distance, int count) const;
  float PlanSpeed(engine::Vec3 position, float speed, float maxSpeed, int count) const;
  float AvoidCars(const engine::Transform& self, float speed, float targetSpeed, float& lateralOffset);

  engine::Handle<engine::GameObject> sensor_;
  std::array<engine::Handle<engine::Rigidbody>, 4> nearbyCars_;
  float targetSpeed_ = 0.0f;
  engine::Vec3 aimPoint_;
  float stuckTimer_ = 0.0f;
  float reverseTimer_ = 0.0f;
  float reverseSteer_ = 0.0f;
  float wheelBase_ = -1.0f;
};

// On the "Detector" sensor object: passes its trigger events to the AI.
class AISensor : public engine::Component {
 public:
  engine::Handle<AICarController> owner;
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace vehicle_kit

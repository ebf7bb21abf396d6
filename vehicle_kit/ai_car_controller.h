#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Collider;
class Random;
class SceneObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace vehicle_kit {

class AIWaypointContainer;
class CarController;

enum class AIMode { FollowWaypoints, Idle };

// The lap counter on a car's object, as the driver sees it: the index (in the
// driver's waypoint container) of the waypoint the car must still pass for its
// lap to count. A car put back on the route is put back before that waypoint.
class LapCounter : public engine::Component {
 public:
  virtual int NextWaypointToPass() const = 0;  // -1: none in particular
};

// What a driver does in one physics step.
struct DriveCommands {
  float throttle = 0.0f;  // -1..1, negative reverses
  float brake = 0.0f;     // 0..1
  float steer = 0.0f;     // -1..1
  bool handbrake = false;
};

// Drives the car controller on the same object along a waypoint container.
// Enabled flag = the component's own; it drives only while the car's
// playerControlled flag is set. Makes a child sensor volume tagged "Detector"
// in front of the car when created; cars inside it are driven around. The
// volume is checked against the car registry in code, not by the physics
// engine (its trigger collider stays switched off).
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
  float resetAfter = 0.0f;          // seconds without progress after which the car is put back on the route; 0 never
  float followGap = 5.5f;           // metres kept behind a slower car in our path
  // The driver's character: skill scales corner speed and braking, aggression the
  // passing, lineOffset is where on the road (metres right of the route) it drives.
  float skill = 0.75f;
  float aggression = 0.5f;
  float lineOffset = 0.0f;
  engine::Vec3 sensorSize{3.0f, 1.2f, 18.0f};
  float sensorHeight = 0.8f;        // of the sensor's centre above the car's origin
  float sensorFrontOffset = 2.3f;   // from the car's origin to the sensor's rear face

  engine::SceneObject* Sensor() const { return sensor_.Get(); }
  // What the last step decided (m/s and world point); for tests and debugging.
  float TargetSpeed() const { return targetSpeed_; }
  engine::Vec3 AimPoint() const { return aimPoint_; }
  bool Reversing() const { return reverseTimer_ > 0.0f; }
  int TrackedCars() const { return trackedCars_; }

  // No progress along the route for resetAfter seconds, whatever it tried.
  bool NeedsReset() const;
  // Puts the car back on the route where it got to, facing along it, at rest; never
  // beyond a waypoint its lap counter still waits for.
  void PlaceOnRoute(CarController& car);
  int Resets() const { return resets_; }
  // Writes the car's commands for this physics step. Called by the car controller.
  void UpdateCommands(CarController& car);
  // The decision of one physics step for that car, without applying it.
  DriveCommands Plan(const CarController& car);
  // Draws skill (around `difficulty`, 0..1), aggression and line, and tunes the
  // driving to them.
  void DrawDriver(engine::Random& random, float difficulty);
  // Tunes corner speed, braking, passing and following to skill and aggression.
  void ApplyCharacter();

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnEditorDrawSelected(engine::Gizmos& gizmos) override;

 private:
  void AdvanceWaypoint(const AIWaypointContainer& route, engine::Vec3 position);
  engine::Vec3 LookAhead(const AIWaypointContainer& route, engine::Vec3 position, float distance) const;
  float PlanSpeed(const AIWaypointContainer& route, engine::Vec3 position, float speed, float maxSpeed) const;
  float AvoidCars(const engine::Transform& self, const engine::Rigidbody* own, float speed, float targetSpeed,
                  float& lateralOffset);

  engine::Handle<engine::SceneObject> sensor_;
  int trackedCars_ = 0;
  bool blocked_ = false;  // a car nearly stopped in our path
  float targetSpeed_ = 0.0f;
  engine::Vec3 aimPoint_;
  float stuckTimer_ = 0.0f;
  float reverseTimer_ = 0.0f;
  float reverseSteer_ = 0.0f;
  float turnSide_ = 0.0f;
  bool turningRound_ = false;
  bool spun_ = false;
  float reversed_ = 0.0f;  // seconds of the current back-up
  float sinceReverse_ = 1e9f;
  float offset_ = 0.0f;  // metres right of the route the car aims at now
  float closest_ = -1.0f;    // to the current waypoint since it became current
  float noProgress_ = 0.0f;  // seconds
  int resets_ = 0;  // spun round and not yet facing the route again  // the reverse is the first leg of a three-point turn  // while the aim is behind: the side the car turns round on
  float wheelBase_ = -1.0f;
};

}  // namespace vehicle_kit

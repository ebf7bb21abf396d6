#pragma once
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Collider;
class SceneObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace vehicle_kit {

class AIWaypointContainer;
class CarController;

enum class AIMode { FollowWaypoints, Idle };

// How a driver takes the tight corners: a drift driver throws the car into them on
// the handbrake and holds the slide on the throttle, a grip driver keeps the tyres gripping.
enum class DriveStyle { Grip, Drift };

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
  DriveStyle style = DriveStyle::Grip;
  float driftCornerTurn = 65.0f;     // degrees a bend turns, at least, for a drift driver to slide it
  float driftEntryMin = 12.0f;       // m/s: slower than this it takes the bend on grip
  float driftEntryMax = 21.0f;       // m/s: faster than this a slide into a tight bend would end in the wall
  float driftHandbrakeTime = 0.45f;  // seconds the handbrake is held into the bend
  float driftThrottle = 0.55f;       // held through the slide (more or less to keep its angle), with counter-steer
  float driftMaxHold = 2.5f;         // seconds a slide is held on the throttle at most
  // A driver's pace in the corners differs lap to lap by about this share (standard
  // deviation), drawn from the race seed; 0 laps like a machine.
  float lapPaceSpread = 0.0f;
  engine::Vec3 sensorSize{3.0f, 1.2f, 18.0f};
  float sensorHeight = 0.8f;        // of the sensor's centre above the car's origin
  float sensorFrontOffset = 2.3f;   // from the car's origin to the sensor's rear face

  engine::SceneObject* Sensor() const { return sensor_.Get(); }
  // What the last step decided (m/s and world point); for tests and debugging.
  float TargetSpeed() const { return targetSpeed_; }
  engine::Vec3 AimPoint() const { return aimPoint_; }
  bool Reversing() const { return reverseTimer_ > 0.0f; }
  int TrackedCars() const { return trackedCars_; }
  // A drift driver is throwing the car into a bend or holding the slide.
  bool Drifting() const { return driftPhase_ != DriftPhase::None; }
  float LapPace() const { return lapPace_; }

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
  // Draws skill (around `difficulty`, 0..1), aggression, line and style, and tunes
  // the driving to them; the lap-to-lap pace comes from the same draw.
  void DrawDriver(engine::Random& random, float difficulty);
  // Draws this lap's pace (lapPaceSpread around 1); every lap has its own.
  void NextLapPace();
  // Tunes corner speed, braking, passing and following to skill and aggression.
  void ApplyCharacter();

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnEditorDrawSelected(engine::Gizmos& gizmos) override;

 private:
  // No car within a few metres and no wall in the car's way there.
  bool SpotClear(engine::Vec3 spot, engine::Vec3 forward, const engine::Rigidbody* own) const;
  void AdvanceWaypoint(const AIWaypointContainer& route, engine::Vec3 position);
  engine::Vec3 LookAhead(const AIWaypointContainer& route, engine::Vec3 position, float distance) const;
  float PlanSpeed(const AIWaypointContainer& route, engine::Vec3 position, float speed, float maxSpeed) const;
  float AvoidCars(const engine::Transform& self, const engine::Rigidbody* own, float speed, float targetSpeed,
                  float& lateralOffset);
  struct Bend {
    int first = -1, last = -1;  // its waypoints
    float side = 0.0f;          // +1 a right-hander
    float radius = 0.0f;        // metres, of its tightest arc
  };
  // The bend ahead worth a slide; first = -1 when there is none.
  Bend DriftBendAhead(const AIWaypointContainer& route, engine::Vec3 position, float speed) const;
  // A drift driver's handbrake, throttle and steer through a bend; false while it drives on grip.
  bool Drift(const AIWaypointContainer& route, engine::Vec3 position, float travel, float slideDeg, float rearSlip,
             float targetSpeed, float dt, DriveCommands& out);

  enum class DriftPhase { None, Entry, Hold };
  DriftPhase driftPhase_ = DriftPhase::None;
  float driftTimer_ = 0.0f;   // seconds in the phase
  float straightFor_ = 0.0f;  // seconds the slide has been caught
  Bend bend_;                 // the bend slid last, not thrown into twice
  float lapPace_ = 1.0f;      // this lap's corner speed factor
  engine::Random paceRandom_;

  engine::Handle<engine::SceneObject> sensor_;
  int trackedCars_ = 0;
  bool blocked_ = false;  // a car nearly stopped in our path
  float gapAhead_ = 1e9f;  // metres to the nearest car in our path
  bool alongside_ = false;  // a car beside us
  float targetSpeed_ = 0.0f;
  engine::Vec3 aimPoint_;
  float stuckTimer_ = 0.0f;
  float lastSpeed_ = 0.0f;  // forward m/s at the step before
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

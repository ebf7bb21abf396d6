#pragma once
#include <cstdint>

#include "engine/core/math.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "vehicle_kit/drift_source.h"
#include "vehicle_kit/car_registry.h"

namespace engine {
class Rigidbody;
}  // namespace engine

namespace vehicle_kit {

class AICarController;
class DriftScorer;
class WheelEffects;

enum class WheelDrive { Front, Rear, All };

// The vehicle package's car controller: turns throttle, brake, handbrake and
// steering into torques and steer angles on four wheel colliders. Reads the
// input axes while player-controlled; AI drivers write the commands instead.
// The driving model is written down in docs/vehicle_kit.md.
class CarController : public engine::Component {
 public:
  // Flags other components rely on.
  bool playerControlled = false;     // may the car be driven at all (player or AI)
  bool externalController = false;   // commands come from another component, not the input axes
  bool useDriftManager = false;      // report drifts to the scene's drift scorer
  WheelDrive wheelDrive = WheelDrive::Rear;
  float maxSpeed = 180.0f;           // km/h
  bool engineRunning = true;

  // Car set-up. Wheels left unset are found among the children by position.
  engine::Handle<engine::WheelCollider> frontLeft, frontRight, rearLeft, rearRight;
  float maxMotorTorque = 2000.0f;     // N m summed over the driven wheels
  float torqueFalloff = 0.45f;        // share of the torque lost between 40 % of maxSpeed and maxSpeed
  float maxReverseSpeed = 30.0f;      // km/h
  float maxBrakeTorque = 1300.0f;     // N m per front wheel
  float rearBrakeShare = 0.6f;        // rear wheel brake torque relative to a front wheel
  float handbrakeTorque = 4000.0f;    // N m per rear wheel; locks them so the tail can slide
  float idleBrakeTorque = 250.0f;     // N m per wheel while the car may not drive
  float coastBrakeTorque = 30.0f;     // N m per wheel with neither throttle nor brake
  float maxSteerAngle = 32.0f;        // degrees at standstill
  float highSpeedSteerAngle = 6.0f;   // degrees at highSpeedSteerAt and above
  float highSpeedSteerAt = 30.0f;     // m/s
  float steerSpeed = 140.0f;          // degrees per second
  float downforce = 1.2f;             // N per (m/s)^2
  float antiRollFront = 9000.0f;      // N per unit of travel difference across the axle
  float antiRollRear = 6000.0f;
  float dragCoefficient = 0.35f;      // N per (m/s)^2, along the velocity
  // Tyre grip against slip ratios rather than slip speeds, so the tyres peak at the
  // same ratio and angle at any speed: each step the curves' slips are multiplied by
  // the wheel's rolling speed (+ 0.1 m/s forward, + 1 m/s sideways) into the slip
  // speeds the wheels take. Forward: slip speed over rolling speed; sideways: the
  // tangent of the slip angle.
  engine::WheelFrictionCurve forwardGrip{0.2f, 1.0f, 0.6f, 0.75f, 1.3f};
  engine::WheelFrictionCurve frontSideGrip{0.2027f, 1.0f, 0.5273f, 0.75f, 1.25f};
  engine::WheelFrictionCurve rearSideGrip{0.2027f, 1.0f, 0.5273f, 0.75f, 1.3f};
  float driftSlipThreshold = kDriftSlip;  // radians of slip angle of the rear right wheel that count as a slide
  bool driveWheelEffects = true;      // smoke, skid sound and marks from the wheels' slip
  float smokeSideSlip = 0.3f;         // radians of slip angle at which a wheel smokes and marks the road
  float smokeForwardSlip = 0.6f;      // forward slip ratio (wheelspin, locked brakes) that does too
  // Drift handling, while the driver holds a slide on the throttle: it keeps most of its
  // speed, and one that swings past driftAngleLimit is eased back unless the handbrake is on.
  float driftAssist = 1.0f;           // 0 switches it off
  float driftAngleLimit = 35.0f;      // degrees between heading and travel
  float driftSpeedKeep = 0.6f;        // share of the tyres' scrub a held slide gets back at full throttle
  float driftYawStiffness = 30.0f;    // 1/s^2 of yaw acceleration per radian past the limit
  float driftYawDamping = 6.0f;       // 1/s of yaw rate removed while past the limit

  // Commands: throttle -1..1 (negative = reverse drive), steer -1..1 (positive = right),
  // brake 0..1; written by the input axes or an AI.
  float throttleInput = 0.0f;
  float steerInput = 0.0f;
  float brakeInput = 0.0f;
  bool handbrakeInput = false;

  // Drift source state.
  bool driftingNow = false;
  // Whether a wheel (FL, FR, RL, RR) slid in the last step.
  bool WheelSliding(int index) const { return index >= 0 && index < 4 && sliding_[index]; }

  // Readings.
  float SpeedKmh() const;
  // Degrees from the heading to the direction of travel, positive when travelling to the
  // right of the nose; 0 below walking pace.
  float SlideAngle() const;
  // SlideAngle() for a caller that acts only on slides wider than some angle, given as
  // the tangent of an angle a little under it: 0 for the narrower ones, which spares
  // working out the angle itself.
  float SlideAngleOver(float thresholdTangent) const;
  float ForwardSpeed() const;  // m/s along the car's forward axis
  engine::Rigidbody* Body() const { return body_.Get(); }
  float CurrentSteerAngle() const { return steerAngle_; }
  // Steer angle (degrees) a full steer command gives at that forward speed (m/s).
  float SteerLock(float forwardSpeed) const;
  // Whether this step's commands come from the input axes.
  bool ReadsPlayerInput() const;
  bool CanDrive() const { return playerControlled && engineRunning && !(gate_ && gate_->held); }
  DriftScorer* Scorer() const { return driftScorer_.Get(); }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnFrame() override;

 private:
  void FindParts();
  void FindWheels();
  void ReadPlayerInput();
  // `wheels`: FL FR RL RR as this step found them (null: unset or gone).
  void ApplyCommands(float dt, engine::WheelCollider* const* wheels);
  void AssistDrift(engine::Rigidbody& body, engine::Vec3 up, float throttle, engine::WheelCollider* const* wheels);
  // Each wheel's curves for the speed it rolls at.
  void SetGrip(engine::WheelCollider* const* wheels, float forwardSpeed) const;
  // The car's world pose, read once per step for all its wheels.
  struct Pose {
    engine::Vec3 position;
    engine::Quat rotation;
    engine::Vec3 scale;
  };
  void ApplyAntiRoll(engine::Rigidbody& body, const Pose& pose, engine::Vec3 up, int left, int right,
                     engine::WheelCollider* const* wheels, float stiffness);
  // Extension of wheel `index`'s suspension, 0 = fully compressed, 1 = fully extended (or in the air).
  float Extension(int index, const engine::WheelCollider& wheel, const Pose& pose, engine::Vec3 up);
  void SenseDrift(const engine::WheelCollider* rearRightWheel);
  // Smoke, skid sound and marks on every wheel that slides; stopped where it grips again.
  void UpdateWheelEffects(engine::WheelCollider* const* wheels);

  engine::Handle<engine::Rigidbody> body_;
  engine::Handle<AICarController> ai_;
  engine::Handle<DriftScorer> driftScorer_;
  const StartGate* gate_ = nullptr;  // the runtime's, set on create
  float steerAngle_ = 0.0f;
  engine::Handle<WheelEffects> effects_[4];  // on the wheels' objects, FL FR RL RR
  bool sliding_[4] = {};
  // Each wheel's hard point in the car's frame (a wheel on the car's own object), kept
  // while it is the same wheel with the same centre and its transform's own values stayed.
  struct KeptHardPoint {
    engine::Handle<engine::WheelCollider> wheel;
    uint64_t version = 0;  // the wheel transform's local version
    engine::Vec3 center, local;
  };
  KeptHardPoint hardPoints_[4];
};

}  // namespace vehicle_kit

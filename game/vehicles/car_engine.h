#pragma once
#include <array>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/math.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class SceneObject;
class Rigidbody;
class Transform;
}  // namespace engine
namespace vehicle_kit {
class WheelEffects;
}

namespace game {

enum class SpeedType { MPH = 0, KPH = 1 };

// The game's own four-wheel car: steering, an engine with a six-speed automatic
// gearbox, four-wheel drive, brakes, tyre curves, drag, slip sensing and tyre
// effects, plus the cockpit instruments and lights. One input source (the
// player's CarControl or an AiControl) calls GetInput every physics step.
// Wheel order everywhere: 0 front right, 1 front left, 2 rear right, 3 rear left.
// Fields are scene data unless marked as state.
class CarEngine : public engine::Component {
 public:
  CarEngine();

  // Suspension given to every wheel on set-up.
  float _suspensionRange = 0.025f;
  float _suspensionDamper = 350.0f;
  float _suspensionTarget = 0.5f;
  float _suspensionSpringFront = 9250.0f;
  float _suspensionSpringRear = 2250.0f;

  engine::Handle<engine::Transform> _FRWheel, _FLWheel, _RRWheel, _RLWheel;
  engine::Handle<engine::WheelCollider> _wheelCollider_Fr, _wheelCollider_Fl, _wheelCollider_Rr, _wheelCollider_Rl;
  engine::Handle<vehicle_kit::WheelEffects> _wheelEffects_Fr, _wheelEffects_Fl, _wheelEffects_Rr, _wheelEffects_Rl;
  // Filled on first frame from the fields above, in wheel order.
  std::array<engine::Handle<engine::SceneObject>, 4> _wheelMeshes;
  std::array<engine::Handle<engine::WheelCollider>, 4> _wheelColliers;
  std::array<engine::Handle<vehicle_kit::WheelEffects>, 4> _wheelEffects;

  int _maximumTurn = 30;  // degrees
  bool _tractionControl = false;
  float _tractionControlStep = 0.05f;  // traction scale change per physics step
  float _tractionControlSlip = 0.3f;   // wheelspin (m/s) above which torque is cut
  // The throttle against the way the car rolls only brakes until it stops, and then the
  // motor pulls backwards; off, the motor pulls backwards while the brakes hold.
  bool _brakeThenReverse = false;

  // Tyres and resistance.
  float _slipfactor = 1.0f;  // effects threshold and base of side and brake grip
  float _frontalArea = 2.0f;  // m^2
  float _sideAreaMultiplier = 3.0f;
  float _coefDrag = 0.25f;
  float _coefRollingResistance = 0.01f;
  engine::WheelFrictionCurve _forwardsWFC, _sidewaysWFC, _brakeWFC, _hand_brakeWFC, _handbrakeFWFC;
  float _cachedForwardsStiffness = 1.0f;
  float _sidewaysStiffnessOverride = -1.0f;  // state: -1 means none
  float _forwardSlip = 0.0f;                 // state
  float _sidewaysSlip = 0.0f;                // state
  // State: the fastest wheelspin of the four driven wheels, m/s the tread runs ahead of
  // the road in the way the motor drives; what traction control limits.
  float _wheelSpin = 0.0f;
  bool _isSlipping = false;                  // state

  // Torque in N m against engine rpm, read between 1000 and 5500 rpm.
  engine::AnimationCurve _engineTorqueCurve;
  float _transmissionEfficiency = 0.7f;
  std::vector<float> _gearRatios{2.3f, 1.78f, 1.3f, 1.0f, 0.74f, 0.5f};  // index 0 = first gear
  float _autoRPMChangeUp = 4500.0f;
  float _autoRPMChangeDown = 2000.0f;
  float _diffRatio = 3.42f;
  float _coefEngineBraking = 0.54f;
  float _brakeTorque = 1000.0f;  // N m per wheel at full foot brake

  // Cockpit instruments, all optional.
  engine::Handle<engine::Transform> SpeedNeedle;
  engine::Vec2 SpeedNeedleRotateRange;  // z angle at speed 0 (x) and 400 (y)
  engine::Vec3 SpeedEulers;
  engine::Handle<engine::Transform> RpmNeedle;
  engine::Vec2 RpmNeedleRotateRange;
  engine::Vec3 RpmdEulers;
  float _NeedleSmoothing = 1.0f;
  engine::Handle<engine::Transform> steeringWheel;
  engine::Handle<engine::SceneObject> brakeEffects;
  engine::Handle<engine::SceneObject> reverseEffect;
  int interiorActive = 0;  // 1 while the driver's-view camera is live
  SpeedType speedType = SpeedType::KPH;
  bool speedTypeMPH = false;  // derived on first frame
  engine::Handle<engine::Transform> _centerOfMass;
  float _topSpeed = 180.0f;  // CurrentSpeed units
  // Released by the race HUD: forces, torques, rpm and gears only act while true.
  bool _start = true;
  bool _isPlayer = false;  // speed-sensitive steering

  // Driver commands and drivetrain state.
  float BrakeInput = 0.0f;          // 0..1
  float HandbrakeInput = 0.0f;      // 0..1
  float _controllerThrottle = 0.0f;  // as given, unclamped
  float _throttle = 0.0f;            // applied; negative pulls backwards
  float _steer = 0.0f;               // degrees
  float _gearChange = 0.0f;          // seconds of throttle hold-off after an up-shift
  float _rpm = 1000.0f;
  int _currentGear = 0;              // 0..5
  float _tractionScale = 1.0f;       // 0..1

  // The driver's commands, once per physics step.
  void GetInput(float steering, float accel, float footbrake, float handbrake);

  // Speeds. The MPH figures and CurrentSpeed are m/s x 3.2369363, the KPH figure
  // m/s x 4.6: the HUD, the AI and the stored tuning all use these scaled units.
  static constexpr float kSpeedUnitsPerMps = 3.2369363f;
  float CurrentSpeed() const;
  float GetCurrentMPH() const;
  float GetCurrentKPH() const;
  float GetCurrentMPS() const;
  float GetCurrentRPM() const;
  int GetCurrentGear() const { return _currentGear; }
  float GetTopSpeed() const { return _topSpeed; }
  // Degrees of front-wheel steer a full steering command gives now: the player's lock
  // narrows with speed.
  float SteerLock() const;
  static float Convert_Miles_Per_Hour_To_Meters_Per_Second(float value) { return value * 0.44704f; }
  static float Convert_Meters_Per_Second_To_Miles_Per_Hour(float value) { return value * 2.2369363f; }

  float topSpeed() const { return _topSpeed; }
  float brakeTorque() const { return _brakeTorque; }
  float frontalArea() const { return _frontalArea; }
  float sideAreaMultiplier() const { return _sideAreaMultiplier; }
  float slipFactor() const { return _slipfactor; }
  bool isSlipping() const { return _isSlipping; }

  // Tyres.
  void SetupWheelFrictionCurve();
  void UpdateFriction(engine::Vec3 relativeVelocity);
  // The next friction update uses this sideways stiffness, for one step only.
  void SetSidewaysStiffnessOverride(float stiffnessOverride) { _sidewaysStiffnessOverride = stiffnessOverride; }
  void ApplyResistanceForces(engine::Vec3 relVel);
  void CheckForWheelSpin();
  bool AnySkidSoundPlaying() const;
  // Handbrake held (input above half): rear wheels lock on the handbrake curves.
  bool HandbrakeOn() const { return HandbrakeInput > 0.5f; }

  engine::Rigidbody* Body() const { return _rigidBody.Get(); }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

 private:
  // The throttle is against the way the car rolls: it brakes.
  bool ThrottleBrakes(float forwardSpeed) const;
  void ApplyMotorTorque(engine::Vec3 relVel);
  void ApplyBrakeTorque(engine::Vec3 relVel);
  void CalculateRpm();
  void SenseSlip();
  void UpdateGear();
  void MoveNeedles(float dt);
  void ShowLight(const engine::Handle<engine::SceneObject>& light, bool on) const;
  float WheelRpm(int wheel) const;
  float GearRatio() const;

  engine::Handle<engine::Rigidbody> _rigidBody;
  engine::Handle<engine::Transform> _transform;
};

}  // namespace game

/*
 * Simulates a four-wheel-drive car on top of wheel colliders. GetInput stores the driver's
 * commands, steers the front wheels and poses the wheel meshes; the physics step turns the
 * throttle into friction, drag, motor torque and brake torque, then reads the rpm back from the
 * wheels and picks the gear. The rpm, gear and traction scale found in one step therefore shape
 * the torque of the next. OnFirstFrame has to fill the wheel arrays first, because the per-wheel
 * loops work through them and skip empty entries.
 */
#include "game/vehicles/car_engine.h"

#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/wheel_effects.h"

namespace game {

using engine::Vec3;

namespace {

constexpr float kMphFactor = CarEngine::kSpeedUnitsPerMps;
constexpr float kKphFactor = 4.6f;
constexpr float kWheelMass = 150.0f;
constexpr float kWheelDampingRate = 1.25f;
constexpr float kAirDensity = 1.2041f;  // kg/m^3
constexpr float kGravity = 9.81f;
constexpr float kHandbrakeTorque = 10000.0f;

void Assign(engine::WheelFrictionCurve& curve, float extremumSlip, float extremumValue, float asymptoteSlip,
            float asymptoteValue, float stiffness) {
  curve = engine::WheelFrictionCurve{extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness};
}

}  // namespace

CarEngine::CarEngine() {
  // Every curve starts cleared; the set-up gives them their shapes.
  const engine::WheelFrictionCurve cleared{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  _forwardsWFC = _sidewaysWFC = _brakeWFC = _hand_brakeWFC = _handbrakeFWFC = cleared;
}

void CarEngine::OnCreate() {
  _rigidBody = GetSceneObject().GetComponentInParent<engine::Rigidbody>();
  _transform = GetTransform();
}

void CarEngine::OnFirstFrame() {
  // The three lists must keep the same order: later code takes indices 0 and 1 as the front axle,
  // 2 and 3 as the rear, and reads the engine rpm from index 3.
  const engine::Handle<engine::Transform>* meshes[4] = {&_FRWheel, &_FLWheel, &_RRWheel, &_RLWheel};
  const engine::Handle<engine::WheelCollider>* colliders[4] = {&_wheelCollider_Fr, &_wheelCollider_Fl,
                                                               &_wheelCollider_Rr, &_wheelCollider_Rl};
  const engine::Handle<vehicle_kit::WheelEffects>* effects[4] = {&_wheelEffects_Fr, &_wheelEffects_Fl,
                                                                 &_wheelEffects_Rr, &_wheelEffects_Rl};
  for (int i = 0; i < 4; ++i) {
    _wheelMeshes[i] = *meshes[i] ? &(*meshes[i])->GetSceneObject() : nullptr;
    _wheelColliers[i] = *colliders[i];
    _wheelEffects[i] = *effects[i];
  }
  // The rest angles are kept because MoveNeedles changes only z and takes x and y from here.
  if (SpeedNeedle) SpeedEulers = SpeedNeedle->LocalEulerAngles();
  if (RpmNeedle) RpmdEulers = RpmNeedle->LocalEulerAngles();
  ShowLight(reverseEffect, false);
  ShowLight(brakeEffects, false);
  _tractionScale = 1.0f;
  if (_centerOfMass && _rigidBody) _rigidBody->SetCenterOfMass(_centerOfMass->LocalPosition());
  // The curves need their shapes before the loop below hands them to the wheels.
  SetupWheelFrictionCurve();
  for (int i = 0; i < 4; ++i) {
    engine::WheelCollider* wheel = _wheelColliers[i].Get();
    if (!wheel) continue;
    wheel->suspensionDistance = _suspensionRange;
    wheel->suspensionSpring.spring = i < 2 ? _suspensionSpringFront : _suspensionSpringRear;
    wheel->suspensionSpring.damper = _suspensionDamper;
    wheel->suspensionSpring.targetPosition = _suspensionTarget;
    wheel->mass = kWheelMass;
    wheel->wheelDampingRate = kWheelDampingRate;
    wheel->forceAppPointDistance = 0.0f;
    wheel->SetSidewaysFriction(_sidewaysWFC);
    wheel->SetForwardFriction(_forwardsWFC);
  }
  speedTypeMPH = speedType == SpeedType::MPH;
}

// The timer runs on below zero; the physics step clamps it, so a negative value simply means no
// hold-off.
void CarEngine::OnFrame() { _gearChange -= GetRuntime().GetTime().deltaTime; }

// ---- Speeds -------------------------------------------------------------

float CarEngine::CurrentSpeed() const {
  engine::Rigidbody* body = _rigidBody.Get();
  return body ? body->Velocity().Length() * kMphFactor : 0.0f;
}

// Signed, unlike CurrentSpeed: negative when rolling backwards and near zero in a pure side slide,
// so UpdateGear picks first gear in both cases.
float CarEngine::GetCurrentMPS() const {
  engine::Rigidbody* body = _rigidBody.Get();
  return body ? engine::Dot(body->Velocity(), GetTransform().Forward()) : 0.0f;
}

float CarEngine::GetCurrentMPH() const { return GetCurrentMPS() * kMphFactor; }
float CarEngine::GetCurrentKPH() const { return GetCurrentMPS() * kKphFactor; }

float CarEngine::GetCurrentRPM() const {
  // On the grid the engine revs with the throttle alone.
  return _start ? _rpm : std::max(_controllerThrottle, 0.0f) * 4500.0f;
}

// ---- Commands -----------------------------------------------------------

float CarEngine::WheelRpm(int wheel) const {
  engine::WheelCollider* w = _wheelColliers[wheel].Get();
  return w ? w->Rpm() : 0.0f;
}

void CarEngine::ShowLight(const engine::Handle<engine::SceneObject>& light, bool on) const {
  if (engine::SceneObject* obj = light.Get()) obj->SetActive(on);
}

float CarEngine::SteerLock() const {
  // The player's lock narrows with speed; a standing car gets the full lock.
  float lock = static_cast<float>(_maximumTurn);
  if (_isPlayer) {
    const float speed = CurrentSpeed();
    // With a lock of 30 the narrowing starts at speed 10: at 20 the lock is 15 degrees, at 100 it
    // is 3. The first test also prevents a division by zero.
    if (speed > 0.0f && 10.0f * lock / speed <= 30.0f) lock = 10.0f * lock / speed;
  }
  return lock;
}

void CarEngine::GetInput(float steering, float accel, float footbrake, float handbrake) {
  // The colliders move with suspension, steering and spin; the visible wheels only copy their
  // pose. A wheel lacking either part is skipped.
  for (int i = 0; i < 4; ++i) {
    engine::WheelCollider* wheel = _wheelColliers[i].Get();
    engine::SceneObject* mesh = _wheelMeshes[i].Get();
    if (!wheel || !mesh) continue;
    Vec3 position;
    engine::Quat rotation;
    wheel->GetWorldPose(position, rotation);
    mesh->GetTransform().SetPositionAndRotation(position, rotation);
  }
  const float steer = engine::Clamp(steering, -1.0f, 1.0f);
  _controllerThrottle = accel;
  // Only the negative half of the axis counts: -0.6 gives 0.6, and a forward stick gives 0. The
  // braking torque itself is worked out from the throttle in ApplyBrakeTorque.
  BrakeInput = -engine::Clamp(footbrake, -1.0f, 0.0f);
  HandbrakeInput = engine::Clamp01(handbrake);

  _steer = steer * SteerLock();
  for (int i = 0; i < 2; ++i)
    if (engine::WheelCollider* wheel = _wheelColliers[i].Get()) wheel->steerAngle = _steer;

  const float frontRpm = WheelRpm(0);
  // Pulling back lights the brake light only while the front right wheel stands or rolls forward;
  // once it turns backwards, the same pull is the throttle for reversing.
  if (BrakeInput == 0.0f) ShowLight(brakeEffects, false);
  else if (frontRpm > -0.01f) ShowLight(brakeEffects, true);
  ShowLight(reverseEffect, frontRpm < 0.0f);

  if (interiorActive == 1 && steeringWheel) {
    engine::Transform& wheel = *steeringWheel;
    Vec3 euler = wheel.LocalEulerAngles();
    // The cockpit wheel follows the raw command, not the narrowed lock: with _maximumTurn at 30,
    // full input aims for 45 degrees, and the Slerp eases towards it.
    engine::Quat target = engine::Quat::Euler(euler.x, euler.y, steer * static_cast<float>(_maximumTurn) * 1.5f);
    wheel.SetLocalRotation(engine::Slerp(wheel.LocalRotation(), target, GetRuntime().GetTime().deltaTime * 2.5f));
  }
  CheckForWheelSpin();
}

// ---- Physics step -------------------------------------------------------

void CarEngine::OnPhysicsStep() {
  engine::Rigidbody* body = _rigidBody.Get();
  if (!body) return;
  // In the car's own axes x is sideways, y is up and z is forward, so the sign of z tells which
  // way the car rolls.
  const Vec3 relVel = GetTransform().InverseTransformDirection(body->Velocity());
  // Right after an up-shift the applied throttle is held back while _gearChange runs down.
  _throttle = engine::Lerp(_controllerThrottle, _throttle, engine::Clamp01(_gearChange));
  // The order matters: UpdateGear must see the rpm just measured with the gear still engaged.
  // While _start is false nothing here runs, so the wheels keep the torques last set.
  if (_start) {
    UpdateFriction(relVel);
    ApplyResistanceForces(relVel);
    ApplyMotorTorque(relVel);
    ApplyBrakeTorque(relVel);
    CalculateRpm();
    UpdateGear();
  }
  if (interiorActive == 1) MoveNeedles(GetRuntime().GetTime().deltaTime);
}

float CarEngine::GearRatio() const {
  // Guards a short ratio table in the scene data: no drive rather than a crash.
  return _currentGear >= 0 && _currentGear < static_cast<int>(_gearRatios.size()) ? _gearRatios[_currentGear] : 0.0f;
}

bool CarEngine::ThrottleBrakes(float forwardSpeed) const {
  // A stopped car is never held, so a backward throttle can start it backwards.
  return std::fabs(forwardSpeed) >= 0.01f && engine::Sign(_throttle) != engine::Sign(forwardSpeed);
}

void CarEngine::ApplyMotorTorque(Vec3 relVel) {
  // The size of the rpm is used, held to the curve's range: a standing car at 0 rpm gets the
  // torque for 1000 and can pull away.
  const float r = engine::Clamp(std::max(std::fabs(_rpm), 1000.0f), 1000.0f, 5500.0f);
  const float drive = _brakeThenReverse && ThrottleBrakes(relVel.z) ? 0.0f : _throttle;
  // Each wheel gets the full result, not a quarter of it. In first gear the factors are 2.3 x 3.42
  // x 0.7, about 5.5, so 100 N m from the curve becomes about 551 N m per wheel.
  const float torque = _engineTorqueCurve.Evaluate(r) * drive * (_tractionControl ? _tractionScale : 1.0f) *
                       GearRatio() * _diffRatio * _transmissionEfficiency;
  for (auto& wheel : _wheelColliers)
    if (wheel) wheel->motorTorque = torque;
  ShowLight(reverseEffect, WheelRpm(0) < 0.0f);
}

void CarEngine::ApplyBrakeTorque(Vec3 relVel) {
  float torque = 0.0f;
  // Full opposite throttle at 3000 rpm gives 1000 + 0.54 x 50 = 1027 N m; at -3000 rpm it gives
  // 973. When throttle and motion agree, the torque stays zero and releases the brakes.
  if (ThrottleBrakes(relVel.z)) {
    // Engine braking follows the rpm, which is negative while rolling backwards;
    // a brake never pushes, so the sum stops at zero.
    torque = std::max(0.0f, _brakeTorque * std::fabs(_throttle) + _coefEngineBraking * (_rpm / 60.0f));
  }
  for (int i = 0; i < 4; ++i) {
    engine::WheelCollider* wheel = _wheelColliers[i].Get();
    if (!wheel) continue;
    wheel->brakeTorque = torque;
    // The handbrake locks the rear axle over whatever the foot brake asks.
    if (i >= 2 && HandbrakeOn()) wheel->brakeTorque = std::max(torque, kHandbrakeTorque);
  }
}

void CarEngine::CalculateRpm() {
  // No idle floor and no limiter: the engine follows the rear left wheel.
  _rpm = WheelRpm(3) * GearRatio() * _diffRatio;
  // Slip is sensed before UpdateGear so that traction control there works on this step's
  // wheelspin.
  SenseSlip();
}

void CarEngine::UpdateGear() {
  // Slow or backward motion drops straight to first gear, whatever the rpm.
  if (GetCurrentMPH() < 5.0f) {
    _currentGear = 0;
  } else {
    if (_currentGear >= 1 && _rpm < _autoRPMChangeDown) {
      _gearChange = 0.0f;
      --_currentGear;
    }
    // An empty ratio table makes this -1, so no up-shift can happen.
    const int topGear = std::min(5, static_cast<int>(_gearRatios.size()) - 1);
    if (_currentGear < topGear && _rpm > _autoRPMChangeUp) {
      // These two values work together: with the applied throttle at 0 and a weight of 0.5 or
      // less, full command gives at least half throttle on the next step, then blends up to full
      // as the timer runs out.
      _gearChange = 0.5f;
      ++_currentGear;
      _throttle = 0.0f;
    }
  }
  // With a step of 0.05 and a limit of 0.3, a spin of 0.9 cuts the scale by 0.15 at once. Recovery
  // is 0.05 a step, so 20 steps from 0 to 1.
  if (_tractionControl) {
    // A wheel spinning well past the limit is cut as many steps at once: the heavy wheel
    // runs away faster than one step a physics step catches it.
    if (_wheelSpin > _tractionControlSlip)
      _tractionScale = std::max(_tractionScale - _tractionControlStep * _wheelSpin / _tractionControlSlip, 0.0f);
    else
      _tractionScale = std::min(_tractionScale + _tractionControlStep, 1.0f);
  }
}

void CarEngine::MoveNeedles(float dt) {
  if (engine::Transform* needle = SpeedNeedle.Get()) {
    const float s = speedTypeMPH ? GetCurrentMPH() : GetCurrentKPH();
    // A speed of 200 aims the needle at the middle of its range.
    Vec3 target{SpeedEulers.x, SpeedEulers.y, engine::Lerp(SpeedNeedleRotateRange.x, SpeedNeedleRotateRange.y, s / 400.0f)};
    needle->SetLocalEulerAngles(engine::Lerp(needle->LocalEulerAngles(), target, dt * _NeedleSmoothing));
  }
  if (engine::Transform* needle = RpmNeedle.Get()) {
    // 4500 rpm aims at the middle of the range and 9000 at its end.
    Vec3 target{RpmdEulers.x, RpmdEulers.y,
                engine::Lerp(RpmNeedleRotateRange.x, RpmNeedleRotateRange.y, GetCurrentRPM() * 0.5f / 4500.0f)};
    needle->SetLocalEulerAngles(engine::Lerp(needle->LocalEulerAngles(), target, dt * (_NeedleSmoothing * 0.5f)));
  }
}

// ---- Tyres --------------------------------------------------------------

void CarEngine::SetupWheelFrictionCurve() {
  // The 0.75 here lasts only until the first UpdateFriction, which sets the stiffness from the
  // slip factor or an override.
  Assign(_sidewaysWFC, 0.11f, 1.0f, 2.5f, 0.55f, 0.75f);
  Assign(_forwardsWFC, 0.4f, 1.0f, 0.8f, 0.55f, 1.0f);
  // UpdateFriction overwrites the live stiffness, so the full value is kept apart; scaling the
  // live one would shrink it step after step.
  _cachedForwardsStiffness = _forwardsWFC.stiffness;
  Assign(_brakeWFC, 1.1f, 1.5f, 2.0f, 0.65f, 1.0f);
  // With a slip factor of 1, the handbrake takes the rear side stiffness from 2.5 down to 0.2,
  // which lets the tail slide out.
  Assign(_hand_brakeWFC, 0.4f, 1.0f, 0.8f, 0.55f, 0.2f);
  Assign(_handbrakeFWFC, 1.0f, 1.0f, 2.0f, 0.5f, 2.5f);
}

void CarEngine::UpdateFriction(Vec3 relativeVelocity) {
  _sidewaysWFC.stiffness = _sidewaysStiffnessOverride != -1.0f ? _sidewaysStiffnessOverride : _slipfactor * 2.5f;
  _brakeWFC.stiffness = _slipfactor * 2.5f;
  // Low gears grip less forward: first gear of six gets 0.375 of the full grip.
  const float c = _cachedForwardsStiffness;
  // The floor of 1 avoids dividing by zero when the ratio table is empty.
  const float gears = static_cast<float>(std::max<size_t>(_gearRatios.size(), 1));
  const float t = engine::Clamp01((static_cast<float>(_currentGear) + 1.0f) / gears);
  _forwardsWFC.stiffness = engine::Clamp(engine::Lerp(0.25f * c, c, t), 0.25f * c, c);

  const bool braking = engine::Sign(_throttle) != engine::Sign(relativeVelocity.z);
  const bool handbrake = HandbrakeOn();
  for (int i = 0; i < 4; ++i) {
    engine::WheelCollider* wheel = _wheelColliers[i].Get();
    if (!wheel) continue;
    const bool rear = i >= 2;
    wheel->SetSidewaysFriction(handbrake && rear ? _hand_brakeWFC : _sidewaysWFC);
    if (handbrake && !rear) wheel->SetForwardFriction(_handbrakeFWFC);
    else wheel->SetForwardFriction(braking ? _brakeWFC : _forwardsWFC);
  }
  // The override is used up here, so a caller must set it again for each step. One set while
  // _start is false waits until the car is released.
  _sidewaysStiffnessOverride = -1.0f;
}

void CarEngine::ApplyResistanceForces(Vec3 relVel) {
  // With the default values k is about 0.3, so 30 m/s forward gives about 271 N. Multiplying speed
  // by its absolute value keeps the sign, so the force opposes the motion on each axis.
  const float k = _coefDrag * 0.5f * _frontalArea * kAirDensity;
  Vec3 drag{-k * _sideAreaMultiplier * std::fabs(relVel.x) * relVel.x,
            -k * _sideAreaMultiplier * std::fabs(relVel.y) * relVel.y, -k * std::fabs(relVel.z) * relVel.z};
  engine::Rigidbody* body = _rigidBody.Get();
  if (!_start || !body) return;
  // Rolling resistance: a coasting car slows down and stops instead of rolling on for ever.
  const float rollThreshold = _coefRollingResistance * kGravity;
  // The threshold, 0.0981 by default, serves as both a speed limit and a deceleration. Below that
  // speed the force is left out, as it would push a nearly stopped car back and forth.
  if (std::fabs(relVel.z) >= rollThreshold) drag.z -= engine::Sign(relVel.z) * rollThreshold * body->mass;
  body->AddForce(GetTransform().TransformDirection(drag));
}

void CarEngine::SenseSlip() {
  engine::WheelHit hit;
  // Every wheel is driven: the one spinning fastest is what the road sees smoking.
  _wheelSpin = 0.0f;
  // Multiplying by the drive direction makes spin positive in reverse too, while a wheel dragged
  // by the brakes comes out negative and is ignored.
  const float driveSign = engine::Sign(_throttle);
  for (int i = 0; i < 4; ++i) {
    hit = engine::WheelHit{};
    if (engine::WheelCollider* wheel = _wheelColliers[i].Get(); wheel && wheel->GetGroundHit(hit))
      _wheelSpin = std::max(_wheelSpin, hit.forwardSlip * driveSign);
  }
  for (int i = 0; i < 4; ++i) {
    // Cleared for each wheel, so one in the air reads zero slip instead of its neighbour's.
    hit = engine::WheelHit{};
    if (engine::WheelCollider* wheel = _wheelColliers[i].Get()) wheel->GetGroundHit(hit);
    if (i < 2) {
      _forwardSlip = hit.forwardSlip;
      _isSlipping = std::fabs(_forwardSlip) > 0.3f;
    } else {
      _sidewaysSlip = hit.sidewaysSlip;
      _isSlipping = std::fabs(_sidewaysSlip) > 0.15f;
    }
    // Stopping at the first slipping wheel keeps its result; a later wheel with grip would
    // otherwise set _isSlipping back to false.
    if (_isSlipping) return;
  }
}

bool CarEngine::AnySkidSoundPlaying() const {
  for (const auto& effects : _wheelEffects)
    if (effects && effects->PlayingAudio()) return true;
  return false;
}

void CarEngine::CheckForWheelSpin() {
  engine::WheelHit hit;
  for (int i = 0; i < 4; ++i) {
    vehicle_kit::WheelEffects* effects = _wheelEffects[i].Get();
    if (!effects) continue;
    hit = engine::WheelHit{};
    if (engine::WheelCollider* wheel = _wheelColliers[i].Get()) wheel->GetGroundHit(hit);
    if (std::fabs(hit.forwardSlip) >= _slipfactor || std::fabs(hit.sidewaysSlip) >= _slipfactor) {
      effects->EmitTyreSmoke();
      // One skid sound for the whole car: the first spinning wheel that finds all silent.
      if (!AnySkidSoundPlaying()) effects->PlayAudio();
    } else {
      // A wheel that grips again silences its own sound, which lets another spinning wheel start
      // one.
      if (effects->PlayingAudio()) effects->StopAudio();
      effects->EndSkidTrail();
    }
  }
}

}  // namespace game

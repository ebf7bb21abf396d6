#include "vehicle_kit/car_controller.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/car_registry.h"
#include "vehicle_kit/drift_source.h"
#include "vehicle_kit/wheel_effects.h"

namespace vehicle_kit {

using engine::Vec3;
using engine::WheelCollider;

namespace {

constexpr float kDriveIntentTorque = 0.01f;  // N m
constexpr float kSlideMinSpeed = 2.0f;       // m/s below which a car does not slide, it turns
constexpr float kDriftMinSpeed = 8.0f;       // m/s from which the drift handling helps
constexpr float kDriftMinAngle = 6.0f;       // degrees of slide it starts at
constexpr float kGravity = 9.81f;
// Slides surely narrower than kDriftMinAngle: the tangent of a hundredth less.
const float kDriftMinTangent = std::tan(0.99f * kDriftMinAngle * engine::kDeg2Rad);

}  // namespace

float CarController::SpeedKmh() const {
  engine::Rigidbody* body = body_.Get();
  return body ? body->Velocity().Length() * 3.6f : 0.0f;
}

float CarController::ForwardSpeed() const {
  engine::Rigidbody* body = body_.Get();
  return body ? engine::Dot(body->Velocity(), GetTransform().Forward()) : 0.0f;
}

float CarController::SlideAngle() const { return SlideAngleOver(0.0f); }

float CarController::SlideAngleOver(float thresholdTangent) const {
  engine::Rigidbody* body = body_.Get();
  if (!body) return 0.0f;
  Vec3 v = GetTransform().InverseTransformDirection(body->Velocity());
  if (v.x * v.x + v.z * v.z < kSlideMinSpeed * kSlideMinSpeed) return 0.0f;
  if (v.z > 0.0f && std::fabs(v.x) < thresholdTangent * v.z) return 0.0f;
  return std::atan2(v.x, v.z) * engine::kRad2Deg;
}

float CarController::SteerLock(float forwardSpeed) const {
  return engine::Lerp(maxSteerAngle, highSpeedSteerAngle, std::fabs(forwardSpeed) / highSpeedSteerAt);
}

bool CarController::ReadsPlayerInput() const {
  if (!playerControlled || externalController) return false;
  AICarController* ai = ai_.Get();
  return !(ai && ai->Enabled());
}

void CarController::FindParts() {
  engine::SceneObject& self = GetSceneObject();
  if (!body_) body_ = self.GetComponentInParent<engine::Rigidbody>();
  if (!ai_) ai_ = self.GetComponent<AICarController>();
  if (!(frontLeft && frontRight && rearLeft && rearRight)) FindWheels();
  const engine::Handle<WheelCollider>* wheels[4] = {&frontLeft, &frontRight, &rearLeft, &rearRight};
  for (int i = 0; i < 4; ++i)
    if (!effects_[i] && wheels[i]->Get()) effects_[i] = wheels[i]->Get()->GetSceneObject().GetComponent<WheelEffects>();
}

void CarController::FindWheels() {
  engine::SceneObject& self = GetSceneObject();
  // Unset wheels: sort the children's wheels into corners by their place on the car.
  std::vector<WheelCollider*> wheels = self.GetComponentsInChildren<WheelCollider>(true);
  for (WheelCollider* w : wheels) {
    Vec3 local = GetTransform().InverseTransformPoint(w->GetTransform().TransformPoint(w->center));
    bool front = local.z > 0.0f, left = local.x < 0.0f;
    auto& slot = front ? (left ? frontLeft : frontRight) : (left ? rearLeft : rearRight);
    if (!slot) slot = w;
  }
}

void CarController::OnCreate() {
  gate_ = &GetRuntime().Service<StartGate>();
  FindParts();
}

void CarController::OnEnable() { CarRegistry::Get().Add(*this); }
void CarController::OnDisable() { CarRegistry::Get().Remove(*this); }
void CarController::OnDestroy() { CarRegistry::Get().Remove(*this); }

void CarController::OnFirstFrame() {
  FindParts();
  // Drift source: report only from a car that carries the wall sensor, to its own scorer
  // (an AI car's) or else the scene's.
  if (useDriftManager) {
    DriftScorer* scorer = nullptr;
    if (GetSceneObject().GetComponent<DriftWallSensor>()) {
      scorer = GetSceneObject().GetComponentInChildren<DriftScorer>();
      if (!scorer) scorer = GetRuntime().FindObjectOfType<DriftScorer>();
    }
    if (scorer) driftScorer_ = scorer;
    else useDriftManager = false;
  }
}

void CarController::ReadPlayerInput() {
  const engine::Input& input = GetRuntime().Service<engine::Input>();
  float vertical = engine::Clamp(input.GetAxis("Vertical"), -1.0f, 1.0f);
  steerInput = engine::Clamp(input.GetAxis("Horizontal"), -1.0f, 1.0f);
  handbrakeInput = input.GetAxis("Jump") > 0.5f || input.GetButton("Jump");
  // Backwards on the stick brakes while rolling forward and reverses once (nearly) stopped.
  if (vertical < 0.0f && ForwardSpeed() > 1.0f) {
    throttleInput = 0.0f;
    brakeInput = -vertical;
  } else {
    throttleInput = vertical;
    brakeInput = 0.0f;
  }
}

float CarController::Extension(int index, const WheelCollider& wheel, const Pose& pose, Vec3 up) {
  const engine::WheelHit* hit = wheel.GroundHit();
  if (!hit || wheel.suspensionDistance <= 0.0f) return 1.0f;
  // A wheel on the car's own object: its hard point through the car's pose, which
  // is fresh, instead of composing the wheel's world pose the step made stale.
  const engine::Transform& at = wheel.GetTransform();
  Vec3 hardPoint;
  if (at.Parent() == &GetTransform()) {
    KeptHardPoint& kept = hardPoints_[index];
    if (kept.wheel.Get() != &wheel || kept.version != at.LocalVersion() ||
        std::memcmp(&kept.center, &wheel.center, sizeof(Vec3)) != 0) {
      kept.wheel = const_cast<WheelCollider*>(&wheel);
      kept.version = at.LocalVersion();
      kept.center = wheel.center;
      kept.local = at.LocalPosition() + at.LocalRotation() * Scale(at.LocalScale(), wheel.center);
    }
    // Transform::TransformPoint's sum.
    hardPoint = pose.position + pose.rotation * Scale(pose.scale, kept.local);
  } else {
    hardPoint = at.TransformPoint(wheel.center);
  }
  float compression = wheel.suspensionDistance + wheel.radius - engine::Dot(hardPoint - hit->point, up);
  return 1.0f - engine::Clamp01(compression / wheel.suspensionDistance);
}

void CarController::ApplyAntiRoll(engine::Rigidbody& body, const Pose& pose, Vec3 up, int left, int right,
                                  WheelCollider* const* wheels, float stiffness) {
  WheelCollider* l = wheels[left];
  WheelCollider* r = wheels[right];
  if (!l || !r || stiffness <= 0.0f) return;
  float force = (Extension(left, *l, pose, up) - Extension(right, *r, pose, up)) * stiffness;
  if (const engine::WheelHit* hit = l->GroundHit()) body.AddForceAtPosition(up * -force, hit->point);
  if (const engine::WheelHit* hit = r->GroundHit()) body.AddForceAtPosition(up * force, hit->point);
}

void CarController::ApplyCommands(float dt, WheelCollider* const* wheels) {
  engine::Rigidbody* body = body_.Get();
  if (!body) return;
  const float forwardSpeed = ForwardSpeed();
  const float kmh = forwardSpeed * 3.6f;
  const bool canDrive = CanDrive();

  // Steering: rate limited, and the lock shrinks with speed so a full stick stays drivable.
  float steerTarget = engine::Clamp(steerInput, -1.0f, 1.0f) * SteerLock(forwardSpeed);
  steerAngle_ = engine::MoveTowards(steerAngle_, steerTarget, steerSpeed * dt);

  // Drive: torque falls off toward top speed and fades out at the limiter.
  float throttle = canDrive ? engine::Clamp(throttleInput, -1.0f, 1.0f) : 0.0f;
  float speedShare = engine::InverseLerp(0.4f * maxSpeed, maxSpeed, std::fabs(kmh));
  float torque = throttle * maxMotorTorque * (1.0f - torqueFalloff * speedShare);
  if (throttle > 0.0f) {
    float band = 0.02f * maxSpeed + 1.0f;
    torque *= engine::Clamp01((maxSpeed - kmh) / band);
  } else if (throttle < 0.0f) {
    torque *= engine::Clamp01((maxReverseSpeed + kmh) / 5.0f);
  }
  // Undriven wheels get a token torque while the car means to move: a wheel with no
  // torque at all holds its contact still after a second at rest, which would
  // anchor a car pulling away on its driven axle.
  const float intent = torque == 0.0f ? 0.0f : std::copysign(kDriveIntentTorque, torque);
  float front = intent, rear = intent;
  switch (wheelDrive) {
    case WheelDrive::Front: front = 0.5f * torque; break;
    case WheelDrive::Rear: rear = 0.5f * torque; break;
    case WheelDrive::All: front = rear = 0.25f * torque; break;
  }

  // Brakes: biased to the front; a car that may not drive holds itself gently.
  float brake = canDrive ? engine::Clamp01(brakeInput) : 0.0f;
  float frontBrake = brake * maxBrakeTorque;
  float rearBrake = brake * maxBrakeTorque * rearBrakeShare;
  if (!canDrive) {
    frontBrake = std::max(frontBrake, idleBrakeTorque);
    rearBrake = std::max(rearBrake, idleBrakeTorque);
  } else if (throttle == 0.0f && brake == 0.0f) {
    // Rolling resistance and engine braking while coasting.
    frontBrake = rearBrake = coastBrakeTorque;
  }
  if (handbrakeInput && canDrive) rearBrake = std::max(rearBrake, handbrakeTorque);
  for (int i = 0; i < 4; ++i) {
    if (!wheels[i]) continue;
    const bool isFront = i < 2;
    if (isFront) wheels[i]->steerAngle = steerAngle_;
    wheels[i]->motorTorque = isFront ? front : rear;
    wheels[i]->brakeTorque = isFront ? frontBrake : rearBrake;
  }

  // Aerodynamics: drag along the velocity, downforce along the car's down axis from the
  // air flowing along the body only: from the fall speed it would pull a falling car
  // ever faster, past any number (off the world within 20 s).
  const engine::Transform& self = GetTransform();
  const Pose pose{self.Position(), self.Rotation(), self.LossyScale()};
  const Vec3 up = pose.rotation * Vec3::Up();
  Vec3 velocity = body->Velocity();
  float speed = velocity.Length();
  if (speed > 0.01f) {
    body->AddForce(velocity * (-dragCoefficient * speed));
    bool grounded = false;
    for (int i = 0; i < 4; ++i) grounded = grounded || (wheels[i] && wheels[i]->IsGrounded());
    if (grounded) body->AddForce(up * (-downforce * speed * speed));
  }
  SetGrip(wheels, forwardSpeed);
  ApplyAntiRoll(*body, pose, up, 0, 1, wheels, antiRollFront);
  ApplyAntiRoll(*body, pose, up, 2, 3, wheels, antiRollRear);
  if (canDrive) AssistDrift(*body, up, throttle, wheels);
}

void CarController::SetGrip(WheelCollider* const* wheels, float forwardSpeed) const {
  for (int i = 0; i < 4; ++i) {
    if (!wheels[i]) continue;
    // The rolling speed now, along the wheel's last heading on the road (the car's
    // before it touched down): what the last step reported lags a knock from a car.
    const engine::WheelHit* hit = wheels[i]->GroundHit();
    engine::Rigidbody* body = body_.Get();
    const float rolling =
        std::fabs(hit && body ? engine::Dot(body->GetPointVelocity(hit->point), hit->forwardDir) : forwardSpeed);
    auto scaled = [](engine::WheelFrictionCurve curve, float scale) {
      curve.extremumSlip *= scale;
      curve.asymptoteSlip *= scale;
      return curve;
    };
    wheels[i]->SetForwardFriction(scaled(forwardGrip, rolling + 0.1f));
    wheels[i]->SetSidewaysFriction(scaled(i < 2 ? frontSideGrip : rearSideGrip, rolling + 1.0f));
  }
}

void CarController::AssistDrift(engine::Rigidbody& body, Vec3 up, float throttle, WheelCollider* const* wheels) {
  // Only a slide the driver holds on the throttle: lifting or braking leaves the car to its tyres.
  if (driftAssist <= 0.0f || throttle <= 0.0f) return;
  bool grounded = false;
  for (WheelCollider* w : {wheels[2], wheels[3]}) grounded = grounded || (w && w->IsGrounded());
  if (!grounded) return;
  Vec3 velocity = body.Velocity();
  Vec3 travel = velocity - up * engine::Dot(velocity, up);
  const float speed = travel.Length();
  const float slide = SlideAngleOver(kDriftMinTangent);
  if (speed < kDriftMinSpeed || std::fabs(slide) < kDriftMinAngle || std::fabs(slide) > 90.0f) return;
  const float slideRad = std::fabs(slide) * engine::kDeg2Rad;
  // The scrub of tyres sliding at this angle costs about g sin(angle); a held slide gets a share back.
  body.AddForce(travel * (driftAssist * driftSpeedKeep * throttle * kGravity * std::sin(slideRad) / speed),
                 engine::ForceKind::Acceleration);
  // Past the limit: yaw the nose back toward the travel, and damp the swing, so a slide
  // does not become a spin. The handbrake is the driver asking for more angle.
  const float past = slideRad - driftAngleLimit * engine::kDeg2Rad;
  if (past > 0.0f && !handbrakeInput) {
    const float toward = slide > 0.0f ? 1.0f : -1.0f;  // a positive turn about up turns the nose right
    const float yawRate = engine::Dot(body.AngularVelocity(), up);
    float yawAccel = driftAssist * (toward * driftYawStiffness * past);
    if (yawRate * toward < 0.0f) yawAccel -= driftAssist * driftYawDamping * yawRate;  // swinging further out
    body.AddTorque(up * yawAccel, engine::ForceKind::Acceleration);
  }
}

void CarController::SenseDrift(const WheelCollider* wheel) {
  const engine::WheelHit* hit = wheel ? wheel->GroundHit() : nullptr;
  driftingNow = hit && std::fabs(hit->SlipAngle()) > driftSlipThreshold;
  if (!useDriftManager) return;
  if (DriftScorer* scorer = driftScorer_.Get()) {
    if (driftingNow) scorer->StartDrfit();
    else scorer->StopDrift();
  }
}

void CarController::UpdateWheelEffects(WheelCollider* const* wheels) {
  if (!driveWheelEffects) return;
  for (int i = 0; i < 4; ++i) {
    if (!wheels[i]) continue;
    const engine::WheelHit* hit = wheels[i]->GroundHit();
    const bool sliding =
        hit && (std::fabs(hit->SlipAngle()) > smokeSideSlip || std::fabs(hit->SlipRatio()) > smokeForwardSlip);
    // Nothing to start or stop: no need to look for the effects or ask whether they are live.
    if (!sliding && !sliding_[i]) continue;
    WheelEffects* fx = effects_[i].Get();
    if (!fx || !fx->IsEnabledInScene()) continue;
    if (sliding) {
      fx->EmitTyreSmoke();
      if (!fx->PlayingAudio()) fx->PlayAudio();
    } else if (sliding_[i]) {
      // Only what this controller started: others may drive the effects by hand.
      fx->EndSkidTrail();
      fx->StopAudio();
    }
    sliding_[i] = sliding;
  }
}

void CarController::OnPhysicsStep() {
  // The AI writes its commands right before they are applied, whatever the component order.
  AICarController* ai = ai_.Get();
  if (ai && ai->IsEnabledInScene()) ai->UpdateCommands(*this);
  else if (ReadsPlayerInput()) ReadPlayerInput();
  WheelCollider* const wheels[4] = {frontLeft.Get(), frontRight.Get(), rearLeft.Get(), rearRight.Get()};
  ApplyCommands(GetRuntime().GetTime().deltaTime, wheels);
  SenseDrift(wheels[3]);
  UpdateWheelEffects(wheels);
}

void CarController::OnFrame() {
  if (!useDriftManager) return;
  if (DriftScorer* scorer = driftScorer_.Get()) {
    engine::Rigidbody* body = body_.Get();
    float kmh = body ? body->Velocity().Length() * 3.6f : 0.0f;
    scorer->ReportSliding(driftingNow, kmh);
  }
}

}  // namespace vehicle_kit

#include "vehicle_kit/ai_car_controller.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/gizmos.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/car_controller.h"

namespace vehicle_kit {

using engine::Vec3;

namespace {

Vec3 Flat(Vec3 v) { return {v.x, 0.0f, v.z}; }
float FlatDistance(Vec3 a, Vec3 b) { return Flat(a - b).Length(); }
int Wrap(int i, int n) { return ((i % n) + n) % n; }

// A waypoint counts as passed once the car is beyond its plane, if it is no
// farther than this from it (so points elsewhere on a tight loop never count).
constexpr float kPassWindow = 25.0f;
constexpr float kDefaultWheelBase = 2.6f;
constexpr float kFrontSlipLimit = 0.2f;  // radians; about where tyres stop gaining grip
constexpr float kCreepSpeed = 3.0f;      // m/s while pulling out around a car in the way

float SlipOf(const engine::WheelCollider* wheel) {
  engine::WheelHit hit;
  return wheel && wheel->GetGroundHit(hit) ? std::fabs(hit.sidewaysSlip) : 0.0f;
}

}  // namespace

void AICarController::OnCreate() {
  engine::GameObject& sensor = GetRuntime().CreateObject("AI Sensor", &GetTransform());
  sensor.SetTag("Detector");
  sensor.GetTransform().SetLocalPosition({0.0f, sensorHeight, sensorFrontOffset + 0.5f * sensorSize.z});
  auto& box = sensor.AddComponent<engine::BoxCollider>();
  box.isTrigger = true;
  box.size = sensorSize;
  sensor.AddComponent<AISensor>().owner = this;
  sensor_ = &sensor;
}

void AISensor::OnTriggerEnter(engine::Collider& other) {
  if (AICarController* ai = owner.Get()) ai->OnSensorEnter(other);
}

void AICarController::OnSensorEnter(engine::Collider& other) {
  engine::Rigidbody* body = other.GetRigidbody();
  if (!body) return;
  engine::Rigidbody* own = GetGameObject().GetComponentInParent<engine::Rigidbody>();
  if (body == own) return;
  for (auto& slot : nearbyCars_)
    if (slot.Get() == body) return;
  for (auto& slot : nearbyCars_)
    if (!slot) {
      slot = body;
      return;
    }
}

int AICarController::TrackedCars() const {
  int n = 0;
  for (const auto& slot : nearbyCars_)
    if (slot) ++n;
  return n;
}

Vec3 AICarController::WaypointPosition(int index) const {
  const auto& list = waypointsContainer->waypoints;
  const engine::Transform* t = list[static_cast<size_t>(Wrap(index, static_cast<int>(list.size())))].Get();
  return t ? t->Position() : Vec3{};
}

void AICarController::AdvanceWaypoint(Vec3 position, int count) {
  currentWaypoint = Wrap(currentWaypoint, count);
  for (int k = 0; k < count; ++k) {
    Vec3 w = WaypointPosition(currentWaypoint);
    Vec3 rel = Flat(position - w);
    float dist = rel.Length();
    Vec3 tangent = Flat(WaypointPosition(currentWaypoint + 1) - WaypointPosition(currentWaypoint - 1));
    bool passed = dist < waypointReachDistance || (dist < kPassWindow && engine::Dot(rel, tangent) > 0.0f);
    if (!passed) break;
    currentWaypoint = Wrap(currentWaypoint + 1, count);
  }
}

Vec3 AICarController::LookAhead(Vec3 position, float distance, int count) const {
  // Start from the car's projection on the leg it drives, then walk the route.
  Vec3 a = WaypointPosition(currentWaypoint - 1), b = WaypointPosition(currentWaypoint);
  Vec3 ab = Flat(b - a);
  float len2 = ab.SqrLength();
  float t = len2 > 1e-6f ? engine::Clamp01(engine::Dot(Flat(position - a), ab) / len2) : 1.0f;
  Vec3 from = a + (b - a) * t;
  float remaining = distance;
  int next = currentWaypoint;
  for (int k = 0; k <= count; ++k) {
    Vec3 to = WaypointPosition(next);
    float seg = FlatDistance(from, to);
    if (seg >= remaining && seg > 1e-6f) return from + (to - from) * (remaining / seg);
    remaining -= seg;
    from = to;
    ++next;
  }
  return from;
}

float AICarController::PlanSpeed(Vec3 position, float speed, float maxSpeed, int count) const {
  float best = maxSpeed;
  // The speed a corner at waypoint i allows from `distance` metres before it
  // (a negative distance: only while the car is still within the corner).
  auto corner = [&](int i, float distance) {
    Vec3 prev = WaypointPosition(i - 1), here = WaypointPosition(i), next = WaypointPosition(i + 1);
    Vec3 in = Flat(here - prev), out = Flat(next - here);
    float turn = engine::Angle(in, out) * engine::kDeg2Rad;
    if (turn < 0.01f) return;
    // The arc that fits the corner within half of its shorter leg.
    float half = 0.5f * std::min(in.Length(), out.Length());
    if (distance < 0.0f && FlatDistance(position, here) > half + 2.0f) return;
    float radius = half / std::tan(0.5f * std::min(turn, 3.0f));
    float cornerSpeed = std::sqrt(lateralGrip * radius) * cornerSpeedFactor;
    float allowed = std::sqrt(cornerSpeed * cornerSpeed + 2.0f * brakingDecel * std::max(0.0f, distance));
    best = std::min(best, allowed);
  };
  float horizon = speed * speed / (2.0f * brakingDecel) + 25.0f;
  corner(currentWaypoint - 1, -1.0f);
  float d = FlatDistance(position, WaypointPosition(currentWaypoint));
  for (int k = 0; k < count && d <= horizon; ++k) {
    int i = currentWaypoint + k;
    corner(i, d);
    d += FlatDistance(WaypointPosition(i), WaypointPosition(i + 1));
  }
  return best;
}

float AICarController::AvoidCars(const engine::Transform& self, float speed, float targetSpeed,
                                 float& lateralOffset) {
  lateralOffset = 0.0f;
  Vec3 p = self.Position(), forward = self.Forward();
  const float reach = sensorFrontOffset + sensorSize.z;
  float closest = 1e9f;
  for (auto& slot : nearbyCars_) {
    engine::Rigidbody* other = slot.Get();
    if (!other) continue;
    Vec3 local = self.InverseTransformDirection(other->Position() - p);
    // The trigger only reports entries: forget cars once they are well clear.
    if (local.z < -6.0f || local.z > reach + 6.0f || std::fabs(local.x) > 8.0f) {
      slot.Reset();
      continue;
    }
    if (local.z < -3.0f || std::fabs(local.x) > 4.5f) continue;  // behind or well aside
    // Ahead or alongside: keep to the side away from it until it is behind.
    if (local.z < closest) {
      closest = local.z;
      lateralOffset = local.x > 0.0f ? -passOffset : passOffset;
    }
    if (local.z < 1.0f || std::fabs(local.x) > 2.4f) continue;  // not in our path
    float theirSpeed = std::max(0.0f, engine::Dot(other->Velocity(), forward));
    if (theirSpeed >= speed) continue;
    // Close the gap no faster than planned braking allows; creep past a stopped car.
    float gap = std::max(0.0f, local.z - 5.5f);
    float safe = std::sqrt(theirSpeed * theirSpeed + 2.0f * brakingDecel * gap);
    targetSpeed = std::min(targetSpeed, std::max(safe, kCreepSpeed));
  }
  return targetSpeed;
}

void AICarController::UpdateCommands(CarController& car) {
  DriveCommands c = Plan(car);
  car.throttleInput = c.throttle;
  car.brakeInput = c.brake;
  car.steerInput = c.steer;
  car.handbrakeInput = c.handbrake;
}

DriveCommands AICarController::Plan(const CarController& car) {
  const float dt = GetRuntime().GetTime().deltaTime;
  DriveCommands out;
  AIWaypointContainer* container = waypointsContainer.Get();
  int count = container ? static_cast<int>(container->waypoints.size()) : 0;
  bool routeOk = count >= 2;
  for (int i = 0; routeOk && i < count; ++i) routeOk = static_cast<bool>(container->waypoints[static_cast<size_t>(i)]);
  if (!car.playerControlled || aiMode != AIMode::FollowWaypoints || !routeOk) {
    out.brake = routeOk || !car.playerControlled ? 0.0f : 1.0f;
    stuckTimer_ = reverseTimer_ = 0.0f;
    targetSpeed_ = 0.0f;
    return out;
  }
  if (wheelBase_ < 0.0f) {
    wheelBase_ = kDefaultWheelBase;
    if (car.frontLeft && car.rearLeft) {
      const engine::Transform& t = car.GetTransform();
      float zf = t.InverseTransformPoint(car.frontLeft->GetTransform().TransformPoint(car.frontLeft->center)).z;
      float zr = t.InverseTransformPoint(car.rearLeft->GetTransform().TransformPoint(car.rearLeft->center)).z;
      if (zf - zr > 0.5f) wheelBase_ = zf - zr;
    }
  }

  const engine::Transform& self = car.GetTransform();
  Vec3 p = self.Position();
  AdvanceWaypoint(p, count);
  float v = car.ForwardSpeed();
  float ahead = lookAheadDistance + lookAheadPerSpeed * std::max(0.0f, v);
  Vec3 aim = LookAhead(p, ahead, count);
  float target = PlanSpeed(p, std::max(0.0f, v), car.maxSpeed / 3.6f, count);
  float offset = 0.0f;
  target = AvoidCars(self, v, target, offset);
  if (offset != 0.0f) {
    Vec3 dir = Flat(aim - p).Normalized();
    aim += Vec3{dir.z, 0.0f, -dir.x} * offset;
  }
  aimPoint_ = aim;
  targetSpeed_ = target;

  // Pure pursuit: the arc through the aim point gives the steer angle.
  Vec3 local = self.InverseTransformDirection(aim - p);
  float steerDeg;
  if (local.z < 0.5f) {
    steerDeg = engine::Sign(local.x) * 90.0f;
  } else {
    float curvature = 2.0f * local.x / (local.x * local.x + local.z * local.z);
    steerDeg = std::atan(wheelBase_ * curvature) * engine::kRad2Deg;
  }
  float lock = std::max(1.0f, car.SteerLock(v));
  float steer = engine::Clamp(steerDeg / lock, -1.0f, 1.0f);
  // More lock than the front tyres' peak slip only loses grip: hold back instead.
  float frontSlip = std::max(SlipOf(car.frontLeft.Get()), SlipOf(car.frontRight.Get()));
  float current = car.CurrentSteerAngle() / lock;
  if (frontSlip > kFrontSlipLimit && steer * current > 0.0f && std::fabs(steer) > std::fabs(current))
    steer = 0.95f * current;

  float error = target - v;
  float throttle = 0.0f, brake = 0.0f;
  if (error > 0.0f) throttle = engine::Clamp01(0.35f + 0.35f * error);
  else if (error < -0.5f) brake = engine::Clamp01(-0.3f * error);
  const float wanted = throttle;  // before traction control, which a car against a wall may trip
  // Traction control: less throttle the harder it steers, and none while the tail slides.
  throttle = std::min(throttle, std::max(0.2f, 1.0f - 0.6f * std::fabs(steer)));
  brake = std::min(brake, std::max(0.3f, 1.0f - 0.7f * std::fabs(steer)));
  float rearSlip = std::max(SlipOf(car.rearLeft.Get()), SlipOf(car.rearRight.Get()));
  throttle *= 1.0f - engine::Clamp01((rearSlip - 0.08f) / 0.1f);

  if (reverseTimer_ > 0.0f) {
    // Backing away from whatever stopped us, turning the nose toward the route.
    reverseTimer_ -= dt;
    out.throttle = -0.8f;
    out.steer = -reverseSteer_;
    return out;
  }
  if (wanted > 0.5f && std::fabs(v) < 1.0f) {
    stuckTimer_ += dt;
    if (stuckTimer_ > stuckTime) {
      stuckTimer_ = 0.0f;
      reverseTimer_ = reverseTime;
      reverseSteer_ = steer;
    }
  } else {
    stuckTimer_ = 0.0f;
  }
  out.throttle = throttle;
  out.brake = brake;
  out.steer = steer;
  return out;
}

void AICarController::OnEditorDrawSelected(engine::Gizmos& gizmos) {
  gizmos.color = engine::Color::Yellow();
  gizmos.DrawLine(GetTransform().Position(), aimPoint_);
  gizmos.DrawWireSphere(aimPoint_, 0.5f);
}

}  // namespace vehicle_kit

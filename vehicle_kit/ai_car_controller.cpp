#include "vehicle_kit/ai_car_controller.h"

#include <cmath>
#include <utility>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/gizmos.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/car_registry.h"
#include "engine/core/random.h"

namespace vehicle_kit {

using engine::Vec3;

namespace {

float FlatDistance(Vec3 a, Vec3 b) { return Flat(a - b).Length(); }

// A waypoint counts as passed once the car is beyond its plane, if it is no
// farther than this from it (so points elsewhere on a tight loop never count).
constexpr float kPassWindow = 25.0f;
constexpr float kDefaultWheelBase = 2.6f;
constexpr float kFrontSlipLimit = 0.2f;  // radians; about where tyres stop gaining grip
constexpr float kCreepSpeed = 3.0f;      // m/s while pulling out around a car in the way
constexpr float kWallClearance = 2.0f;   // metres from a wall to the route of the car's centre
constexpr float kFullOffsetSpeed = 25.0f;  // m/s of planned speed from which the line and passing are taken in full
constexpr float kSideBySideGap = 3.0f;   // metres between the centres of two cars abreast that feels safe
constexpr float kRaceResetAfter = 1.5f;  // seconds a racing driver tries on its own before it is put back
constexpr float kProgressStep = 2.0f;    // metres closer to the next waypoint that count as progress
constexpr float kResetLift = 0.3f;       // metres above the road a car is put back at
constexpr float kResetBefore = 5.0f;     // metres before a waypoint a car is sent back to drive through
constexpr float kResetStep = 7.0f;       // metres farther back along the route for each spot tried after the first
constexpr int kResetTries = 4;
constexpr float kResetFree = 5.0f;       // metres from any other car's centre a spot must be
constexpr float kResetRayHeight = 0.7f;  // metres above the route the room around a spot is looked at
constexpr float kResetSideRoom = 1.6f;   // metres from the spot to either side that must be clear
constexpr float kResetEndRoom = 3.0f;    // and ahead and behind
constexpr float kStuckSpeed = 1.0f;      // m/s: slower than this with the throttle open, a car is held by something
constexpr float kStuckGain = 1.0f;       // m/s^2 of forward acceleration, at least, of a car getting going
constexpr float kRollingBack = 0.5f;     // m/s backwards from which a car going forward brakes first
constexpr float kQueueSpeed = 0.5f;      // m/s: the same with another car close ahead in its path
constexpr float kQueueGap = 8.0f;        // metres to that car
constexpr float kAlongside = 4.5f;       // metres ahead or behind within which a car beside is alongside
constexpr float kDriftClearAhead = 8.0f;  // metres, and one more per m/s, a drift driver wants clear ahead in its path
constexpr float kMaxBackSpeed = 3.0f;    // m/s a car backs up at most
constexpr float kBackUpHeld = 0.5f;      // seconds into a back-up after which
constexpr float kBackUpHeldSpeed = 0.3f;  // m/s backwards, at most, mean something holds it behind too
constexpr float kTurnedRound = 1.7f;     // sideways over forward to the aim (about 60 degrees) that ends a three-point turn's back-up
constexpr float kOffsetRate = 3.0f;      // m/s the aim may move sideways off the route
constexpr float kReverseSettle = 1.5f;   // seconds after a back-up during which rolling backwards is expected
constexpr float kMaxReverse = 2.5f;      // reverseTime multiples a car backs up at most while not facing its route
constexpr float kCrawlSpeed = 4.0f;      // m/s below which a car can turn on the spot
constexpr float kTravelMinSpeed = 5.0f;   // m/s below which travel direction means little
constexpr float kCountersteerAngle = 8.0f;  // degrees of slide the AI starts to catch
constexpr float kSpinAngle = 100.0f;     // degrees of slide that is no longer a slide but a spin
constexpr float kBendGoesOnTurn = 5.0f * engine::kDeg2Rad;  // waypoints turning this much one way, in a row, make a bend
constexpr int kBendMaxPoints = 12;
constexpr float kDriftSweeperEntry = 1.1f;   // times a bend's grip speed a drift driver throws a sweeper at
constexpr float kDriftFastestEntry = 27.0f;  // m/s: no slide is thrown faster
constexpr float kDriftEntrySteer = 0.6f;  // share of full lock, at least, a drift driver turns in with
constexpr float kDriftCaughtAngle = 6.0f;  // degrees of slide under which a held slide is over
constexpr float kDriftCaughtTime = 0.25f;  // seconds under it
constexpr float kDriftOverSpeed = 2.0f;    // m/s over the planned speed at which a held slide lifts
constexpr float kDriftLiftThrottle = 0.25f;
constexpr float kDriftOverSpeedThrottle = 0.12f;
constexpr float kDriftMaxThrottle = 0.8f;
constexpr float kHeldSlideSlip = 0.4f;   // radians of rear slip a held slide keeps to: past the scorer's, short of a spin
constexpr float kDriftSlipGain = 2.0f;   // throttle per radian of rear slip off that
constexpr float kDriftMaxExit = 1.5f;    // seconds a lift may take to straighten the car
constexpr float kDriftMinHandbrake = 0.15f;  // seconds the handbrake is held at least
constexpr float kDriftReleaseSlip = 0.3f;  // radians of rear slip at which it is let go
constexpr float kDriftStalled = 4.0f;    // m/s of travel under which a slide is over
// Slides surely narrower than kCountersteerAngle (the narrowest the AI acts on): the tangent of a hundredth less.
const float kCountersteerTangent = std::tan(0.99f * kCountersteerAngle * engine::kDeg2Rad);

float SlipOf(const engine::WheelCollider* wheel) {
  const engine::WheelHit* hit = wheel ? wheel->GroundHit() : nullptr;
  return hit ? std::fabs(hit->SlipAngle()) : 0.0f;
}

}  // namespace

void AICarController::OnCreate() {
  engine::SceneObject& sensor = GetRuntime().CreateObject("AI Sensor", &GetTransform());
  sensor.SetTag("Detector");
  sensor.GetTransform().SetLocalPosition({0.0f, sensorHeight, sensorFrontOffset + 0.5f * sensorSize.z});
  auto& box = sensor.AddComponent<engine::BoxCollider>();
  box.SetTrigger(true);
  box.SetSize(sensorSize);
  // The volume is tested against the car registry; the physics engine need not see it.
  box.SetEnabled(false);
  sensor_ = &sensor;
}

void AICarController::OnFirstFrame() {
  const AIDifficulty& difficulty = GetRuntime().Service<AIDifficulty>();
  if (difficulty.varyDrivers) DrawDriver(GetRuntime().GetRandom(), difficulty.level);
  // The handbrake turn is a rear-driven car's: an all-wheel-drive one pulls itself straight.
  const auto* car = GetSceneObject().GetComponent<CarController>();
  if (car && car->wheelDrive != WheelDrive::Rear) style = DriveStyle::Grip;
  // Switched off, it is only another driver's sense of the road: that driver has its own ways.
  if (!Enabled()) {
    style = DriveStyle::Grip;
    lapPaceSpread = 0.0f;
    lapPace_ = 1.0f;
  }
}

void AICarController::DrawDriver(engine::Random& random, float difficulty) {
  skill = engine::Clamp01(difficulty + random.Range(-0.25f, 0.25f));
  aggression = random.Value();
  lineOffset = random.Range(-1.0f, 1.0f);
  // The better the field, the more of it slides the tight bends; most grids have both kinds.
  style = random.Value() < engine::Lerp(0.35f, 0.6f, difficulty) ? DriveStyle::Drift : DriveStyle::Grip;
  // The pace of a lap varies as a person's does; the better drivers are steadier.
  lapPaceSpread = engine::Lerp(0.03f, 0.012f, skill);
  paceRandom_.Seed(random.NextUInt());
  NextLapPace();
  ApplyCharacter();
}

void AICarController::NextLapPace() {
  // About normal: the sum of three uniforms in -1..1 has a standard deviation of 1.
  float sum = 0.0f;
  for (int k = 0; k < 3; ++k) sum += paceRandom_.Range(-1.0f, 1.0f);
  lapPace_ = 1.0f + lapPaceSpread * sum;
}

void AICarController::ApplyCharacter() {
  cornerSpeedFactor = engine::Lerp(0.84f, 1.0f, skill);
  brakingDecel = engine::Lerp(5.6f, 6.6f, skill);
  passOffset = engine::Lerp(3.0f, 4.2f, aggression);
  followGap = engine::Lerp(7.0f, 4.5f, aggression);
  stuckTime = engine::Lerp(0.8f, 0.5f, skill);  // a good driver knows sooner that it is stuck
  resetAfter = kRaceResetAfter;
}

void AICarController::AdvanceWaypoint(const AIWaypointContainer& route, Vec3 position) {
  const int count = static_cast<int>(route.waypoints.size());
  currentWaypoint = route.Wrap(currentWaypoint);
  for (int k = 0; k < count; ++k) {
    Vec3 w = route.Position(currentWaypoint);
    Vec3 rel = Flat(position - w);
    float dist = rel.Length();
    Vec3 tangent = Flat(route.Position(currentWaypoint + 1) - route.Position(currentWaypoint - 1));
    bool passed = dist < waypointReachDistance || (dist < kPassWindow && engine::Dot(rel, tangent) > 0.0f);
    if (!passed) break;
    currentWaypoint = route.Wrap(currentWaypoint + 1);
    if (currentWaypoint == 0 && lapPaceSpread > 0.0f) NextLapPace();
  }
}

Vec3 AICarController::LookAhead(const AIWaypointContainer& route, Vec3 position, float distance) const {
  const int count = static_cast<int>(route.waypoints.size());
  // Start from the car's projection on the leg it drives, then walk the route.
  Vec3 a = route.Position(currentWaypoint - 1), b = route.Position(currentWaypoint);
  Vec3 ab = Flat(b - a);
  float len2 = ab.SqrLength();
  float t = len2 > 1e-6f ? engine::Clamp01(engine::Dot(Flat(position - a), ab) / len2) : 1.0f;
  Vec3 from = a + (b - a) * t;
  float remaining = distance;
  int next = currentWaypoint;
  for (int k = 0; k <= count; ++k) {
    Vec3 to = route.Position(next);
    float seg = FlatDistance(from, to);
    if (seg >= remaining && seg > 1e-6f) return from + (to - from) * (remaining / seg);
    remaining -= seg;
    from = to;
    ++next;
  }
  return from;
}

float AICarController::PlanSpeed(const AIWaypointContainer& route, Vec3 position, float speed,
                                 float maxSpeed) const {
  const int count = static_cast<int>(route.waypoints.size());
  float best = maxSpeed;
  // The speed the corner at waypoint i allows from `distance` metres before it (a
  // negative distance: only while the car is still within the corner); its leg out.
  auto corner = [&](int i, float distance) {
    const RouteCorner& bend = route.Corner(i);
    if (bend.turn < RouteCorner::kMinTurn) return bend.legOut;
    // The arc that fits the corner within half of its shorter leg.
    if (distance < 0.0f && FlatDistance(position, route.Position(i)) > bend.half + 2.0f) return bend.legOut;
    float cornerSpeed = std::sqrt(lateralGrip * bend.radius) * cornerSpeedFactor * lapPace_;
    float allowed = std::sqrt(cornerSpeed * cornerSpeed + 2.0f * brakingDecel * std::max(0.0f, distance));
    best = std::min(best, allowed);
    return bend.legOut;
  };
  float horizon = speed * speed / (2.0f * brakingDecel) + 25.0f;
  corner(currentWaypoint - 1, -1.0f);
  float d = FlatDistance(position, route.Position(currentWaypoint));
  for (int k = 0; k < count && d <= horizon; ++k) d += corner(currentWaypoint + k, d);
  return best;
}

float AICarController::AvoidCars(const engine::Transform& self, const engine::Rigidbody* own, float speed,
                                 float targetSpeed, float& lateralOffset) {
  lateralOffset = 0.0f;
  trackedCars_ = 0;
  blocked_ = false;
  gapAhead_ = 1e9f;
  alongside_ = false;
  Vec3 p = self.Position(), forward = self.Forward();
  const engine::Quat toLocal = self.Rotation().Inverse();
  const float reach = sensorFrontOffset + sensorSize.z;
  const float reach2 = (reach + 5.0f) * (reach + 5.0f);
  float closest = 1e9f;
  for (const CarRegistry::Entry& other : CarRegistry::Get().Cars()) {
    if (other.body == own || !other.body) continue;
    Vec3 rel = other.position - p;
    if (rel.SqrLength() > reach2) continue;
    Vec3 local = toLocal * rel;
    // The sensor's box, widened to whole cars: ahead, or alongside within a car length.
    if (local.z < -3.0f || local.z > reach || std::fabs(local.x) > 4.5f) continue;
    ++trackedCars_;
    alongside_ = alongside_ || std::fabs(local.z) < kAlongside;
    // Keep to the side away from the nearest car until it is behind; one right
    // alongside pushes harder, so two cars side by side give each other room.
    float distance = local.SqrLength();
    if (distance < closest) {
      closest = distance;
      float away = local.x > 0.0f ? -1.0f : 1.0f;
      float squeeze = std::fabs(local.z) < 4.5f ? std::max(0.0f, kSideBySideGap - std::fabs(local.x)) : 0.0f;
      lateralOffset = away * (passOffset + 2.0f * squeeze);
    }
    float theirSpeed = std::max(0.0f, engine::Dot(other.velocity, forward));
    // Abreast into a slow corner there is room for one: the car a little behind gives way.
    if (targetSpeed < kFullOffsetSpeed && local.z > 0.0f && local.z < 4.5f && std::fabs(local.x) < 3.5f)
      targetSpeed = std::min(targetSpeed, std::max(kCreepSpeed, theirSpeed - 1.5f));
    if (local.z < 1.0f || std::fabs(local.x) > 2.4f) continue;  // not in our path
    gapAhead_ = std::min(gapAhead_, local.z);
    if (theirSpeed >= speed) continue;
    // Close the gap no faster than planned braking allows; creep past a stopped car.
    blocked_ = blocked_ || theirSpeed < kCreepSpeed;
    float gap = std::max(0.0f, local.z - followGap);
    float safe = std::sqrt(theirSpeed * theirSpeed + 2.0f * brakingDecel * gap);
    targetSpeed = std::min(targetSpeed, std::max(safe, kCreepSpeed));
  }
  return targetSpeed;
}

AICarController::Bend AICarController::DriftBendAhead(const AIWaypointContainer& route, Vec3 position,
                                                     float speed) const {
  // Thrown in a little before the bend's first waypoint, sooner the faster it comes.
  const float lead = engine::Clamp(0.5f * speed, 8.0f, 14.0f);
  float d = FlatDistance(position, route.Position(currentWaypoint));
  for (int k = 0; k < 3 && d <= lead; ++k) {
    const int first = route.Wrap(currentWaypoint + k);
    const RouteCorner& start = route.Corner(first);
    if (start.turn >= kBendGoesOnTurn) {
      // A hairpin turns at a waypoint or two, a sweeper a little at each of many.
      Bend bend{first, first, start.side, 1e9f};
      float total = 0.0f;
      // Up to where it has turned enough for a slide: a long sweeper's slide is let go there.
      for (int j = 0; j < kBendMaxPoints && total * engine::kRad2Deg < driftCornerTurn; ++j) {
        const RouteCorner& c = route.Corner(first + j);
        if (c.side != start.side || c.turn < kBendGoesOnTurn) break;
        total += c.turn;
        bend.last = route.Wrap(first + j);
        bend.radius = std::min(bend.radius, c.radius);
      }
      if (total * engine::kRad2Deg < driftCornerTurn) return {};
      return bend;
    }
    d += start.legOut;
  }
  return {};
}

bool AICarController::Drift(const AIWaypointContainer& route, Vec3 position, float travel, float slideDeg,
                            float rearSlip, float targetSpeed, float dt, DriveCommands& out) {
  if (style != DriveStyle::Drift) return false;
  driftTimer_ += dt;
  if (driftPhase_ == DriftPhase::None) {
    // Only with the way clear, no car alongside and none close ahead in its path: a slide
    // in among other cars ends in them.
    const bool clear = !alongside_ && gapAhead_ > kDriftClearAhead + travel;
    const Bend bend = travel >= driftEntryMin && clear ? DriftBendAhead(route, position, travel) : Bend{};
    // A slide scrubs the speed a sweeper allows: one is thrown in at about that speed, a
    // tighter bend no faster than driftEntryMax.
    const float entryMax =
        std::min(kDriftFastestEntry, std::max(driftEntryMax, kDriftSweeperEntry * std::sqrt(lateralGrip * bend.radius)));
    if (bend.first < 0 || travel > entryMax) return false;
    // Not the bend slid last, seen again from within it.
    const int count = static_cast<int>(route.waypoints.size());
    const int into = ((bend.first - bend_.first) % count + count) % count;
    if (bend_.first >= 0 && into <= ((bend_.last - bend_.first) % count + count) % count) return false;
    bend_ = bend;
    driftPhase_ = DriftPhase::Entry;
    driftTimer_ = 0.0f;
    straightFor_ = 0.0f;
  }
  if (driftPhase_ == DriftPhase::Entry) {
    // Long enough on the handbrake for the tail to step out past a mere twitch, and no
    // longer once it has (sooner the faster the car comes in).
    const bool tailOut = driftTimer_ > kDriftMinHandbrake && rearSlip > kDriftReleaseSlip;
    if (driftTimer_ < driftHandbrakeTime && !tailOut) {
      out.handbrake = true;
      out.throttle = 0.0f;
      out.brake = 0.0f;
      if (out.steer * bend_.side < kDriftEntrySteer) out.steer = bend_.side * kDriftEntrySteer;
      return true;
    }
    driftPhase_ = DriftPhase::Hold;
    driftTimer_ = 0.0f;
  }
  // Held on the throttle with the slide caught by the steering, never braked: more
  // throttle swings the tail wider, less lets it grip. Past the bend's last waypoint, too
  // fast for what comes or held long enough, a lift straightens the car.
  straightFor_ = std::fabs(slideDeg) < kDriftCaughtAngle ? straightFor_ + dt : 0.0f;
  // Stopped (in a wall or a car): nothing left to slide, the driver sees to getting going.
  if (straightFor_ > kDriftCaughtTime || driftTimer_ > driftMaxHold + kDriftMaxExit || travel < kDriftStalled) {
    driftPhase_ = DriftPhase::None;
    return false;
  }
  const int count = static_cast<int>(route.waypoints.size());
  const int beyond = ((route.Wrap(currentWaypoint) - bend_.last) % count + count) % count;
  const bool lift = (beyond > 0 && beyond < count / 2) || driftTimer_ > driftMaxHold;
  // Too fast for the bend: less power, so the slide scrubs speed.
  if (travel > targetSpeed + kDriftOverSpeed) out.throttle = kDriftOverSpeedThrottle;
  else if (lift) out.throttle = kDriftLiftThrottle;
  else out.throttle = engine::Clamp(driftThrottle + kDriftSlipGain * (kHeldSlideSlip - rearSlip), kDriftLiftThrottle,
                                    kDriftMaxThrottle);
  out.brake = 0.0f;
  out.handbrake = false;
  return true;
}

void AICarController::UpdateCommands(CarController& car) {
  if (NeedsReset()) PlaceOnRoute(car);
  DriveCommands c = Plan(car);
  car.throttleInput = c.throttle;
  car.brakeInput = c.brake;
  car.steerInput = c.steer;
  car.handbrakeInput = c.handbrake;
}

DriveCommands AICarController::Plan(const CarController& car) {
  const float dt = GetRuntime().GetTime().deltaTime;
  DriveCommands out;
  const AIWaypointContainer* container = waypointsContainer.Get();
  const bool routeOk = container && container->Usable();
  if (!car.CanDrive() || aiMode != AIMode::FollowWaypoints || !routeOk) {
    out.brake = routeOk || !car.CanDrive() ? 0.0f : 1.0f;
    stuckTimer_ = reverseTimer_ = 0.0f;
    targetSpeed_ = 0.0f;
    noProgress_ = 0.0f;
    closest_ = -1.0f;
    driftPhase_ = DriftPhase::None;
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
  const int before = currentWaypoint;
  AdvanceWaypoint(*container, p);
  // Progress: a new waypoint, or a couple of metres closer to the one it heads for.
  const float toWaypoint = FlatDistance(p, container->Position(currentWaypoint));
  if (currentWaypoint != before || toWaypoint < closest_ - kProgressStep || closest_ < 0.0f) {
    closest_ = toWaypoint;
    noProgress_ = 0.0f;
  } else {
    noProgress_ += dt;
  }
  float v = car.ForwardSpeed();
  const float lastSpeed = std::exchange(lastSpeed_, v);
  float ahead = lookAheadDistance + lookAheadPerSpeed * std::max(0.0f, v);
  Vec3 aim = LookAhead(*container, p, ahead);
  const float cornerSpeed = PlanSpeed(*container, p, std::max(0.0f, v), car.maxSpeed / 3.6f);
  float offset = 0.0f;
  float target = AvoidCars(self, car.Body(), v, cornerSpeed, offset);
  // Off the route by line and passing, but less in slow corners and never into the walls.
  const float room = std::max(0.0f, 0.5f * container->roadWidth - kWallClearance);
  // A car stopped in the way is driven round whatever the corner.
  const float share = blocked_ ? 1.0f : std::max(0.3f, engine::Clamp01(target / kFullOffsetSpeed));
  // Eased toward, so the aim does not jump across the road when the nearest car changes.
  offset_ = engine::MoveTowards(offset_, engine::Clamp((offset + lineOffset) * share, -room, room),
                                (blocked_ ? 3.0f : 1.0f) * kOffsetRate * dt);
  offset = offset_;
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
    // Aim behind: turn round on one side, not whichever the aim happens to be on this step.
    if (turnSide_ == 0.0f) turnSide_ = engine::Sign(local.x);
    steerDeg = turnSide_ * 90.0f;
  } else {
    turnSide_ = 0.0f;
    float curvature = 2.0f * local.x / (local.x * local.x + local.z * local.z);
    steerDeg = std::atan(wheelBase_ * curvature) * engine::kRad2Deg;
  }
  float lock = std::max(1.0f, car.SteerLock(v));
  float steer = engine::Clamp(steerDeg / lock, -1.0f, 1.0f);
  // More lock than the front tyres' peak slip only loses grip: hold it instead of adding.
  float frontSlip = std::max(SlipOf(car.frontLeft.Get()), SlipOf(car.frontRight.Get()));
  float current = car.CurrentSteerAngle() / lock;
  if (frontSlip > kFrontSlipLimit && steer * current > 0.0f && std::fabs(steer) > std::fabs(current)) steer = current;

  // Sliding: the angle from the heading to the direction of travel (positive: travel to the right).
  const engine::Rigidbody* body = car.Body();
  const float travel = body ? Flat(body->Velocity()).Length() : 0.0f;
  const float slideDeg = travel > kTravelMinSpeed ? car.SlideAngleOver(kCountersteerTangent) : 0.0f;
  // Rolling backwards out of a back-up looks like a spin, but is not one.
  sinceReverse_ = reverseTimer_ > 0.0f ? 0.0f : sinceReverse_ + dt;
  const bool spinning = std::fabs(slideDeg) > kSpinAngle && sinceReverse_ > kReverseSettle;
  if (spinning) spun_ = true;
  if (std::fabs(slideDeg) > kCountersteerAngle && !spinning) {
    // Catch the slide: the front wheels point where the car is going, in among the pursuit.
    float catchSteer = engine::Clamp(slideDeg / lock, -1.0f, 1.0f);
    steer = std::fabs(catchSteer) > std::fabs(steer) || catchSteer * steer < 0.0f ? catchSteer : steer;
  }

  float error = target - v;
  float throttle = 0.0f, brake = 0.0f;
  if (error > 0.0f) throttle = engine::Clamp01(0.35f + 0.35f * error);
  else if (error < -0.5f) brake = engine::Clamp01(-0.5f * error);
  const float wanted = throttle;  // before traction control, which a car against a wall may trip
  // Traction control: less throttle the harder it steers (unless crawling), none while the tail slides.
  throttle = std::min(throttle, std::max(travel < kCrawlSpeed ? 0.7f : 0.2f, 1.0f - 0.6f * std::fabs(steer)));
  brake = std::min(brake, std::max(0.3f, 1.0f - 0.7f * std::fabs(steer)));
  float rearSlip = std::max(SlipOf(car.rearLeft.Get()), SlipOf(car.rearRight.Get()));
  throttle *= 1.0f - engine::Clamp01((rearSlip - 0.08f) / 0.1f);

  if (spinning) {
    // Spun round: brake the slide out, then turn back toward the route at once.
    driftPhase_ = DriftPhase::None;
    out.brake = 1.0f;
    out.steer = 0.0f;
    stuckTimer_ = 0.0f;
    return out;
  }
  if (reverseTimer_ > 0.0f) {
    // Backing away from whatever stopped us, turning the nose toward the route, until it
    // points there (a car pinned across the road needs more than one go). At walking pace:
    // faster, a back-up ends in the car behind.
    reverseTimer_ -= dt;
    reversed_ += dt;
    out.throttle = -v < kMaxBackSpeed ? -0.8f : 0.0f;
    out.steer = -reverseSteer_;
    // Turning round, near enough that a forward turn at full lock takes the rest.
    const bool facing = local.z > 0.0f && std::fabs(local.x) < (turningRound_ ? kTurnedRound : 0.5f) * local.z;
    // Something behind holds it too: forward again rather than pushing.
    const bool heldBehind = reversed_ > kBackUpHeld && -v < kBackUpHeldSpeed;
    if ((turningRound_ && facing) || heldBehind) reverseTimer_ = 0.0f;
    if (reverseTimer_ <= 0.0f && !facing && !heldBehind && reversed_ < kMaxReverse * reverseTime) reverseTimer_ = dt;
    return out;
  }
  reversed_ = 0.0f;
  if (local.z > 0.0f) spun_ = false;
  // Wanting to go, getting nowhere: pinned against a car or a wall, the wheels spinning or
  // scrubbing. A moment's burst of speed does not clear it, as a push against a car gives one.
  // Right behind another car it may only be queueing: held there once it has all but
  // stopped. Gathering speed from a standstill (out of a back-up, say) it is not held.
  const bool gaining = v - lastSpeed > kStuckGain * dt;
  const bool queueing = gapAhead_ < kQueueGap;
  const bool held = wanted > 0.5f && !gaining && travel < (queueing ? kQueueSpeed : kStuckSpeed);
  stuckTimer_ = held ? stuckTimer_ + dt : std::max(0.0f, stuckTimer_ - dt);
  const bool wrongWay = local.z < 0.0f && travel < kCrawlSpeed;
  if (wrongWay && (spun_ || stuckTimer_ > stuckTime)) {
    // Facing away from the route at a crawl after a spin or against a wall: a three-point
    // turn at once, backing up with the wheels turned the other way first.
    spun_ = false;
    stuckTimer_ = 0.0f;
    reverseTimer_ = reverseTime;
    turningRound_ = true;
    reverseSteer_ = turnSide_ != 0.0f ? turnSide_ : engine::Sign(local.x);
    out.throttle = -0.8f;
    out.steer = -reverseSteer_;
    driftPhase_ = DriftPhase::None;
    return out;
  }
  DriveCommands slide{throttle, brake, steer, false};
  if (Drift(*container, p, travel, slideDeg, rearSlip, target, dt, slide)) return slide;
  if (stuckTimer_ > stuckTime) {
    stuckTimer_ = 0.0f;
    reverseTimer_ = reverseTime;
    turningRound_ = false;
    reverseSteer_ = steer;
    out.throttle = -0.8f;
    out.steer = -reverseSteer_;
    return out;
  }
  if (v < -kRollingBack && throttle > 0.0f) {
    // Still rolling backwards out of a back-up or a spin: the brakes stop it sooner than the engine.
    brake = 1.0f;
    throttle = 0.0f;
  }
  out.throttle = throttle;
  out.brake = brake;
  out.steer = steer;
  return out;
}

bool AICarController::SpotClear(Vec3 spot, Vec3 forward, const engine::Rigidbody* own) const {
  for (const CarRegistry::Entry& other : CarRegistry::Get().Cars())
    if (other.body != own && other.body && Flat(other.position - spot).SqrLength() < kResetFree * kResetFree) return false;
  // Room for the car between the walls (a bend's inside wall runs close to the route's chord).
  auto& physics = GetRuntime().Service<engine::PhysicsWorld>();
  const Vec3 origin = spot + Vec3::Up() * kResetRayHeight;
  const Vec3 right{forward.z, 0.0f, -forward.x};
  engine::RaycastHit hit;
  for (auto [direction, reach] : {std::pair{right, kResetSideRoom}, std::pair{-right, kResetSideRoom},
                                  std::pair{forward, kResetEndRoom}, std::pair{-forward, kResetEndRoom}})
    if (physics.Raycast(origin, direction, hit, reach) && hit.rigidbody != own) return false;
  return true;
}

bool AICarController::NeedsReset() const { return resetAfter > 0.0f && noProgress_ > resetAfter; }

void AICarController::PlaceOnRoute(CarController& car) {
  const AIWaypointContainer* container = waypointsContainer.Get();
  engine::Rigidbody* body = car.Body();
  if (!body || !container || !container->Usable()) return;
  // A car that went wide past a waypoint without its lap counter seeing it goes back
  // to drive through it: put back beyond it, it would need a whole extra lap.
  bool sentBack = false;
  if (const auto* lap = GetSceneObject().GetComponent<LapCounter>()) {
    const int count = static_cast<int>(container->waypoints.size());
    const int need = lap->NextWaypointToPass();
    const int past = ((container->Wrap(currentWaypoint) - need) % count + count) % count;
    if (need >= 0 && need < count && past > 0 && past < count / 2) {
      currentWaypoint = need;
      sentBack = true;
    }
  }
  // On the leg it was driving, just behind where it got to, facing along the road; beside
  // the route, or a few car lengths back, if another car or a wall stands there.
  Vec3 a = container->Position(currentWaypoint - 1), b = container->Position(currentWaypoint);
  const Vec3 here = car.GetTransform().Position();
  float legLength = Flat(b - a).Length();
  const float end = sentBack ? std::max(0.0f, legLength - kResetBefore) : legLength;
  const float projected = engine::Dot(Flat(here - a), Flat(b - a).Normalized());
  // As near the waypoint as it ever got, not where backing up took it.
  float from = projected;
  if (!sentBack && closest_ > 0.0f) from = std::max(from, legLength - closest_);
  from = engine::Clamp(from, 0.0f, end);
  const float room = std::max(0.0f, 0.5f * container->roadWidth - kWallClearance);
  Vec3 spot, dir;
  int heading = currentWaypoint;
  bool found = false;
  for (int tries = 0; tries <= kResetTries && !found; ++tries) {
    // Back along the route, over earlier legs if need be.
    int leg = currentWaypoint;
    float along = from - kResetStep * static_cast<float>(tries);
    for (int k = 0; along < 0.0f && k < kResetTries; ++k) {
      leg = container->Wrap(leg - 1);
      along += Flat(container->Position(leg) - container->Position(leg - 1)).Length();
    }
    a = container->Position(leg - 1);
    b = container->Position(leg);
    legLength = std::max(1e-3f, Flat(b - a).Length());
    along = engine::Clamp(along, 0.0f, legLength);
    const Vec3 d = Flat(b - a).Normalized();
    const Vec3 right{d.z, 0.0f, -d.x};
    for (float side : {0.0f, room, -room}) {
      const Vec3 candidate = a + (b - a) * (along / legLength) + right * side;
      found = SpotClear(candidate, d, body);
      if (found || tries == 0) {
        spot = candidate;
        dir = d;
        heading = leg;
      }
      if (found) break;
    }
  }
  currentWaypoint = heading;
  car.GetTransform().SetPositionAndRotation(spot + Vec3::Up() * kResetLift, engine::Quat::LookRotation(dir));
  body->SetVelocity(Vec3::Zero());
  body->SetAngularVelocity(Vec3::Zero());
  noProgress_ = 0.0f;
  closest_ = -1.0f;
  stuckTimer_ = reverseTimer_ = 0.0f;
  spun_ = false;
  driftPhase_ = DriftPhase::None;
  ++resets_;
}

void AICarController::OnEditorDrawSelected(engine::Gizmos& gizmos) {
  gizmos.color = engine::Color::Yellow();
  gizmos.DrawLine(GetTransform().Position(), aimPoint_);
  gizmos.DrawWireSphere(aimPoint_, 0.5f);
}

}  // namespace vehicle_kit

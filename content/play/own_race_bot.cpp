#include "content/play/own_race_bot.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/vehicles/car_control.h"
#include "game/vehicles/car_engine.h"

namespace content {

namespace {

// Metres right of the route of a position whose route progress is `progress`.
float LateralOf(game::WaypointManager& route, float progress, engine::Vec3 position) {
  const game::RoutePoint at = route.GetRoutePoint(progress);
  return engine::Dot(position - at.position, engine::RightOf(at.direction));
}

// A distance along the route within half a lap either way: cars a lap apart are neighbours too.
float WithinHalfALap(float gap) {
  constexpr float lap = game::TrackManager::kLapLength;
  gap = std::fmod(gap, lap);
  if (gap > 0.5f * lap) gap -= lap;
  if (gap < -0.5f * lap) gap += lap;
  return gap;
}

}  // namespace

bool OwnRaceBot::Attach() {
  if (car_ && tracker_) return true;
  // Looked up once per scene: the player's car is the one its input drives.
  auto* control = GetRuntime().FindObjectOfType<game::CarControl>();
  if (!control) return false;
  car_ = control->GetSceneObject().GetComponent<game::CarEngine>();
  tracker_ = control->GetSceneObject().GetComponent<game::TrackManager>();
  if (!car_ || !tracker_) return false;
  std::vector<game::TrackManager*> trackers;
  control->GetSceneObject().GetScene().FindObjectsOfType(trackers);
  for (game::TrackManager* other : trackers)
    if (other != tracker_.Get())
      if (auto* engine = other->GetSceneObject().GetComponent<game::CarEngine>()) others_.push_back({*other, *engine});
  const engine::WheelCollider* front = car_->_wheelCollider_Fr.Get();
  const engine::WheelCollider* rear = car_->_wheelCollider_Rr.Get();
  if (front && rear) {
    const engine::Transform& t = car_->GetTransform();
    wheelBase_ = std::fabs(t.InverseTransformPoint(front->GetTransform().Position()).z -
                           t.InverseTransformPoint(rear->GetTransform().Position()).z);
  }
  return true;
}

OwnRaceBot::Way OwnRaceBot::ReadTraffic(float ourLateral, float ourMps) {
  Way way{0.0f, std::numeric_limits<float>::infinity()};
  game::WaypointManager& route = *tracker_->_waypointManager;
  const float progress = tracker_->_progressDistance;
  struct Near {
    float gap, lateral, mps;
  };
  std::array<Near, 8> near{};
  size_t count = 0;
  for (const Other& other : others_) {
    const game::TrackManager* tracker = other.tracker.Get();
    const game::CarEngine* car = other.car.Get();
    if (!tracker || !car || count == near.size()) continue;
    const float gap = WithinHalfALap(tracker->_progressDistance - progress);
    const float closing = std::max(0.0f, ourMps - car->GetCurrentMPS());
    // Alongside or ahead within the time it takes to close up on it.
    if (gap < -0.7f * followGap || gap > followGap + 10.0f + closing * trafficSeconds) continue;
    near[count++] = {gap, LateralOf(route, tracker->_progressDistance, car->GetTransform().Position()),
                     car->GetCurrentMPS()};
  }
  auto free = [&](float lane) {
    for (size_t i = 0; i < count; ++i)
      if (std::fabs(lane - near[i].lateral) < passGap - 0.2f) return false;
    return true;
  };
  // Back on the route when it is clear, else on in the lane it is in, else the nearest clear lane.
  way.offset = offset_;
  if (free(0.0f)) {
    way.offset = 0.0f;
  } else if (!free(offset_)) {
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < count; ++i)
      for (float side : {-1.0f, 1.0f}) {
        const float lane = engine::Clamp(near[i].lateral + side * passGap, -maxOffset, maxOffset);
        if (free(lane) && std::fabs(lane - offset_) < std::fabs(best - offset_)) best = lane;
      }
    if (std::isfinite(best)) way.offset = best;
  }
  // Not yet beside a car ahead: no faster than the bot can still slow to its pace behind it.
  for (size_t i = 0; i < count; ++i) {
    const Near& car = near[i];
    if (car.gap <= 0.0f || std::fabs(car.lateral - ourLateral) >= bodyClear) continue;
    const float room = car.gap - followGap;
    const float pace = std::max(car.mps, 0.0f);
    way.mps = std::min(way.mps, room > 0.0f ? std::sqrt(pace * pace + 2.0f * brakingDecel * room) : pace + room);
  }
  return way;
}

void OwnRaceBot::OnPhysicsStep() {
  // No car of ours in this scene: the axes are left to whoever drives here.
  if (!Attach() || !tracker_->_waypointManager) return;
  game::CarEngine& car = *car_;
  game::WaypointManager& route = *tracker_->_waypointManager;

  // Aims along the route a little further than the tracker's target, so a car that ran
  // wide past the target still has a point in front of it.
  const float progress = tracker_->_progressDistance;
  const float dt = GetRuntime().GetTime().deltaTime;
  const Way way = ReadTraffic(LateralOf(route, progress, car.GetTransform().Position()), car.GetCurrentMPS());
  const float laneStep = laneChangeRate * dt;
  offset_ += engine::Clamp(way.offset - offset_, -laneStep, laneStep);
  const game::RoutePoint aimAt =
      route.GetRoutePoint(progress + aimAhead + aimAheadPerMetrePerSecond * std::fabs(car.GetCurrentMPS()));
  engine::Vec3 aim = car.GetTransform().InverseTransformPoint(aimAt.position + engine::RightOf(aimAt.direction) * offset_);
  // Pure pursuit: the wheel angle whose arc runs through the aim point, as a share of
  // the lock the car gives now. A stick moved by the aim's angle alone barely turns the
  // player's car at speed, where the lock is a few degrees.
  const float d2 = std::max(aim.x * aim.x + aim.z * aim.z, 1.0f);
  const float wheelAngle = std::atan(2.0f * wheelBase_ * aim.x / d2) * engine::kRad2Deg;
  float steer = engine::Clamp(wheelAngle / std::max(car.SteerLock(), 0.1f), -1.0f, 1.0f);

  // The heading change between here and where the car will be in a moment sets the speed.
  const float mps = car.GetCurrentMPS();
  const float metresAhead = 10.0f + mps * lookAheadSeconds;
  engine::Vec3 now = route.GetRoutePoint(progress + 5.0f).direction;
  engine::Vec3 later = route.GetRoutePoint(progress + 5.0f + metresAhead).direction;
  float turn = engine::Angle(now, later);
  float top = car.GetTopSpeed();
  float wanted = engine::Lerp(top, top * cornerSpeedFactor, engine::InverseLerp(gentleTurn, sharpTurn, turn));
  // And no faster than the lock turns the car through the bends ahead, braking in time:
  // the lock at a speed is lockAtUnitSpeed / speed (CurrentSpeed units).
  const float lockAtUnitSpeed = 10.0f * static_cast<float>(car._maximumTurn);
  const float unitsPerMps = car.CurrentSpeed() / std::max(car.Body() ? car.Body()->Velocity().Length() : 0.0f, 0.1f);
  for (float ahead = 0.0f; ahead < metresAhead + 40.0f; ahead += 10.0f) {
    const float bend = engine::Angle(route.GetRoutePoint(progress + ahead).direction,
                                     route.GetRoutePoint(progress + ahead + 10.0f).direction) * engine::kDeg2Rad / 10.0f;
    if (bend <= 1e-4f) continue;
    const float needed = std::atan(wheelBase_ * bend) * engine::kRad2Deg / lockMargin;  // degrees of lock
    const float cornerMps = lockAtUnitSpeed / needed / std::max(unitsPerMps, 1.0f);
    const float allowed = std::sqrt(cornerMps * cornerMps + 2.0f * brakingDecel * ahead);
    wanted = std::min(wanted, allowed * unitsPerMps);
  }
  wanted = std::min(wanted, way.mps * unitsPerMps);
  // Signed, in the same units as the top speed, so backing up never reads as going too fast.
  float accel = engine::Clamp((wanted - car.GetCurrentMPH()) * throttlePerUnit, -1.0f, 1.0f);

  // Nose in a wall: back out with the wheel the other way, as a player would.
  stuck_ = accel > 0.3f && std::fabs(car.GetCurrentMPS()) < 1.0f ? stuck_ + dt : 0.0f;
  if (stuck_ > stuckAfter) {
    backOut_ = backOutTime;
    stuck_ = 0.0f;
  }
  if (backOut_ > 0.0f) {
    backOut_ -= dt;
    accel = -1.0f;
    steer = -steer;
  }

  auto& input = GetRuntime().Service<engine::Input>();
  input.SetAxis("Horizontal", steer);
  input.SetAxis("Vertical", accel);
  input.SetAxis("Jump", 0.0f);
}

}  // namespace content

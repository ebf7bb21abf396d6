#include "content/play/own_race_bot.h"

#include <cmath>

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

bool OwnRaceBot::Attach() {
  if (car_ && tracker_) return true;
  // Looked up once per scene: the player's car is the one its input drives.
  auto* control = GetRuntime().FindObjectOfType<game::CarControl>();
  if (!control) return false;
  car_ = control->GetSceneObject().GetComponent<game::CarEngine>();
  tracker_ = control->GetSceneObject().GetComponent<game::TrackManager>();
  if (!car_ || !tracker_) return false;
  traffic.Find(*tracker_);
  const engine::WheelCollider* front = car_->_wheelCollider_Fr.Get();
  const engine::WheelCollider* rear = car_->_wheelCollider_Rr.Get();
  if (front && rear) {
    const engine::Transform& t = car_->GetTransform();
    wheelBase_ = std::fabs(t.InverseTransformPoint(front->GetTransform().Position()).z -
                           t.InverseTransformPoint(rear->GetTransform().Position()).z);
  }
  return true;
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
  const RouteTraffic::Way way = traffic.Step(*tracker_, car, dt);
  const game::RoutePoint aimAt =
      route.GetRoutePoint(progress + aimAhead + aimAheadPerMetrePerSecond * std::fabs(car.GetCurrentMPS()));
  engine::Vec3 aim = car.GetTransform().InverseTransformPoint(aimAt.position + engine::RightOf(aimAt.direction) * way.offset);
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
  // Held on the grid by the start lights is not stuck (it backed away from the green light).
  stuck_ = car._start && accel > 0.3f && std::fabs(car.GetCurrentMPS()) < 1.0f ? stuck_ + dt : 0.0f;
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

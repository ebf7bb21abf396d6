#include "content/play/own_race_bot.h"

#include <cmath>

#include "engine/input/input.h"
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
  return car_ && tracker_;
}

void OwnRaceBot::OnPhysicsStep() {
  // No car of ours in this scene: the axes are left to whoever drives here.
  if (!Attach() || !tracker_->_waypointManager) return;
  game::CarEngine& car = *car_;
  game::WaypointManager& route = *tracker_->_waypointManager;

  // Aims along the route a little further than the tracker's target, so a car that ran
  // wide past the target still has a point in front of it.
  const float progress = tracker_->_progressDistance;
  engine::Vec3 aim = car.GetTransform().InverseTransformPoint(
      route.GetRoutePosition(progress + aimAhead + aimAheadPerMetrePerSecond * std::fabs(car.GetCurrentMPS())));
  float steer = engine::Clamp(std::atan2(aim.x, aim.z) * engine::kRad2Deg * steerPerDegree, -1.0f, 1.0f);

  // The heading change between here and where the car will be in a moment sets the speed.
  const float metresAhead = 10.0f + car.GetCurrentMPS() * lookAheadSeconds;
  engine::Vec3 now = route.GetRoutePoint(progress + 5.0f).direction;
  engine::Vec3 later = route.GetRoutePoint(progress + 5.0f + metresAhead).direction;
  float turn = engine::Angle(now, later);
  float top = car.GetTopSpeed();
  float wanted = engine::Lerp(top, top * cornerSpeedFactor, engine::InverseLerp(gentleTurn, sharpTurn, turn));
  // Signed, in the same units as the top speed, so backing up never reads as going too fast.
  float accel = engine::Clamp((wanted - car.GetCurrentMPH()) * throttlePerUnit, -1.0f, 1.0f);

  // Nose in a wall: back out with the wheel the other way, as a player would.
  const float dt = GetRuntime().GetTime().deltaTime;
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

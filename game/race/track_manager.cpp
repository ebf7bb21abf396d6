/*
 * Keeps one car's distance along a route and moves a look-ahead target in front of it. Each frame
 * smooths a speed from the car's movement, places the target using that speed, then refreshes the
 * progress point and advances the distance once the car has passed it. OffRoute measures against
 * the same stored point and holds that advance back while the car is too far away.
 */
#include "game/race/track_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/gizmos.h"
#include "engine/scene/runtime.h"

namespace game {

using engine::Vec3;

void TrackManager::OnFirstFrame() {
  _progressDistance = 0.0f;
  reached_ = false;
  if (WaypointManager* route = _waypointManager.Get()) progressPoint_ = route->GetRoutePoint(0.0f);
}

void TrackManager::OnFrame() {
  const engine::Time& time = GetRuntime().GetTime();
  const Vec3 position = GetTransform().Position();
  if (time.deltaTime > 0.0f) {
    // Distance per frame over the physics step, as the look-ahead was tuned with.
    float v = engine::Distance(_lastPosition, position) / time.fixedDeltaTime;
    // Closes the frame's share of the gap: at 0.02 s a jump from 0 to 50 first shows as 1. The cap
    // at 1 keeps a long frame from overshooting.
    _speed += (v - _speed) * std::min(time.deltaTime, 1.0f);
  }

  if (WaypointManager* route = _waypointManager.Get()) {
    if (engine::Transform* target = _target.Get()) {
      Vec3 aim = route->GetRoutePoint(_progressDistance + _lato + _latf * _speed).position;
      Vec3 heading = route->GetRoutePoint(_progressDistance + _laso + _lasf * _speed).direction;
      target->SetPositionAndRotation(aim, engine::Quat::LookRotation(heading, Vec3::Up()));
    }
    progressPoint_ = route->GetRoutePoint(_progressDistance);
    Vec3 delta = progressPoint_.position - position;
    // Ahead of the progress point: close half the gap, so progress trails the car and never goes back.
    reached_ = reached_ || delta.Length() <= _offRoute;
    // delta runs from the car to the point, so a negative dot product means the car is past it. A
    // car 4 m ahead adds 2 m, then 1 m on the next frame.
    if (!OffRoute() && engine::Dot(delta, progressPoint_.direction) < 0.0f) _progressDistance += 0.5f * delta.Length();
  }

  _lastPosition = position;
}

bool TrackManager::OffRoute() const {
  const Vec3 at = GetTransform().Position();
  const bool finite = std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
  // The negated <= makes a NaN distance count as off the route too.
  return !finite || (reached_ && !(engine::Distance(progressPoint_.position, at) <= _offRoute));
}

void TrackManager::OnEditorDraw(engine::Gizmos& gizmos) {
  engine::Transform* target = _target.Get();
  if (target) {
    gizmos.color = engine::Color::Yellow();
    gizmos.DrawLine(GetTransform().Position(), target->Position());
  }
  if (WaypointManager* route = _waypointManager.Get()) {
    gizmos.color = engine::Color::Red();
    gizmos.DrawWireSphere(route->GetRoutePosition(_progressDistance), 1.0f);
  }
  if (target) {
    gizmos.color = engine::Color::Blue();
    gizmos.DrawLine(target->Position(), target->Position() + target->Forward());
  }
}

}  // namespace game

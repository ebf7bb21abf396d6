#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"
#include "game/race/route_point.h"
#include "game/race/waypoint_manager.h"

namespace game {

// Follows its car along a waypoint route: a progress distance that never goes
// back, and a look-ahead target the AI driver steers for, further ahead the
// faster the car goes.
class TrackManager : public engine::Component {
 public:
  // World units per lap; the race track is built so one lap of its route is this long.
  static constexpr float kLapLength = 1860.0f;

  engine::Handle<WaypointManager> _waypointManager;
  engine::Handle<engine::Transform> _target;
  float _lato = 5.0f;   // target: fixed look-ahead
  float _latf = 0.1f;   // target: look-ahead per unit of speed
  float _laso = 10.0f;  // target heading: fixed look-ahead
  float _lasf = 0.2f;   // target heading: look-ahead per unit of speed
  float _progressDistance = 0.0f;
  // Metres from its progress point past which a car has left the route (thrown off the
  // world, fallen through it): its progress waits for it to be put back, it never leaps
  // by half its distance away (a car moved 5 km aside gained laps and ended the race).
  // A car placed ahead of its progress (the grid aside) is caught up with until first reached.
  float _offRoute = 30.0f;
  float _speed = 0.0f;
  engine::Vec3 _lastPosition;

  const RoutePoint& _progressPoint() const { return progressPoint_; }
  bool OffRoute() const;
  int CurrentLap() const { return static_cast<int>(_progressDistance / kLapLength + 1.0f); }

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnEditorDraw(engine::Gizmos& gizmos) override;

 private:
  RoutePoint progressPoint_;
  bool reached_ = false;  // the car has been within _offRoute of its progress point
};

}  // namespace game

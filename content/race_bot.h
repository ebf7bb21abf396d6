#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace vehicle_kit {
class CarController;
class AIWaypointContainer;
}  // namespace vehicle_kit

namespace content {

// Drives the registered player vehicle the way a player would: by writing the
// input axes "Vertical", "Horizontal" and "Jump" (never the car's own commands).
// It follows the waypoints, and flicks the handbrake into corners to drift.
class RaceBot : public engine::Component {
 public:
  float lookAhead = 11.0f;        // metres along the route the bot steers at
  float cornerSpeed = 62.0f;      // km/h aimed at in the tightest corners
  float straightSpeed = 175.0f;   // km/h on straights
  float driftEntrySpeed = 70.0f;  // km/h above which a corner is taken sideways
  float steerGain = 2.2f;
  bool drift = true;

  void OnFirstFrame() override;
  void OnPhysicsStep() override;

 private:
  void LoadRoute();
  int Nearest(engine::Vec3 p) const;
  // Unsigned turn in degrees over the next `metres` of route from waypoint i.
  float TurnAhead(int i, float metres) const;
  engine::Vec3 PointAhead(int i, engine::Vec3 from, float metres) const;

  std::vector<engine::Vec3> route_;
  engine::Handle<vehicle_kit::CarController> car_;
  int index_ = 0;
  float handbrakeTimer_ = 0.0f;
  float cooldown_ = 0.0f;
  float stuckTime_ = 0.0f;
  float reverseTime_ = 0.0f;
};

}  // namespace content

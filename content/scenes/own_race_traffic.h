#pragma once
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace game {
class AiControl;
class CarEngine;
class TrackManager;
}  // namespace game

namespace content {

// How a car of the own race reads the cars around it on the route: a lane (metres right
// of the route; the road is 14 m wide) clear of the cars ahead and beside it, and the
// highest speed at which it can still slow to the pace of a car ahead in its lane. The
// lane moves toward the clear one at a steady rate a step.
class RouteTraffic {
 public:
  float passGap = 3.4f;         // between centres of cars side by side
  float bodyClear = 2.4f;       // across the road, closer than this a car ahead is in the way
  float maxOffset = 4.8f;       // either side of the route
  float followGap = 7.5f;       // centre to centre behind a car not passed yet
  float trafficSeconds = 3.0f;  // seconds of closing speed looked ahead for cars
  float laneChangeRate = 3.0f;  // metres a second across the road
  float brakingDecel = 8.0f;    // m/s^2 planned for slowing to a car's pace

  struct Way {
    float offset;  // the lane to drive in now, metres right of the route
    float mps;     // the highest speed the cars ahead allow
  };
  // The other cars of `self`'s scene, found once (each a tracker on a car).
  void Find(const game::TrackManager& self);
  Way Step(const game::TrackManager& self, const game::CarEngine& car, float dt);
  float Offset() const { return offset_; }

 private:
  struct Other {
    engine::Handle<game::TrackManager> tracker;
    engine::Handle<game::CarEngine> car;
  };
  std::vector<Other> others_;
  bool found_ = false;
  float offset_ = 0.0f;
};

// The AI drivers' eye on the traffic in the own race: every physics step it tells its
// car's AiControl the lane to pass in and the speed to keep behind a car it cannot pass
// yet (the driver itself only swerves once it has touched a car).
class OwnRaceTrafficAdvice : public engine::Component {
 public:
  RouteTraffic traffic;

  void OnPhysicsStep() override;

 private:
  engine::Handle<game::AiControl> ai_;
  engine::Handle<game::TrackManager> tracker_;
  engine::Handle<game::CarEngine> car_;
};

}  // namespace content

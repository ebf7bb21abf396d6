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
  float creepMps = 3.0f;        // past a car standing in the way, once a lane clear of it is chosen
  float behindGap = 5.5f;       // a car this far behind is still alongside: no lane change into it
  float besideGap = 10.0f;      // a car within this far either way is beside: lanes are held
  float lookGap = 10.0f;        // metres beyond the follow gap a car ahead is read at no closing speed
  // A pass is taken on the inside of the bend this far ahead when there is one: the
  // shorter line into the braking zone, where the car ahead has to slow.
  float bendAhead = 80.0f;
  float insidePreference = 4.0f;  // metres of lane change a pass on the outside counts extra

  struct Way {
    float offset;  // the lane to drive in now, metres right of the route
    float mps;     // the highest speed the cars ahead allow
    float lateral; // where the car is now, metres right of the route
    bool beside;   // a car is within besideGap along the road, either way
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
  bool started_ = false;
  float offset_ = 0.0f;
};

// The AI drivers' eye on the traffic in the own race: every physics step it tells its
// car's AiControl the lane to pass in and the speed to keep behind a car it cannot pass
// yet (the driver itself only swerves once it has touched a car).
class OwnRaceTrafficAdvice : public engine::Component {
 public:
  RouteTraffic traffic;
  float laneHold = 1.0f;   // metres of aim per metre the car is off its lane
  float aimLimit = 6.5f;   // metres either side of the route the aim may go

  void OnPhysicsStep() override;

 private:
  engine::Handle<game::AiControl> ai_;
  engine::Handle<game::TrackManager> tracker_;
  engine::Handle<game::CarEngine> car_;
};

// Counts the times its car touches another car (each touch once, from its first contact),
// so a race can tell how cleanly the cars got by each other.
class CarContacts : public engine::Component {
 public:
  int touches = 0;

  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace content

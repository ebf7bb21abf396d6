#pragma once
#include "content/scenes/own_race_traffic.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace game {
class CarEngine;
class TrackManager;
}  // namespace game

namespace content {

// Drives the player's car of a race of the game's own cars the way a player
// would: only by writing the input axes "Horizontal", "Vertical" and "Jump",
// which the car's CarControl reads. It steers for a point on the route ahead of
// its tracker's progress and reads the route further on to brake before corners.
// In traffic it moves across the road to a lane clear of the cars ahead and, until
// it is past them, comes up behind them no faster than it can still match their pace.
class OwnRaceBot : public engine::Component {
 public:
  float aimAhead = 8.0f;                    // metres of route beyond the progress point
  float aimAheadPerMetrePerSecond = 0.3f;
  // Corners are also taken no faster than the car's steering lock turns it through them
  // (the player's lock narrows with speed), with this much of the lock to spare.
  float lockMargin = 1.2f;
  float brakingDecel = 8.0f;       // m/s^2 the bot plans its braking for
  float lookAheadSeconds = 2.6f;   // how far ahead the corner reading looks, at the car's speed
  float cornerSpeedFactor = 0.5f;  // of the top speed, for the sharpest corner
  float gentleTurn = 8.0f;         // degrees of heading change ahead taken flat out
  float sharpTurn = 60.0f;         // degrees at which the corner speed is lowest
  float throttlePerUnit = 0.1f;    // per speed unit off the wanted speed
  float stuckAfter = 1.5f;         // seconds of wanting to go without moving before backing out
  float backOutTime = 1.2f;
  RouteTraffic traffic;  // the lane to drive in and the pace of the car ahead

  void OnPhysicsStep() override;

 private:
  bool Attach();
  engine::Handle<game::CarEngine> car_;
  engine::Handle<game::TrackManager> tracker_;
  float wheelBase_ = 2.65f;  // metres between the axles, read from the car's wheels
  float stuck_ = 0.0f;    // seconds held up so far
  float backOut_ = 0.0f;  // seconds of reversing left
};

}  // namespace content

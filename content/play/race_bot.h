#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace vehicle_kit {
class AICarController;
class CarController;
}  // namespace vehicle_kit

namespace content {

class RacePlayback;

// Drives the registered player vehicle the way a player would: by writing the
// input axes "Vertical", "Horizontal" and "Jump", never the car's commands. Its
// sense of the road is the car's own (disabled) AI driver, asked for a plan
// each step; on top of it the bot drifts the corners that suit a slide: a flick
// of the handbrake on the way in, then throttle held through the slide while
// the brain's countersteer catches it.
class RaceBot : public engine::Component {
 public:
  bool drift = true;
  float driftEntrySpeed = 60.0f;   // km/h: slower corners are taken on the grip line
  float driftMaxSpeed = 130.0f;    // km/h: faster ones are too quick to throw sideways
  float driftCornerSpeed = 80.0f;  // km/h: only corners the brain takes slower than this suit a slide
  float slowDownForDrift = 10.0f;  // km/h the corner asks to lose before the bot flicks into it
  float flickTime = 0.12f;         // seconds of handbrake that throw the tail out
  float slideThrottle = 0.65f;     // held through the slide
  float maxSlideTime = 2.5f;       // seconds after which a slide is left to the brain
  float driftCooldown = 3.0f;      // seconds between flicks
  // A replay's hands: the bot then writes no axes and puts the car back on the road only
  // where the record says, but keeps asking its brain, so the brain follows the race as
  // it did when the record was made.
  engine::Handle<RacePlayback> playback;

  bool Sliding() const { return slide_ > 0.0f; }

  void OnPhysicsStep() override;

 private:
  bool Attach();
  engine::Handle<vehicle_kit::CarController> car_;
  engine::Handle<vehicle_kit::AICarController> brain_;
  float flick_ = 0.0f;
  float slide_ = 0.0f;
  float cooldown_ = 0.0f;
};

}  // namespace content

#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace vehicle_kit {
class AICarController;
class CarController;
}  // namespace vehicle_kit

namespace content {

// Drives the registered player vehicle the way a player would: by writing the
// input axes "Vertical", "Horizontal" and "Jump", never the car's commands. Its
// sense of the road is the car's own (disabled) AI driver, asked for a plan
// each step; on top of it the bot flicks the handbrake into corners to drift.
class RaceBot : public engine::Component {
 public:
  bool drift = true;
  float driftEntrySpeed = 65.0f;  // km/h above which a corner is taken sideways
  float slowDownForDrift = 10.0f; // km/h the corner asks to lose before the bot flicks into it
  float flickTime = 0.12f;         // seconds of handbrake that throw the tail out
  float driftCooldown = 3.0f;     // seconds between flicks

  void OnPhysicsStep() override;

 private:
  bool Attach();
  engine::Handle<vehicle_kit::CarController> car_;
  engine::Handle<vehicle_kit::AICarController> brain_;
  float flick_ = 0.0f;
  float cooldown_ = 0.0f;
};

}  // namespace content

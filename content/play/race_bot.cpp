#include "content/play/race_bot.h"

#include <algorithm>

#include "content/play/race_record.h"

#include "engine/input/input.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"

namespace content {

bool RaceBot::Attach() {
  if (car_ && brain_) return true;
  vehicle_kit::CarController* car = vehicle_kit::PlayerRegistry::Get().PlayerVehicle();
  if (!car) return false;
  auto* brain = car->GetSceneObject().GetComponent<vehicle_kit::AICarController>();
  auto* route = GetRuntime().FindObjectOfType<vehicle_kit::AIWaypointContainer>();
  if (!brain || !route) return false;
  // Stays disabled: it only advises, the bot drives through the input axes.
  brain->waypointsContainer = *route;
  brain->currentWaypoint = 0;
  brain->stuckTime = 0.6f;  // a player backs off a wall sooner than the kit's default
  brain->resetAfter = 2.5f;
  car_ = *car;
  brain_ = *brain;
  return true;
}

void RaceBot::OnPhysicsStep() {
  auto& input = GetRuntime().Service<engine::Input>();
  vehicle_kit::DriveCommands plan;
  if (Attach() && car_->playerControlled) {
    // Wedged for good: back on the road, as a player would ask for.
    if (playback ? playback->BackOnRoute() : brain_->NeedsReset()) {
      brain_->PlaceOnRoute(*car_);
      GetRuntime().Service<RaceRecorder>().MarkBackOnRoute();
    }
    plan = brain_->Plan(*car_);
  }
  if (playback) return;

  const float dt = GetRuntime().GetTime().deltaTime;
  const float speed = car_ ? car_->SpeedKmh() : 0.0f;
  cooldown_ = std::max(0.0f, cooldown_ - dt);
  // The brain wants to slow for a corner it is turning into: at speed, that is where a
  // drift starts, unless another car is close (a slide in traffic ends in a shunt).
  const float wanted = brain_ ? brain_->TargetSpeed() * 3.6f : speed;
  const bool clear = brain_ && brain_->TrackedCars() == 0;
  if (drift && car_ && clear && flick_ <= 0.0f && slide_ <= 0.0f && cooldown_ <= 0.0f && speed > driftEntrySpeed &&
      speed < driftMaxSpeed && wanted < driftCornerSpeed && wanted < speed - slowDownForDrift &&
      std::abs(plan.steer) > 0.1f) {
    flick_ = flickTime;
    slide_ = maxSlideTime;
    cooldown_ = driftCooldown;
  }
  if (flick_ > 0.0f) {
    flick_ -= dt;
    plan.handbrake = true;
    plan.brake = 0.0f;
    plan.throttle = 0.5f;
  } else if (slide_ > 0.0f) {
    // Through the slide on the throttle; the brain steers, countersteer included. It
    // ends when the tail has come back in line, or the brain asks to brake hard.
    slide_ -= dt;
    const float angle = car_ ? std::abs(car_->SlideAngle()) : 0.0f;
    if ((angle < 4.0f && slide_ < maxSlideTime - 0.5f) || plan.brake > 0.6f || angle > 80.0f) slide_ = 0.0f;
    else plan.throttle = std::max(plan.throttle, slideThrottle), plan.brake = 0.0f;
  }
  // One stick: forward is throttle, back is brake (and reverse once stopped).
  input.SetAxis("Vertical", plan.brake > 0.0f ? -plan.brake : plan.throttle);
  input.SetAxis("Horizontal", plan.steer);
  input.SetAxis("Jump", plan.handbrake ? 1.0f : 0.0f);
}

}  // namespace content

#include "content/play/race_bot.h"

#include <algorithm>
#include <cmath>

#include "content/play/race_record.h"

#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/car_registry.h"
#include "vehicle_kit/player_registry.h"

namespace content {

namespace {

constexpr float kSkillSpread = 0.05f;    // either side of the default skill
constexpr float kSkillPace = 0.15f;     // share of corner speed and braking per unit of skill
constexpr uint64_t kBotStream = 0xb07d71f7ull;  // the bot's draws, apart from the AI drivers'
constexpr float kStraightAngle = 5.0f;  // degrees of slide under which the tail is back in line
constexpr float kMinSlideTime = 0.6f;   // seconds a slide is held before it may end
constexpr float kMinHandbrake = 0.2f;   // seconds
constexpr float kWheelBase = 2.6f;      // metres, about the kit cars'
constexpr float kFastMinHandbrake = 0.15f;  // seconds, from a sweeper's speed
constexpr float kGotAwayAngle = 20.0f;  // degrees of slide still there when a slide's time ran out
constexpr float kAlongside = 5.0f;      // metres either way along the car within which another is beside it

}  // namespace

std::optional<BotStyle> BotStyleNamed(std::string_view name) {
  if (name == "grip") return BotStyle::Grip;
  if (name == "mixed") return BotStyle::Mixed;
  if (name == "drift") return BotStyle::Drift;
  return std::nullopt;
}

const char* BotStyleName(BotStyle style) {
  switch (style) {
    case BotStyle::Grip: return "grip";
    case BotStyle::Mixed: return "mixed";
    case BotStyle::Drift: return "drift";
  }
  return "mixed";
}

void RaceBot::DrawDriver(uint64_t seed, std::optional<float> pinnedSkill, std::optional<BotStyle> pinnedStyle) {
  random_.Seed(seed ^ kBotStream);
  const float drawnSkill = engine::Clamp01(kDefaultSkill + random_.Range(-kSkillSpread, kSkillSpread));
  // Players of a drift game mostly drift: half drift everything they can, a third the
  // hairpins, a sixth keep to the grip line.
  const int hand = random_.Range(0, 6);
  const BotStyle drawnStyle = hand == 0 ? BotStyle::Grip : hand < 3 ? BotStyle::Mixed : BotStyle::Drift;
  skill = pinnedSkill.value_or(drawnSkill);
  style = pinnedStyle.value_or(drawnStyle);
}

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
  // At the default skill the brain's own corner speeds and braking; a little either side with the skill.
  brain->cornerSpeedFactor = 1.0f + kSkillPace * (skill - kDefaultSkill);
  brain->brakingDecel = 6.5f * brain->cornerSpeedFactor;
  brain->stuckTime = 0.6f;  // a player backs off a wall sooner than the kit's default
  brain->resetAfter = 2.5f;
  car_ = *car;
  brain_ = *brain;
  gotAway_ = false;  // a new race: the driver's nerve is back
  return true;
}

RaceBot::Entry RaceBot::SuitsDrift(float speed, float wanted, float steer) const {
  if (style == BotStyle::Grip || std::fabs(steer) <= 0.1f || !WayClear()) return Entry::None;
  const float corner = style == BotStyle::Drift ? sweeperSpeed : hairpinSpeed;
  if (speed > driftEntrySpeed && speed < driftMaxSpeed && wanted < corner && wanted < speed - slowDownForDrift)
    return Entry::Handbrake;
  // A drifter throws the quicker sweepers too, unless one has got away from it this race.
  if (style == BotStyle::Drift && !gotAway_ && speed >= driftMaxSpeed && speed < fastDriftMaxSpeed &&
      wanted < speed - fastSlowDown)
    return Entry::Fast;
  return Entry::None;
}

bool RaceBot::WayClear() const {
  const engine::Rigidbody* own = car_->Body();
  if (!own) return false;
  const engine::Transform& self = car_->GetTransform();
  const engine::Vec3 forward = self.Forward();
  const engine::Quat toLocal = self.Rotation().Inverse();
  for (const vehicle_kit::CarRegistry::Entry& other : vehicle_kit::CarRegistry::Get().Cars()) {
    if (other.body == own || !other.body) continue;
    const engine::Vec3 local = toLocal * (other.position - self.Position());
    if (local.z < -kAlongside || std::fabs(local.x) > trafficWidth) continue;
    if (local.z < kAlongside) return false;  // beside us: the tail would swing into it
    // Ahead: room for the slide, and for what we gain on that car while sliding.
    const float closing = std::max(0.0f, engine::Dot(own->Velocity() - other.velocity, forward));
    if (local.z < trafficGap + trafficGapPerClosing * closing) return false;
  }
  return true;
}

float RaceBot::RearSlip() const {
  float slip = 0.0f;
  for (const engine::WheelCollider* wheel : {car_->rearLeft.Get(), car_->rearRight.Get()})
    if (const engine::WheelHit* hit = wheel ? wheel->GroundHit() : nullptr) slip = std::max(slip, std::fabs(hit->SlipAngle()));
  return slip;
}

float RaceBot::SlideSteer(float aimShare) const {
  const engine::Rigidbody* body = car_->Body();
  if (!body) return 0.0f;
  const engine::Transform& self = car_->GetTransform();
  const engine::Vec3 v = self.InverseTransformDirection(body->Velocity());
  const engine::Vec3 aim = self.InverseTransformDirection(brain_->AimPoint() - self.Position());
  const float travel = std::atan2(v.x, v.z);
  // Pure pursuit from the direction of travel: the arc to the aim point, as a wheel angle.
  const float alpha = std::atan2(aim.x, aim.z) - travel;
  const float distance = std::max(1.0f, std::sqrt(aim.x * aim.x + aim.z * aim.z));
  const float pursuit = std::atan(2.0f * kWheelBase * std::sin(alpha) / distance);
  // The wheels past the travel pull the nose out of a tail running wider than the slide
  // held, short of it let the nose in: the angle stays where it pays and can be caught.
  const float hold = (RearSlip() - holdSlip) * (travel < 0.0f ? -1.0f : 1.0f) * holdGain;
  const float lock = std::max(1.0f, car_->SteerLock(car_->ForwardSpeed()));
  return engine::Clamp((travel + hold + aimShare * pursuit) * engine::kRad2Deg / lock, -1.0f, 1.0f);
}

void RaceBot::OnPhysicsStep() {
  auto& input = GetRuntime().Service<engine::Input>();
  vehicle_kit::DriveCommands plan;
  if (Attach() && car_->playerControlled) {
    // Wedged for good: back on the road, as a player would ask for.
    if (playback ? playback->BackOnRoute() : brain_->NeedsReset()) {
      brain_->PlaceOnRoute(*car_);
      GetRuntime().Service<RaceRecorder>().MarkBackOnRoute();
      handbrake_ = slide_ = 0.0f;
    }
    plan = brain_->Plan(*car_);
  }
  if (playback) return;

  const float dt = GetRuntime().GetTime().deltaTime;
  const float speed = car_ ? car_->SpeedKmh() : 0.0f;
  cooldown_ = std::max(0.0f, cooldown_ - dt);
  // The brain wants to slow for a corner it is turning into: at speed, that is where a drift starts.
  const float wanted = brain_ ? brain_->TargetSpeed() * 3.6f : speed;
  const Entry entry = car_ && brain_ && handbrake_ <= 0.0f && slide_ <= 0.0f && cooldown_ <= 0.0f
                          ? SuitsDrift(speed, wanted, plan.steer)
                          : Entry::None;
  if (entry != Entry::None) {
    // A less skilled hand holds the handbrake a little long or short.
    const float spread = handbrakeTimeSpread * (1.0f - skill);
    handbrake_ = std::max(0.2f, handbrakeTime + random_.Range(-spread, spread));
    slide_ = maxSlideTime;
    sinceSlide_ = slid_ = 0.0f;
    exiting_ = false;
    slideTarget_ = entry == Entry::Fast ? fastSlideTime : style == BotStyle::Drift ? 2.0f : 1.5f;
    fast_ = entry == Entry::Fast;
    steerSide_ = plan.steer > 0.0f ? 1.0f : -1.0f;
  }
  const float angle = car_ ? std::fabs(car_->SlideAngle()) : 0.0f;
  if (handbrake_ > 0.0f || slide_ > 0.0f) {
    sinceSlide_ += dt;
    if (angle > spinAngle) {
      handbrake_ = slide_ = 0.0f;  // gone round: the brain catches the spin
      gotAway_ = gotAway_ || fast_;
    }
  }
  if (handbrake_ > 0.0f) {
    // Into the corner on the handbrake, the front turned in, until the tail is out.
    handbrake_ -= dt;
    // From a sweeper's speed the tail swings on after the release and is let go sooner:
    // wider than the lock, narrow at speed, it could not be caught.
    const bool out = fast_ ? sinceSlide_ > kFastMinHandbrake && RearSlip() > fastReleaseSlip
                           : sinceSlide_ > kMinHandbrake && RearSlip() > releaseSlip;
    if (out) handbrake_ = 0.0f;
    plan.handbrake = true;
    plan.brake = 0.0f;
    plan.throttle = slideThrottle;
    plan.steer = steerSide_ * std::max(std::fabs(plan.steer), 0.5f);
  } else if (slide_ > 0.0f) {
    // Through the slide on the throttle, the front wheels along the travel and a little
    // toward the brain's aim. Once it has paid and the corner opens, the throttle eases
    // and the wheels unwind until the tail is back in line: a slide let go at once spins.
    // A slide running wide lifts; none brakes.
    slide_ -= dt;
    if (car_->driftingNow) slid_ += dt;
    // A quick one is let go once it has paid, before it runs wide; a slow one as the corner opens.
    if (!exiting_ && slid_ > slideTarget_ && (fast_ || wanted > speed)) exiting_ = true;
    const bool inLine = angle < kStraightAngle && !car_->driftingNow && sinceSlide_ > kMinSlideTime;
    if (inLine) {
      slide_ = 0.0f;
    } else {
      plan.steer = SlideSteer(exiting_ ? 0.0f : 1.0f);
      plan.throttle = exiting_ ? exitThrottle : plan.brake > 0.3f ? liftThrottle : slideThrottle;
      plan.brake = 0.0f;
      plan.handbrake = false;
    }
    if (slide_ <= 0.0f) cooldown_ = driftCooldown;
    if (slide_ <= 0.0f && !inLine && angle > kGotAwayAngle) gotAway_ = gotAway_ || fast_;  // out of time, still wide
  }
  // One stick: forward is throttle, back brakes while rolling forward and reverses once
  // stopped. Rolling backwards (spun round), the stick goes forward to stop the car.
  const bool rollingBack = car_ && car_->ForwardSpeed() < -1.0f;
  float vertical = plan.throttle;
  if (plan.brake > 0.0f) vertical = rollingBack ? plan.brake : -plan.brake;
  input.SetAxis("Vertical", vertical);
  input.SetAxis("Horizontal", plan.steer);
  input.SetAxis("Jump", plan.handbrake ? 1.0f : 0.0f);
}

}  // namespace content

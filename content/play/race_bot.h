#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/random.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace vehicle_kit {
class AICarController;
class CarController;
}  // namespace vehicle_kit

namespace content {

class RacePlayback;

// How the bot takes the corners that suit a slide: never sideways, only the
// slow ones (hairpins and square corners), or every one it can (sweepers too).
enum class BotStyle { Grip, Mixed, Drift };
std::optional<BotStyle> BotStyleNamed(std::string_view name);
const char* BotStyleName(BotStyle style);

// Drives the registered player vehicle the way a player would: by writing the
// input axes "Vertical", "Horizontal" and "Jump", never the car's commands. Its
// sense of the road is the car's own (disabled) AI driver, asked for a plan
// each step; on top of it the bot drifts the corners that suit a slide: the
// handbrake held on the way in until the tail is well out, then the throttle held
// through the slide while the brain's countersteer catches it, and no brake until
// the slide is over.
class RaceBot : public engine::Component {
 public:
  // A good player's pace: the brain's corner speeds and braking, 0..1 like an AI driver's skill.
  static constexpr float kDefaultSkill = 0.85f;
  float skill = kDefaultSkill;
  BotStyle style = BotStyle::Mixed;

  float driftEntrySpeed = 45.0f;    // km/h: slower corners are taken on the grip line
  float driftMaxSpeed = 80.0f;     // km/h: faster ones are too quick to throw sideways
  float hairpinSpeed = 60.0f;       // km/h: corners the brain takes slower than this suit every drifter
  float sweeperSpeed = 85.0f;       // km/h: and those under this suit a drift-style driver
  float slowDownForDrift = 8.0f;    // km/h the corner asks to lose before the bot turns in
  // Seconds of handbrake that throw the tail far enough out for the slide to count: at
  // 55-75 km/h about 0.35 s gets the rear wheels just past the slide the scorer counts,
  // 0.45 s well past it, a second spins the car.
  float handbrakeTime = 0.45f;
  float releaseSlip = 0.18f;        // rear wheels' sideways slip at which the handbrake lets go early
  float holdSlip = 0.4f;            // rear slip the countersteer holds the slide at (the scorer counts from 0.25)
  float holdGain = 1.0f;            // radians of wheel beyond the travel per radian of slip over it
  // A drift-style driver throws the quicker sweepers too, for a short slide: from
  // faster than driftMaxSpeed the tail swings on after the release, and the lock,
  // narrow at speed, could not catch a wide one.
  float fastDriftMaxSpeed = 95.0f;  // km/h
  float fastSlowDown = 5.0f;        // km/h the corner asks to lose
  float fastSlideTime = 0.6f;       // seconds the scorer counts before it is let go
  float fastReleaseSlip = 0.15f;    // rear slip at which the handbrake lets go, from that speed
  float handbrakeTimeSpread = 0.08f;  // of a driver at skill 0; none at skill 1
  float slideThrottle = 0.55f;      // held through the slide
  float liftThrottle = 0.2f;        // in a slide running wide: lift, do not brake
  float exitThrottle = 0.35f;       // while the tail comes back in line
  float maxSlideTime = 3.0f;        // seconds after which a slide is left to the brain
  float spinAngle = 75.0f;          // degrees of slide from which it is a spin to be caught
  // A slide is started only with no car beside us and none ahead within the gap (metres
  // plus metres per m/s we close on it) inside this many metres of our line either side.
  float trafficWidth = 4.0f;
  float trafficGap = 12.0f;
  float trafficGapPerClosing = 1.5f;
  float driftCooldown = 1.5f;       // seconds from the end of one slide to the next
  // A replay's hands: the bot then writes no axes and puts the car back on the road only
  // where the record says, but keeps asking its brain, so the brain follows the race as
  // it did when the record was made.
  engine::Handle<RacePlayback> playback;

  // Skill around kDefaultSkill and a style, from the race's seed: the same seed, the
  // same driver. Options the caller pins stay as given.
  void DrawDriver(uint64_t seed, std::optional<float> pinnedSkill = std::nullopt,
                  std::optional<BotStyle> pinnedStyle = std::nullopt);

  bool Sliding() const { return slide_ > 0.0f; }

  void OnPhysicsStep() override;

 private:
  bool Attach();
  enum class Entry { None, Handbrake, Fast };
  Entry SuitsDrift(float speed, float wanted, float steer) const;
  // The wheels along the travel, and `aimShare` of the arc toward the brain's aim on top.
  float SlideSteer(float aimShare) const;
  float RearSlip() const;  // the wider of the rear wheels' sideways slips
  bool WayClear() const;   // no car beside us, none close ahead in our path
  engine::Handle<vehicle_kit::CarController> car_;
  engine::Handle<vehicle_kit::AICarController> brain_;
  float handbrake_ = 0.0f;  // seconds of handbrake still to hold
  float slide_ = 0.0f;      // seconds the slide may still last
  float sinceSlide_ = 0.0f;
  float slid_ = 0.0f;        // seconds of this slide the scorer has counted
  float slideTarget_ = 0.0f;  // seconds of it the driver means to hold
  bool exiting_ = false;      // easing out of the slide
  bool fast_ = false;         // thrown in from a sweeper's speed
  bool gotAway_ = false;      // a quick slide spun or ran wide this race: no more of those
  float cooldown_ = 0.0f;
  float steerSide_ = 0.0f;  // the corner's side: +1 right
  engine::Random random_;   // this driver's own, so the AI drivers' draws stay as they were
};

}  // namespace content

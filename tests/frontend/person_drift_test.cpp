// A person can drift: a manoeuvre as a player drives it (the handbrake held about half a
// second into a corner at about 70 km/h, then countersteer and half throttle), fed
// through the input axes the way a stick, the window's arrow keys and the touch pads
// feed them, banks drift points with the race's scorer. A re-tune of the handling or
// the scorer that takes this away fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/cars/kit_car.h"
#include "content/tracks/track_builder.h"
#include "tests/content/drift_square.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "frontend/key_axis.h"
#include "frontend/touch_controls.h"
#include "game/drift/drift_collision.h"
#include "game/drift/drift_manager.h"
#include "game/state/progress_keys.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"

namespace {

// What the person means to do this frame.
struct Intent {
  float steer = 0.0f;     // -1..1
  float throttle = 0.0f;  // 0..1
  bool handbrake = false;
};

// The manoeuvre as recorded from a player's hands, from the moment the handbrake goes on.
struct Step {
  float until;  // seconds
  Intent hands;
};
const Step kManoeuvre[] = {
    {0.5f, {0.8f, 0.0f, true}},    // turned in on the handbrake
    {1.3f, {-1.0f, 0.5f, false}},  // countersteer on half throttle
    {2.0f, {-0.4f, 0.5f, false}},  // the wheel eased back as the slide settles
    {2.8f, {-0.4f, 0.0f, false}},  // off the throttle: the tail grips again
};

enum class Hands { Stick, Keys, TouchPads };
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLocksPerSecond = 3.0f;  // how fast a thumb swings the steering, about the key axes' rate

// Turns intent into the input axes as each kind of control does.
class Controls {
 public:
  Controls(Hands hands, engine::Input& input) : hands_(hands), input_(input) { touch_.Layout(1920, 1080); }

  void Feed(const Intent& want, float time) {
    // Half throttle on a control that is only on or off: held half the time, four times a second.
    const bool pedal = want.throttle >= 1.0f || std::fmod(time * 4.0f, 1.0f) < want.throttle;
    switch (hands_) {
      case Hands::Stick:
        stick_ = engine::MoveTowards(stick_, want.steer, kLocksPerSecond * kFrame);
        input_.SetAxis("Horizontal", stick_);
        input_.SetAxis("Vertical", want.throttle);
        input_.SetAxis("Jump", want.handbrake ? 1.0f : 0.0f);
        break;
      case Hands::Keys: {
        // The arrow held toward where the wheel should be; let go, the axis springs back.
        const float now = horizontal_.Value();
        const bool right = want.steer > now + 0.1f, left = want.steer < now - 0.1f;
        input_.SetAxis("Horizontal", horizontal_.Update(left, right, kFrame));
        input_.SetAxis("Vertical", vertical_.Update(false, pedal, kFrame));
        input_.SetAxis("Jump", jump_.Update(false, want.handbrake, kFrame));
        break;
      }
      case Hands::TouchPads:
        Press(frontend::TouchControls::kLeft, want.steer < -0.3f);
        Press(frontend::TouchControls::kRight, want.steer > 0.3f);
        Press(frontend::TouchControls::kThrottle, pedal);
        Press(frontend::TouchControls::kHandbrake, want.handbrake);
        touch_.Apply(input_);
        break;
    }
  }

 private:
  void Press(frontend::TouchControls::Pad pad, bool down) {
    if (down == fingerDown_[pad]) return;
    const engine::Rect& r = touch_.PadRect(pad);
    if (down) input_.BeginTouch(pad, {r.x + 0.5f * r.width, r.y + 0.5f * r.height});
    else input_.EndTouch(pad);
    fingerDown_[pad] = down;
  }

  Hands hands_;
  engine::Input& input_;
  float stick_ = 0.0f;
  frontend::KeyAxis horizontal_, vertical_, jump_;
  frontend::TouchControls touch_;
  bool fingerDown_[frontend::TouchControls::kPadCount] = {};
};

struct Drift {
  int banked = 0;          // drift points in "TotalScores" once the drift is over
  float entryKmh = 0.0f;   // when the handbrake went on
  double scored = 0.0;     // seconds the scorer counted as sliding
};

Drift DriveOneCorner(Hands hands) {
  engine::Runtime runtime;
  // 25 m corners: 125 m of straight to the first one; a 60 m apron keeps the walls out of reach of the slide.
  const testing_support::DriftSquare square = testing_support::BuildDriftSquare(runtime, 25.0f, 60.0f);
  const content::TrackBuild& track = square.track;
  vehicle_kit::CarController* car = square.car;
  game::DriftManager* scorer = square.scorer;
  auto& input = runtime.Service<engine::Input>();
  Controls controls(hands, input);

  const float entry = 150.0f - 25.0f - 6.0f;  // where the handbrake goes on, just before the arc
  Drift drift;
  float since = -1.0f;  // seconds since the handbrake went on
  // On until the drift is over and banked (the scorer ends it a second after the slide).
  for (int frame = 0; frame < 60 * 30 && (since < std::end(kManoeuvre)[-1].until || scorer->isDrifting || !scorer->saved);
       ++frame) {
    const float time = static_cast<float>(runtime.GameTimeExact());
    float s = track.DistanceAlong(car->GetTransform().Position());
    if (s > 0.5f * track.length) s -= track.length;  // behind the line at the start
    const float kmh = car->SpeedKmh();
    Intent want;
    if (since < 0.0f && s >= entry) {
      since = 0.0f;
      drift.entryKmh = kmh;
    }
    // Before and after the manoeuvre, eyes on the road 15 m ahead and the wheel toward it.
    const engine::Vec3 ahead = car->GetTransform().InverseTransformPoint(track.PointAt(s + 15.0f));
    const float lock = std::max(1.0f, car->SteerLock(car->ForwardSpeed()));
    want.steer = engine::Clamp(std::atan2(ahead.x, ahead.z) * engine::kRad2Deg / lock, -1.0f, 1.0f);
    // Up to about 70 and held there; gently out of the slide.
    want.throttle = since < 0.0f ? engine::Clamp01((70.0f - kmh) * 0.1f) : 0.4f;
    if (since >= 0.0f) {
      for (const Step& step : kManoeuvre)
        if (since < step.until) {
          want = step.hands;
          break;
        }
      since += kFrame;
    }
    controls.Feed(want, time);
    runtime.Frame(kFrame);
    if (since >= 0.0f && scorer->isDriftingTemp) drift.scored += kFrame;
  }
  drift.banked = game::progress::Get(game::keys::TotalScores);
  return drift;
}

TEST(PersonDrift, AHandbrakeEntryWithCountersteerAndHalfThrottleBanksPointsWhateverTheControls) {
  struct Case {
    const char* what;
    Hands hands;
  } cases[] = {{"a stick", Hands::Stick}, {"the arrow keys", Hands::Keys}, {"the touch pads", Hands::TouchPads}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Drift d = DriveOneCorner(c.hands);
    EXPECT_NEAR(d.entryKmh, 70.0f, 8.0f) << "the corner taken at about 70 km/h";
    EXPECT_GT(d.scored, 1.0) << "seconds the scorer saw the car slide";
    EXPECT_GE(d.banked, 60) << "points banked (scored " << d.scored << " s)";
  }
}

}  // namespace

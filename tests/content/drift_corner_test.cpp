// A well-timed drift through a corner: the bot flicks the car sideways on the way
// in and holds the slide on the throttle; it must cost little against the grip line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/cars/kit_car.h"
#include "content/play/race_bot.h"
#include "content/tracks/track_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"

namespace {

struct CornerRun {
  double seconds = 0.0;   // from 30 m before the corner to 40 m after it
  float maxSlide = 0.0f;  // degrees
  double sliding = 0.0;   // seconds the car reported a drift (what the drift scorer pays for)
  bool through = false;
};

CornerRun DriveCorner(bool drift) {
  engine::Runtime runtime;
  // A square of 300 m sides: the start line mid-side, 125 m of straight to the first corner.
  const engine::Vec2 corners[] = {{0, 0}, {0, 300}, {300, 300}, {300, 0}};
  content::TrackSetup desc;
  desc.centreline = content::RoundedPolygon(corners, 25.0f, 1.0f);
  desc.roadWidth = 14.0f;
  desc.gridSlots = 1;
  content::TrackBuild track = content::BuildTrack(desc);
  vehicle_kit::CarController* car = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& root = runtime.CreateObject("Car");
    root.GetTransform().SetPositionAndRotation(track.grid[0].position, track.grid[0].rotation);
    content::BuildKitCar(root);
    car = root.GetComponent<vehicle_kit::CarController>();
  }
  vehicle_kit::PlayerRegistry::Get().RegisterPlayerVehicle(*car, true);
  runtime.CreateObject("RaceBot").AddComponent<content::RaceBot>().style = drift ? content::BotStyle::Drift : content::BotStyle::Grip;

  const float cornerStart = 150.0f - 25.0f, cornerEnd = cornerStart + 0.5f * engine::kPi * 25.0f;
  const float from = cornerStart - 30.0f, to = cornerEnd + 40.0f;
  CornerRun run;
  double entered = -1.0;
  for (int frame = 0; frame < 60 * 40 && !run.through; ++frame) {
    runtime.Frame(1.0f / 60.0f);
    float s = track.DistanceAlong(car->GetTransform().Position());
    if (s > 0.5f * track.length) continue;  // still behind the line
    if (entered < 0.0 && s >= from) entered = runtime.GameTimeExact();
    if (entered >= 0.0) {
      run.maxSlide = std::max(run.maxSlide, std::fabs(car->SlideAngle()));
      if (car->driftingNow) run.sliding += 1.0 / 60.0;
    }
    if (entered >= 0.0 && s >= to) {
      run.seconds = runtime.GameTimeExact() - entered;
      run.through = true;
    }
  }
  return run;
}

TEST(DriftCorner, AWellTimedDriftLosesLittleTimeAgainstTheGripLine) {
  CornerRun grip = DriveCorner(false);
  CornerRun drift = DriveCorner(true);
  ASSERT_TRUE(grip.through && drift.through);
  EXPECT_EQ(grip.sliding, 0.0) << "the grip line stays tidy";
  EXPECT_GT(drift.maxSlide, grip.maxSlide + 5.0f) << "the flick throws the tail out";
  EXPECT_LT(drift.seconds, 1.08 * grip.seconds) << "grip " << grip.seconds << " s, drift " << drift.seconds << " s";
  RecordProperty("grip", std::to_string(grip.seconds));
  RecordProperty("drift", std::to_string(drift.seconds));
}

}  // namespace

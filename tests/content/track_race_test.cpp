// An AI kit car racing a small test loop: laps, recovery and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/cars/kit_car.h"
#include "content/tracks/track_builder.h"
#include "engine/core/random.h"
#include "engine/physics/collision.h"
#include "engine/scene/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/car_controller.h"

namespace {

using engine::Vec2;

// A loop with a long straight, a hairpin-ish corner and a few medium ones.
content::TrackSetup TestLoop() {
  // Listed in driving order. The first leg, from z = -40 to z = 90 at x = 0, is the long straight
  // of 130 m.
  const Vec2 corners[] = {{0, -40}, {0, 90}, {45, 120}, {95, 80}, {70, 20}, {95, -35}, {40, -70}};
  content::TrackSetup setup;
  setup.name = "Test Loop";
  setup.centreline = content::RoundedPolygon(corners, 20.0f, 1.0f);
  // Enough for the single-car runs, which use only slot 0; the pack test raises it before building
  // the track.
  setup.gridSlots = 2;
  return setup;
}

// Counts the car's contacts with walls.
class WallCounter : public engine::Component {
 public:
  int contacts = 0;
  void OnCollisionEnter(const engine::Collision& c) override {
    // Only objects tagged "Wall" count, so touching the ground or another car leaves the total
    // alone.
    if (c.sceneObject && c.sceneObject->CompareTag("Wall")) ++contacts;
  }
};

struct TrackRun {
  // The first entry only starts the clock, so n timed laps need n + 1 entries.
  std::vector<double> crossings;  // physics time of each forward pass of the start line
  double longestStop = 0.0;       // seconds nearly stopped after the start
  int reversals = 0;
  int stepsRun = 0;
  int wallContacts = 0;
  float maxOffset = 0.0f;  // farthest the car got from the centreline, m
};

// Runs one AI car for `laps` laps in a fresh runtime.
TrackRun RunOnTrack(uint64_t seed, int laps, float maxSeconds = 200.0f) {
  engine::Runtime runtime;
  // Seeded before the track and car are built, so whatever draws from this generator starts from
  // the same state in each run.
  runtime.GetRandom().Seed(seed);
  content::TrackBuild track = content::BuildTrack(TestLoop());
  vehicle_kit::CarController* car = nullptr;
  vehicle_kit::AICarController* ai = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& root = runtime.CreateObject("AI Car");
    root.GetTransform().SetPositionAndRotation(track.grid[0].position, track.grid[0].rotation);
    content::KitCarSetup setup;
    // The car needs both flags to drive itself: with either one off the AI leaves it standing.
    setup.aiEnabled = true;
    setup.playerControlled = true;
    content::BuildKitCar(root, setup);
    car = root.GetComponent<vehicle_kit::CarController>();
    ai = root.GetComponent<vehicle_kit::AICarController>();
    ai->waypointsContainer = track.container;
    ai->currentWaypoint = track.grid[0].nextWaypoint;
    root.AddComponent<WallCounter>();
  }
  TrackRun r;
  // Taken from the grid position, so the first step is compared with where the car really stood.
  float last = track.DistanceAlong(car->GetTransform().Position());
  double stopped = 0.0;
  bool wasReversing = false;
  const int maxSteps = static_cast<int>(maxSeconds / 0.02f);
  // Stops at laps + 1 crossings, the fourth one for three laps, or when the time runs out, so a
  // stuck car cannot hang the test.
  for (int step = 0; step < maxSteps && static_cast<int>(r.crossings.size()) <= laps; ++step) {
    runtime.Frame(0.02f);
    ++r.stepsRun;
    double now = runtime.GameTimeExact();
    float s = track.DistanceAlong(car->GetTransform().Position());
    // Distance along the loop drops back to zero at the line. On a 400 m loop, 399.5 to 0.3 counts
    // as a pass, while rolling back from 0.3 to 399.5 does not.
    if (last > 0.75f * track.length && s < 0.25f * track.length) r.crossings.push_back(now);
    last = s;
    engine::Vec3 c = track.PointAt(s), p = car->GetTransform().Position();
    r.maxOffset = std::max(r.maxOffset, std::hypot(p.x - c.x, p.z - c.z));
    // 3.6 km/h is 1 m/s. The first second is left out because the car pulls away from rest, and
    // one faster step resets the sum, so stops are not added together.
    if (now > 1.0 && car->SpeedKmh() < 3.6f) stopped += 0.02;
    else stopped = 0.0;
    r.longestStop = std::max(r.longestStop, stopped);
    // Counts the change into reverse, so one long spell of backing up is one reversal.
    if (ai->Reversing() && !wasReversing) ++r.reversals;
    wasReversing = ai->Reversing();
  }
  r.wallContacts = car->GetSceneObject().GetComponent<WallCounter>()->contacts;
  return r;
}

TEST(TrackRace, AICarDrivesThreeCleanLapsAndRepeatsItsTimesExactly) {
  const int laps = 3;
  TrackRun first = RunOnTrack(1234, laps);
  // Fatal on failure, because the lap times below index the crossings up to entry `laps`.
  ASSERT_EQ(first.crossings.size(), static_cast<size_t>(laps + 1)) << "ran " << first.stepsRun << " steps";
  EXPECT_LT(first.longestStop, 3.0);
  EXPECT_EQ(first.reversals, 0);
  EXPECT_EQ(first.wallContacts, 0);
  EXPECT_LT(first.maxOffset, 5.0f);  // a 12 m road: 5 m off the centreline touches a wall
  // Lap i runs from crossing i - 1 to crossing i. The times go into the test report and are not
  // checked.
  for (int i = 1; i <= laps; ++i)
    RecordProperty("lap" + std::to_string(i),
                   std::to_string(first.crossings[static_cast<size_t>(i)] - first.crossings[static_cast<size_t>(i) - 1]));

  TrackRun second = RunOnTrack(1234, laps);
  // Compared as exact doubles with no tolerance: one step of difference at any crossing fails.
  EXPECT_EQ(first.crossings, second.crossings);
}

// Four AI cars from the grid, the faster ones behind: they must get past each
// other without anyone being stopped for long.
TEST(TrackRace, APackOfAICarsKeepsMoving) {
  engine::Runtime runtime;
  content::TrackSetup setup = TestLoop();
  setup.gridSlots = 4;
  content::TrackBuild track = content::BuildTrack(setup);
  constexpr int kCars = 4;
  std::vector<vehicle_kit::CarController*> cars;
  {
    engine::Runtime::BuildScope scope(runtime);
    for (int i = 0; i < kCars; ++i) {
      engine::SceneObject& root = runtime.CreateObject("AI " + std::to_string(i));
      root.GetTransform().SetPositionAndRotation(track.grid[static_cast<size_t>(i)].position,
                                                 track.grid[static_cast<size_t>(i)].rotation);
      content::KitCarSetup carSetup;
      carSetup.aiEnabled = true;
      carSetup.playerControlled = true;
      // Slots 0 to 3 get 150, 160, 170 and 180.
      carSetup.maxSpeed = 150.0f + 10.0f * static_cast<float>(i);
      content::BuildKitCar(root, carSetup);
      auto* ai = root.GetComponent<vehicle_kit::AICarController>();
      ai->waypointsContainer = track.container;
      ai->cornerSpeedFactor = 0.9f + 0.05f * static_cast<float>(i);
      cars.push_back(root.GetComponent<vehicle_kit::CarController>());
    }
  }
  std::vector<double> stopped(kCars, 0.0), longest(kCars, 0.0);
  std::vector<float> travelled(kCars, 0.0f), last(kCars, 0.0f);
  // Without this the first step would count the grid slot's own distance along the loop as travel.
  for (int i = 0; i < kCars; ++i) last[static_cast<size_t>(i)] = track.DistanceAlong(cars[static_cast<size_t>(i)]->GetTransform().Position());
  for (int step = 0; step < 4000; ++step) {
    runtime.Frame(0.02f);
    for (size_t i = 0; i < cars.size(); ++i) {
      float s = track.DistanceAlong(cars[i]->GetTransform().Position());
      float ds = s - last[i];
      // Undoes the jump at the line. On a 400 m loop, 399 to 1 gives -398, corrected to +2;
      // backing over it gives +398, corrected to -2, so reversing is subtracted.
      if (ds < -0.5f * track.length) ds += track.length;
      if (ds > 0.5f * track.length) ds -= track.length;
      travelled[i] += ds;
      last[i] = s;
      stopped[i] = runtime.GameTimeExact() > 1.0 && cars[i]->SpeedKmh() < 3.6f ? stopped[i] + 0.02 : 0.0;
      longest[i] = std::max(longest[i], stopped[i]);
    }
  }
  for (size_t i = 0; i < cars.size(); ++i) {
    SCOPED_TRACE(cars[i]->GetSceneObject().Name());
    EXPECT_GT(travelled[i], 2.5f * track.length);  // 80 s of racing: about three laps each
    EXPECT_LT(longest[i], 3.0);
  }
}

}  // namespace

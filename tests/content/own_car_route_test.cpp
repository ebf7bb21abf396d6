// The game's own car, driven by its AI through the route tracker, round the race
// track's route: two whole laps without getting stuck, through all six gears and up
// to its top speed on the main straight.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/cars/own_car.h"
#include "content/resource_root.h"
#include "content/tracks/route_track.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "game/race/track_manager.h"
#include "game/vehicles/ai_control.h"
#include "game/vehicles/car_engine.h"
#include "runtime_fixture.h"

namespace {

class OwnCarRouteTest : public testing_support::RuntimeTest {
 protected:
  struct Racer {
    game::CarEngine* car = nullptr;
    game::TrackManager* tracker = nullptr;
    float stuckFor = 0.0f, longestStuck = 0.0f, fastest = 0.0f;
    int highestGear = 0;
  };

  void SetUp() override { runtime.GetResources().SetRoot(content::ResourceRoot()); }

  // AI cars on the first `count` grid slots of the race track, each with its tracker.
  void Start(int count) {
    built_ = content::BuildRouteTrack(content::LoadRouteTrack("drift_race_track"), game::TrackManager::kLapLength);
    setup_ = content::LoadOwnCar("own_car");
    engine::Runtime::BuildScope scope(runtime);
    for (int k = 0; k < count; ++k) {
      const content::GridSlot& slot = built_.track.grid.at(static_cast<size_t>(k));
      engine::Transform& target = Create("AI Target").GetTransform();
      engine::SceneObject& root = Create("AI Car");
      root.GetTransform().SetPositionAndRotation(slot.position, slot.rotation);
      Racer r;
      r.car = &content::BuildOwnCar(root, setup_, content::OwnCarDriver::Ai, &target);
      root.GetComponent<game::AiControl>()->_start = true;
      r.tracker = &content::AddRouteTracker(root, *built_.route, target, setup_);
      racers_.push_back(r);
    }
  }

  // Game frames (as the window runs them) until every car has done `laps` laps.
  void RaceLaps(int laps, float maxSeconds) {
    const float lap = static_cast<float>(laps) * game::TrackManager::kLapLength;
    for (int i = 0; i < static_cast<int>(maxSeconds / kFrame); ++i) {
      bool done = true;
      for (const Racer& r : racers_) done = done && r.tracker->_progressDistance >= lap;
      if (done) return;
      Frames(1);
      for (Racer& r : racers_) {
        r.stuckFor = r.car->CurrentSpeed() < 3.0f ? r.stuckFor + kFrame : 0.0f;
        r.longestStuck = std::max(r.longestStuck, r.stuckFor);
        r.fastest = std::max(r.fastest, r.car->CurrentSpeed());
        r.highestGear = std::max(r.highestGear, r.car->GetCurrentGear());
      }
    }
  }

  content::RouteTrack built_;
  content::OwnCarSetup setup_;
  std::vector<Racer> racers_;
};

TEST_F(OwnCarRouteTest, AiCarLapsTheRaceTrackThroughAllGearsAtTopSpeed) {
  Start(1);
  RaceLaps(2, 180.0f);
  const Racer& r = racers_[0];
  EXPECT_GE(r.tracker->CurrentLap(), 3);
  EXPECT_LT(r.longestStuck, 3.0f);
  EXPECT_EQ(r.highestGear, 5);
  // The AI's throttle eases off just short of the speed it wants.
  EXPECT_GE(r.fastest, 0.95f * r.car->_topSpeed);
}

// Four cars from the grid: the start and the first corners in a pack, two laps each.
TEST_F(OwnCarRouteTest, FourAiCarsLapWithoutGettingStuck) {
  Start(4);
  RaceLaps(2, 200.0f);
  for (size_t k = 0; k < racers_.size(); ++k) {
    EXPECT_GE(racers_[k].tracker->CurrentLap(), 3) << k;
    EXPECT_LT(racers_[k].longestStuck, 3.0f) << k;
  }
}

}  // namespace

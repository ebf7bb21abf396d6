// The game's own car, driven by its AI through the route tracker, round the race
// track's route: two whole laps without getting stuck, through all six gears and up
// to its top speed on the main straight.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/cars/own_car.h"
#include "content/resource_root.h"
#include "content/tracks/route_track.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "game/race/track_manager.h"
#include "game/vehicles/ai_control.h"
#include "game/vehicles/car_engine.h"
#include "runtime_fixture.h"

namespace {

class OwnCarRouteTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override { runtime.GetResources().SetRoot(content::ResourceRoot()); }
};

TEST_F(OwnCarRouteTest, AiCarLapsTheRaceTrackWithoutGettingStuck) {
  content::RouteTrack built =
      content::BuildRouteTrack(content::LoadRouteTrack("drift_race_track"), game::TrackManager::kLapLength);
  const content::GridSlot& slot = built.track.grid.at(0);
  game::CarEngine* car = nullptr;
  game::TrackManager* tracker = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    engine::Transform& target = Create("AI Target").GetTransform();
    engine::GameObject& root = Create("AI Car");
    root.GetTransform().SetPositionAndRotation(slot.position, slot.rotation);
    car = &content::BuildOwnCar(root, {}, content::OwnCarDriver::Ai, &target);
    root.GetComponent<game::AiControl>()->_start = true;
    tracker = &content::AddRouteTracker(root, *built.route, target);
  }
  const float step = 0.02f;
  float stuckFor = 0.0f, longestStuck = 0.0f, fastest = 0.0f;
  int highestGear = 0;
  for (int i = 0; i < 180 * 50 && tracker->_progressDistance < 2 * game::TrackManager::kLapLength; ++i) {
    Frames(1, step);
    stuckFor = car->CurrentSpeed() < 3.0f ? stuckFor + step : 0.0f;
    longestStuck = std::max(longestStuck, stuckFor);
    fastest = std::max(fastest, car->CurrentSpeed());
    highestGear = std::max(highestGear, car->GetCurrentGear());
  }
  EXPECT_GE(tracker->CurrentLap(), 3);
  EXPECT_LT(longestStuck, 3.0f);
  EXPECT_EQ(highestGear, 5);
  // The AI's throttle eases off just short of the speed it wants.
  EXPECT_GE(fastest, 0.95f * car->_topSpeed);
}

}  // namespace

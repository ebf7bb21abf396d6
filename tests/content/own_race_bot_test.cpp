// The player-bot of the own race drives the player's car through its axes round the
// race track: it must keep the car on its line where the player's steering lock has
// narrowed to a few degrees (the fast right-hander 920 m into the lap put it into the
// wall, lap after lap, when the stick followed the aim's angle alone).
#include <gtest/gtest.h>

#include <algorithm>

#include "content/cars/own_car.h"
#include "content/play/own_race_bot.h"
#include "content/resource_root.h"
#include "content/tracks/route_track.h"
#include "engine/scene/scene_object.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/vehicles/car_engine.h"
#include "runtime_fixture.h"

namespace {

class OwnRaceBotTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override { runtime.GetResources().SetRoot(content::ResourceRoot()); }
};

TEST_F(OwnRaceBotTest, KeepsThePlayersCarOnItsLineThroughTheFastBends) {
  content::RouteTrack built =
      content::BuildRouteTrack(content::LoadRouteTrack("drift_race_track"), game::TrackManager::kLapLength);
  const content::OwnCarSetup setup = content::LoadOwnCar("own_car");
  game::CarEngine* car = nullptr;
  game::TrackManager* tracker = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    const content::GridSlot& slot = built.track.grid.front();
    engine::Transform& target = Create("Player Target").GetTransform();
    engine::SceneObject& root = Create("Player Car");
    root.GetTransform().SetPositionAndRotation(slot.position, slot.rotation);
    car = &content::BuildOwnCar(root, setup, content::OwnCarDriver::Player, &target);
    tracker = &content::AddRouteTracker(root, *built.route, target, setup);
    Create("OwnRaceBot").AddComponent<content::OwnRaceBot>();
  }
  // Two laps: the second from a flying start, at full pace into every bend.
  float widest = 0.0f, fastest = 0.0f;
  const float goal = 2.0f * game::TrackManager::kLapLength;
  for (int i = 0; i < static_cast<int>(240.0f / kFrame) && tracker->_progressDistance < goal; ++i) {
    Frames(1);
    const engine::Vec3 on = built.route->GetRoutePosition(tracker->_progressDistance);
    engine::Vec3 off = car->GetTransform().Position() - on;
    off.y = 0.0f;
    if (tracker->_progressDistance > 50.0f) widest = std::max(widest, off.Length());
    fastest = std::max(fastest, car->GetCurrentMPS());
  }
  EXPECT_GE(tracker->_progressDistance, goal) << "two laps within four minutes";
  EXPECT_GT(fastest, 40.0f) << "at racing speed, where the player's lock is a few degrees";
  // The road is 14 m wide, 7 m either side of the route. Following the aim's angle
  // alone the car ran 3.3 m wide of it here (5.5 m into the wall before the tyres
  // reported slip speeds); steering by the wheel angle the bend needs, under a metre.
  EXPECT_LT(widest, 2.0f) << "metres off the line at the widest";
}

}  // namespace
